// Raw-materials list.
#include "layouts/list_windows.h"

namespace lurm::layout {

Window rawMaterialsList() {
    return listWindow({.module = QStringLiteral("LURM035"),
                       .caption = QStringLiteral("Корректировка сырья"),
                       .window = {208, 241},
                       .list = {192, 178},
                       .format = QStringLiteral("19L(2)|M~№~C(0)@n2@80L(2)|M~Сырье~C(0)@s20@"),
                       .section = QStringLiteral("Syrje")});
}

} // namespace lurm::layout
