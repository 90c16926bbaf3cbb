#pragma once
// The charts of the orders ("Графики"): over a period chosen like the period screens,
// the quantity of chosen products per day or per week (lines; the five largest of the 30
// places at first), and what each shop of a region orders per week against the period
// before (bars, largest first), and what was ordered, returned and kept net per week. The
// window keeps its own period and choices, reads its
// figures again whenever it comes to the front and when another station changes the
// orders, shows a point's day and quantity under the mouse, prints the chart through
// the print preview and saves it as PNG or PDF.

#include "data/globals.h"
#include "screens/chart_drawing.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QChartView;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace lurm {

class ChartsWindow : public QWidget {
    Q_OBJECT
public:
    enum Kind { ProductsByDay, ProductsByWeek, ShopsByWeek, ReturnsByWeek };

    // The charts of the period `window.dn` to `window.dk` over the product places loaded
    // into `window`. The tables REGION, MAGAZIN and PRAIS must be open while it exists.
    explicit ChartsWindow(const Parameters& window, QWidget* parent = nullptr);

    // Reads the figures of the chart chosen again and shows them; no error or the
    // store's error (the chart is then left as it was).
    StoreError reload();
    // The same, with a warning when a read failed.
    void refresh();
    QCoro::Task<void> warnUnread(StoreError error);

    QComboBox* kindChoice() const { return m_kind; }
    QComboBox* regionChoice() const { return m_regions; }
    QListWidget* productChoice() const { return m_products; }
    QChartView* chartView() const { return m_view; }
    const ChartContent& content() const { return m_content; }
    // The text the mouse shows on a point, last shown (for tests).
    QString lastPointText() const { return m_pointText; }

    QPushButton* printButton() const { return m_print; }
    QPushButton* pngButton() const { return m_png; }
    QPushButton* pdfButton() const { return m_pdf; }

protected:
    bool event(QEvent* e) override;

private:
    StoreError readRegions();
    StoreError readContent(ChartContent& into);
    void chooseLargestProducts();
    QStringList chosenProducts() const;
    void show(ChartContent content);
    void showPoint(const QString& text);
    QCoro::Task<void> print();
    QCoro::Task<void> saveImage();
    QCoro::Task<void> savePdf();

    Parameters m_window;
    ChartContent m_content;
    QString m_pointText;
    bool m_productsChosen = false;
    QLabel* m_period = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_regions = nullptr;
    QListWidget* m_products = nullptr;
    QChartView* m_view = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_png = nullptr;
    QPushButton* m_pdf = nullptr;
    QTimer* m_changes = nullptr;
};

// The window over `window`'s period, opened and awaited until it closes.
QCoro::Task<void> runCharts(Parameters window);

// The window as the menu starts it: the period dialog first.
QCoro::Task<void> chartsScreen();

} // namespace lurm
