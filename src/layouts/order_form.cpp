// LURM039: the order form of one shop and day. The date and the shop at the top; below,
// the thirty product places in three columns of ten (places 1 to 10, 11 to 20, 21 to 30,
// top to bottom), each the product's name and its quantity. The quantities are numbered
// in place order, so the keyboard walks them column by column, top to bottom. Beside the
// shop, "Как в прошлый раз" fills the quantities from the shop's previous order: the
// keyboard reaches it right after the shop. At the bottom left, "Сделать постоянной на
// <день недели>" keeps the quantities as the shop's standing order for that weekday.

#include "layouts/order_form.h"

#include "layouts/form_windows.h"

namespace lurm::layout {

namespace {

constexpr int placesPerColumn = 10;
constexpr int columnWidth = 142;
constexpr int firstLineY = 34;
constexpr int lineStep = 12;
constexpr int nameX = 8, nameWidth = 104;
constexpr int quantityX = 114, quantityWidth = 24;

void addPlace(Window& w, int i) {
    const int left = columnWidth * ((i - 1) / placesPerColumn);
    const int y = firstLineY + lineStep * ((i - 1) % placesPerColumn);
    const int name = orderFormNameControl(i);
    w.controls.push_back(display(name, QRect(left + nameX, y, nameWidth, 10),
                                 QStringLiteral("@s25"), QStringLiteral("izd[%1]").arg(i), 0));
    w.controls.push_back(entry(name + 1, QRect(left + quantityX, y, quantityWidth, 10),
                               QStringLiteral("@n4b"), QStringLiteral("NEZ:SHTUK[%1]").arg(i),
                               name));
}

} // namespace

int orderFormNameControl(int place) {
    return 10 + 2 * (place - 1);
}

Window orderForm() {
    Window w = formWindow(QStringLiteral("LURM039"), QStringLiteral("Update the prais File"),
                          QSize(434, 186), QStringLiteral("NewZajUp"), QRect(3, 3, 428, 160));
    w.controls.push_back(prompt(3, QStringLiteral("Дата:"), QRect(8, 11, 26, 10)));
    w.controls.push_back(
        display(4, QRect(36, 11, 48, 10), QStringLiteral("@d6."), QStringLiteral("data"), 3));
    w.controls.push_back(prompt(5, QStringLiteral("Магазин:"), QRect(100, 11, 38, 10)));
    w.controls.push_back(entry(orderFormShop, QRect(140, 10, 92, 11), QStringLiteral("@s20"),
                               QStringLiteral("mag"), 5));
    w.controls.push_back(
        button(orderFormAsLastTime, QStringLiteral("Как в прошлый раз"), QRect(242, 9, 84, 13)));
    for (int i = 1; i <= 30; ++i)
        addPlace(w, i);
    addFormButtons(w, orderFormNameControl(30) + 2);
    // Beside "Ввод" and "Отмена", at the left; its text names the weekday when it opens.
    const QRect ok = w.controls[w.controls.size() - 2].rect;
    w.controls.insert(w.controls.end() - 2,
                      button(orderFormMakeStanding,
                             QStringLiteral("Сделать постоянной на воскресенье"),
                             QRect(8, ok.y(), 150, ok.height())));
    return w;
}

} // namespace lurm::layout
