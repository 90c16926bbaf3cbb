// LURM031: the orders of one region for one day. The region stands in bold above the
// list of the region's order lines in shop order; "Отпечатать заявку" prints the
// region's order sheet. The update buttons are there but hidden.

#include "layouts/region_orders_list.h"

#include "layouts/controls.h"
#include "layouts/list_windows.h"

namespace lurm::layout {

namespace {

constexpr int headingHeight = 12;
constexpr int closeButton = 11;

} // namespace

Window regionOrdersList() {
    Window w =
        listWindow({.module = QStringLiteral("LURM031"),
                    .caption = QStringLiteral("Заявка района"),
                    .window = {263, 211},
                    .list = {236, 128},
                    // Five places for a quantity, as an order line holds up to 99999 pieces,
                    // in plain digits: 9999 and 12345 read alike, and neither as 9,999.
                    .format = QStringLiteral("87L(2)|M~Магазин~C(0)@s20@106L(2)|M~Изделие~C(0)@s25@"
                                             "33C(0)|M~Кол-во~C(0)@n_5b@"),
                    .section = QStringLiteral("ZajPr"),
                    .extraButtons = {QStringLiteral("Отпечатать заявку")}});
    // The list, its panel and its button row move down under the heading.
    for (Control& c : w.controls) {
        if (c.number >= 2 && c.number <= 5)
            c.hidden = true;
        if (c.kind == Kind::List || c.kind == Kind::Sheet || (c.number >= 2 && c.number <= 5))
            c.rect.translate(0, headingHeight);
        if (c.kind == Kind::Button && c.text == QStringLiteral("Закрыть"))
            c.number = closeButton;
        if (c.number == regionOrdersPrint)
            c.rect.setWidth(90);
    }
    for (Control& c : w.controls)
        if (c.kind == Kind::Sheet)
            c.rect.setTop(c.rect.top() - headingHeight);
    Control heading = display(regionOrdersHeading, QRect(14, 9, 160, 11), QStringLiteral("@s20"),
                              QStringLiteral("reg"), 0);
    heading.font = Font{{}, 11, true};
    w.controls.push_back(heading);
    return w;
}

} // namespace lurm::layout
