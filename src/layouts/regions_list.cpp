// Regions list.
#include "layouts/list_windows.h"

namespace lurm::layout {

Window regionsList() {
    return listWindow({.module = QStringLiteral("LURM029"),
                       .caption = QStringLiteral("Корректировка районов"),
                       .window = {208, 188},
                       .list = {192, 124},
                       .format = QStringLiteral("80L(2)|M~Район~C(0)@s20@"),
                       .section = QStringLiteral("Region")});
}

} // namespace lurm::layout
