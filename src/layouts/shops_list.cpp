// Shops list.
#include "layouts/list_windows.h"

namespace lurm::layout {

Window shopsList() {
    return listWindow(
        {.module = QStringLiteral("LURM012"),
         .caption = QStringLiteral("Корректировка магазинов города"),
         .window = {235, 240},
         .list = {220, 178},
         .format = QStringLiteral(
             "86L(2)|M~Магазин~C(0)@s20@37C|M~Упаковка~@n1b@80L(2)|M~Район~C(0)@s20@"),
         .section = QStringLiteral("Magazin")});
}

} // namespace lurm::layout
