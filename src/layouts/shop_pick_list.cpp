// Shop pick list.
#include "layouts/list_windows.h"

namespace lurm::layout {

Window shopPickList() {
    return listWindow(
        {.module = QStringLiteral("LURM032"),
         .caption = QStringLiteral("Перечень магазинов"),
         .window = {208, 240},
         .list = {192, 178},
         .format = QStringLiteral("86L(2)|M~Магазин~C(0)@s20@80L(2)|M~Район~C(0)@s20@"),
         .section = QStringLiteral("MagazinSel"),
         .kind = ListWindowShape::Kind::Pick});
}

} // namespace lurm::layout
