// LURM049: the removal of old data. Every order line on the left, every order on the
// window's tab at the right, the number of order lines, and the button that removes
// everything up to a day. The line list's delete button is there but hidden.

#include "layouts/removal_window.h"

#include "layouts/controls.h"

#include <QCoreApplication>

namespace lurm::layout {

namespace {

Control listControl(int number, QRect rect, const QString& format) {
    Control c;
    c.number = number;
    c.kind = Kind::List;
    c.rect = rect;
    c.format = format;
    c.tip = QStringLiteral(QT_TRANSLATE_NOOP("StatusBar", "Browsing Records"));
    c.role = Role::List;
    return c;
}

} // namespace

Window removalWindow() {
    Window w;
    w.module = QStringLiteral("LURM049");
    w.name = QStringLiteral("P1$QUICKWINDOW");
    w.caption = QStringLiteral("Все записи");
    w.size = {367, 201};
    w.section = QStringLiteral("DelBase");
    w.controls.push_back(
        listControl(removalLines, QRect(8, 10, 150, 150),
                    QStringLiteral("80L(2)|M~Магазин~C(0)@s20@48L(2)|M~Дата~C(0)@d6.@")));
    Control hiddenDelete = button(2, QStringLiteral("&Delete"), QRect(8, 182, 40, 14));
    hiddenDelete.hidden = true;
    hiddenDelete.role = Role::Delete;
    w.controls.push_back(hiddenDelete);
    w.controls.push_back(
        listControl(removalOrders, QRect(196, 18, 150, 142),
                    QStringLiteral("80L(2)|M~Магазин~C(0)@s20@40L(2)|M~Дата~C(0)@d6.@")));
    w.controls.push_back(prompt(4, QStringLiteral("Всего :"), QRect(8, 166, 32, 10)));
    w.controls.push_back(
        display(removalCount, QRect(42, 166, 48, 10), QStringLiteral("@n_9"), QString(), 4));
    w.controls.push_back(
        button(removalButton, QStringLiteral("Удалить старые записи !"), QRect(8, 182, 110, 14)));
    addPanel(w, QRect(188, 6, 168, 160), 7, 8);
    Control close = button(9, QStringLiteral("Закрыть"), QRect(315, 182, 45, 14));
    close.role = Role::Close;
    w.controls.push_back(close);
    return w;
}

} // namespace lurm::layout
