// LURM047: the order lines of one shop over a period, in shop order, with "ВСЕГО :" and
// their number under the list, and the button that prints the invoice for the period.
// The update buttons are there but hidden.

#include "layouts/period_orders_list.h"

#include "layouts/controls.h"
#include "layouts/list_windows.h"

namespace lurm::layout {

namespace {

constexpr int countPrompt = 9;
constexpr int closeButton = 11;

} // namespace

Window periodOrdersList() {
    const int listHeight = 118;
    Window w =
        listWindow({.module = QStringLiteral("LURM047"),
                    .caption = QStringLiteral("Обработка заявок за период"),
                    .window = {276, 178},
                    .list = {243, listHeight},
                    // Five places for a quantity, as an order line holds up to 99999 pieces,
                    // in plain digits: 9999 and 12345 read alike, and neither as 9,999.
                    .format = QStringLiteral("85L(2)|M~Магазин~C(0)@s20@107L(2)|M~Изделие~C(0)@s25@"
                                             "33C(0)|M~Кол-во~C(0)@n_5b@"),
                    .section = QStringLiteral("ZajNed1"),
                    .extraButtons = {QStringLiteral("Распечатка счета -фактуры за период")}});
    for (Control& c : w.controls) {
        if (c.number >= 2 && c.number <= 5)
            c.hidden = true;
        if (c.kind == Kind::Button && c.text == QStringLiteral("Закрыть"))
            c.number = closeButton;
    }
    // The count stands where the hidden update buttons would be.
    const int listBottom = 10 + listHeight;
    w.controls.push_back(
        prompt(countPrompt, QStringLiteral("ВСЕГО :"), QRect(150, listBottom + 6, 36, 10)));
    w.controls.push_back(display(periodOrdersCount, QRect(188, listBottom + 6, 30, 10),
                                 QStringLiteral("@n5b"), QString(), countPrompt));
    return w;
}

} // namespace lurm::layout
