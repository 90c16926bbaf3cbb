// LURM050: the totals of a period. Under the period, the 30 product places in three
// columns of ten (1 to 10 on the left, 11 to 20 in the middle, 21 to 30 on the right),
// each name with the quantity ordered over the period beside it. The list of the
// period's lines that drives the totals is there but hidden, one row high.

#include "layouts/period_totals_window.h"

#include "layouts/controls.h"
#include "layouts/list_windows.h"

namespace lurm::layout {

namespace {

constexpr int closeButton = 73;

} // namespace

Window periodTotalsWindow() {
    Window w = listWindow(
        {.module = QStringLiteral("LURM050"),
         .caption = QStringLiteral("Итоги за период"),
         .window = {471, 191},
         .list = {156, 10},
         .format = QStringLiteral("107L(2)|M~Изделие~C(0)@s25@33C(0)|M~Кол-во~C(0)@n5b@"),
         .section = QStringLiteral("ItogPer"),
         .extraButtons = {QStringLiteral("Распечатка итогов за период")}});
    for (Control& c : w.controls) {
        if (c.number >= 1 && c.number <= 5)
            c.hidden = true;
        if (c.kind == Kind::Sheet)
            c.rect = QRect(4, 4, 463, 158);
        if (c.kind == Kind::Button && c.text == QStringLiteral("Закрыть"))
            c.number = closeButton;
        if (c.number == periodTotalsPrint)
            c.rect.setWidth(120);
    }
    w.controls.push_back(prompt(9, QStringLiteral("Итого за период c"), QRect(12, 10, 72, 10)));
    w.controls.push_back(display(periodTotalsStart, QRect(86, 10, 46, 10), QStringLiteral("@d6."),
                                 QStringLiteral("dn"), 9));
    w.controls.push_back(prompt(11, QStringLiteral("по"), QRect(136, 10, 12, 10)));
    w.controls.push_back(display(periodTotalsEnd, QRect(150, 10, 46, 10), QStringLiteral("@d6."),
                                 QStringLiteral("dk"), 11));
    for (int place = 1; place <= 30; ++place) {
        const int column = (place - 1) / 10, row = (place - 1) % 10;
        const int x = 12 + column * 152, y = 28 + row * 13;
        w.controls.push_back(display(periodTotalsName(place), QRect(x, y, 102, 10),
                                     QStringLiteral("@s25"), QStringLiteral("izd[%1]").arg(place),
                                     0));
        // Seven places: a total of the period may reach the 9,999,999 of its value.
        Control total = display(periodTotalsQuantity(place), QRect(x + 104, y, 36, 10),
                                QStringLiteral("@n_7b"), QStringLiteral("kol[%1]").arg(place), 0);
        w.controls.push_back(total);
    }
    return w;
}

} // namespace lurm::layout
