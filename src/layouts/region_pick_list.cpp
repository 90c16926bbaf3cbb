// Region pick list.
#include "layouts/list_windows.h"

namespace lurm::layout {

Window regionPickList() {
    return listWindow({.module = QStringLiteral("LURM033"),
                       .caption = QStringLiteral("Перечень районов"),
                       .window = {183, 188},
                       .list = {168, 124},
                       .format = QStringLiteral("80L(2)|M~Район~C(0)@s20@"),
                       .section = QStringLiteral("RegionSel"),
                       .kind = ListWindowShape::Kind::Pick});
}

} // namespace lurm::layout
