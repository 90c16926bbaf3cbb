#include "preview/preview_dialogs.h"

#include "layouts/print_preview_window.h"
#include "reports/engine/report.h"
#include "shell/window_builder.h"
#include "shell/windows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace lurm {

PageView::PageView(QSizeF paperMm, QWidget* parent) : QWidget(parent), m_paperMm(paperMm) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

void PageView::setPage(const reports::Page* page, int number) {
    // The same page again (the count of a growing report changed) is not drawn anew.
    if (page == m_page && number == m_number)
        return;
    m_page = page;
    m_number = number;
    setAccessibleName(number > 0 ? QStringLiteral("Page %1").arg(number) : QString());
    update();
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_page) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        reports::drawPage(painter, *m_page, QPointF(0, 0), width() / m_paperMm.width());
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::darkGray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onClicked)
        onClicked();
}

NumberField::NumberField(int digits, int minimum, int maximum, QWidget* parent)
    : QSpinBox(parent), m_digits(digits) {
    setRange(minimum, maximum);
    setKeyboardTracking(false);
    setAlignment(Qt::AlignRight);
}

QValidator::State NumberField::validate(QString& input, int&) const {
    const QString digits = input.trimmed();
    if (digits.isEmpty())
        return QValidator::Intermediate;
    if (digits.size() > m_digits)
        return QValidator::Invalid;
    for (QChar c : digits)
        if (!c.isDigit())
            return QValidator::Invalid;
    const int value = digits.toInt();
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
}

void NumberField::fixup(QString& input) const {
    const QString digits = input.trimmed();
    if (digits.isEmpty())
        return;
    input = QString::number(std::clamp(digits.toInt(), minimum(), maximum()));
}

namespace {

using namespace layout::SF;

// Builds a dialog of the preview from its description and shows it as a child of the
// frame. "OK" marks it accepted; "OK" and "Cancel" close it.
LayoutWindow* openDialog(const layout::Window& description, int ok, int cancel = 0) {
    LayoutWindow* window = buildWindow(description);
    window->setObjectName(description.name);
    auto close = [window] {
        if (QWidget* outer = outerWindow(window))
            outer->close();
    };
    QObject::connect(window->control<QPushButton>(ok), &QPushButton::clicked, window,
                     [window, close] {
                         // Take over what was typed into a field that still has the focus.
                         if (auto* field = qobject_cast<QAbstractSpinBox*>(window->focusWidget()))
                             field->interpretText();
                         window->setProperty("accepted", true);
                         close();
                     });
    if (cancel)
        QObject::connect(window->control<QPushButton>(cancel), &QPushButton::clicked, window,
                         close);
    return window;
}

bool accepted(const LayoutWindow* window) {
    return window->property("accepted").toBool();
}

} // namespace

QCoro::Task<int> askPage(QWidget* caller, int current, int total) {
    QPointer<LayoutWindow> window = openDialog(layout::previewJumpDialog(), JumpOk, JumpCancel);
    auto* field = window->control<QSpinBox>(JumpField);
    field->setRange(1, std::max(1, total));
    field->setValue(current);
    CallerDisabled disabled(caller);
    openLayoutWindow(window);
    field->setFocus();
    field->selectAll();
    co_await untilClosed(window);
    if (!window || !accepted(window))
        co_return current;
    co_return window->control<QSpinBox>(JumpField)->value();
}

QCoro::Task<Grid> askGrid(QWidget* caller, Grid grid) {
    QPointer<LayoutWindow> window = openDialog(layout::previewDisplayDialog(), SelectOk);
    auto* across = window->control<QSpinBox>(SelectAcross);
    auto* down = window->control<QSpinBox>(SelectDown);
    for (QSpinBox* field : {across, down})
        field->setRange(1, 10);
    across->setValue(grid.across);
    down->setValue(grid.down);
    CallerDisabled disabled(caller);
    openLayoutWindow(window);
    across->setFocus();
    co_await untilClosed(window);
    if (!window)
        co_return grid;
    // The fields edit across and down in place: what they hold when the window closes
    // is the new grid.
    across = window->control<QSpinBox>(SelectAcross);
    down = window->control<QSpinBox>(SelectDown);
    across->interpretText();
    down->interpretText();
    co_return Grid{across->value(), down->value()};
}

} // namespace lurm
