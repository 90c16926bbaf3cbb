// Products list, with the button that prints the price list.
#include "layouts/list_windows.h"

namespace lurm::layout {

Window productsList() {
    return listWindow({.module = QStringLiteral("LURM019"),
                       .caption = QStringLiteral("Корректировка хлебобулочных изделий"),
                       .window = {208, 288},
                       .list = {192, 225},
                       .format = QStringLiteral("29L(2)|M~№~C(0)@n3@80L(2)|M~Изделие~C(0)@s25@"),
                       .section = QStringLiteral("Lurm"),
                       .extraButtons = {QStringLiteral("Отпечатать ПРАЙС - ЛИСТ")}});
}

} // namespace lurm::layout
