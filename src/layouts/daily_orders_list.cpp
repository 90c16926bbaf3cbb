// LURM038: the daily orders list. One row per shop's order of the work date: the date,
// the shop and the quantities of places 1 to 21 headed Х1..Х21. The change button is
// there but hidden (a double click, Ctrl+Enter or the popup menu still change an order),
// and "Заявки как за ..." (copy an earlier day's orders) stands in its place, beside
// "Добавить"; "История" follows it, and "Заявки по постоянным" (the day's orders from the
// standing orders) stands beside "Закрыть". The quantity columns are 20 units wide rather than
// 15, so that the headings Х10..Х21 fit them, and the window is as wide as its columns. A
// quantity shows in four places, as the order form takes it (up to 9999).

#include "layouts/daily_orders_list.h"

#include "layouts/list_windows.h"

#include <algorithm>

namespace lurm::layout {

namespace {

QString ordersFormat() {
    QString format = QStringLiteral("45L(2)|M~Дата~C(0)@d6.@84L(2)|M~Магазин~C(0)@s20@");
    for (int i = 1; i <= 21; ++i)
        format += QStringLiteral("20R(2)|M~Х%1~C(0)@n4b@").arg(i);
    return format;
}

} // namespace

Window dailyOrdersList() {
    Window w = listWindow(
        {.module = QStringLiteral("LURM038"),
         .caption = QStringLiteral("Ежедневная заявка магазинов"),
         .window = {580, 188},
         .list = {570, 128},
         .format = ordersFormat(),
         .section = QStringLiteral("NewZaj"),
         .selectText = QStringLiteral("&Select"),
         .extraButtons = {QStringLiteral("Заявки как за ..."), QStringLiteral("История"),
                          QStringLiteral("Заявки по постоянным")}});
    // The copy takes the place of the hidden change button, and its turn on the keyboard.
    const auto at = [&](int number) {
        return std::ranges::find(w.controls, number, &Control::number);
    };
    const int change = w.numberOf(Role::Change);
    at(change)->hidden = true;
    Control copy = *at(ordersListCopyDay);
    // The standing orders' button takes the copy's place in the Close row, at its left.
    at(ordersListStanding)->rect.moveLeft(copy.rect.left());
    copy.rect = at(change)->rect;
    w.controls.erase(at(ordersListCopyDay));
    w.controls.insert(at(change) + 1, copy);
    return w;
}

} // namespace lurm::layout
