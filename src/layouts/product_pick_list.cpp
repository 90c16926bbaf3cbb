// Product pick list.
#include "layouts/list_windows.h"

namespace lurm::layout {

Window productPickList() {
    return listWindow({.module = QStringLiteral("LURM040"),
                       .caption = QStringLiteral("Перечень хлебобулочных изделий"),
                       .window = {208, 233},
                       .list = {192, 169},
                       .format = QStringLiteral("29L(2)|M~№~C(0)@n3@80L(2)|M~Изделие~C(0)@s25@"),
                       .section = QStringLiteral("LurmSel"),
                       .kind = ListWindowShape::Kind::Pick});
}

} // namespace lurm::layout
