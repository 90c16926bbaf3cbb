#pragma once
// The small windows of the print preview: the page view that shows one page picture,
// the number fields of the tool bar and the dialogs, the jump dialog ("Jump to a Report
// Page") and the display dialog ("Change the Report Display").

#include "reports/engine/page.h"

#include <QSpinBox>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

namespace lurm {

// One page picture drawn to fill the widget, on a white sheet with a thin border.
class PageView : public QWidget {
    Q_OBJECT

public:
    PageView(QSizeF paperMm, QWidget* parent = nullptr);

    void setPage(const reports::Page* page, int number);
    int pageNumber() const { return m_number; } // from 1; 0 when none
    std::function<void()> onClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF m_paperMm;
    const reports::Page* m_page = nullptr;
    int m_number = 0;
};

// A whole-number field of at most `digits` digits: a typed value above the upper limit
// becomes the upper limit, one below the lower limit the lower limit.
class NumberField : public QSpinBox {
public:
    NumberField(int digits, int minimum, int maximum, QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    int m_digits;
};

// The jump dialog on page `current` of `total`: the chosen page after "OK", `current`
// after "Cancel" or a close. `caller` is disabled while it is open.
QCoro::Task<int> askPage(QWidget* caller, int current, int total);

struct Grid {
    int across = 1;
    int down = 1;
};
// The display dialog: across and down as they stand when it closes.
QCoro::Task<Grid> askGrid(QWidget* caller, Grid grid);

} // namespace lurm
