// The days without delivery: one row per rule, the shop (blank for the whole bakery), the
// first and last day of a holiday or pause, or the weekday every week, and the reason.

#include "layouts/list_windows.h"

namespace lurm::layout {

Window noDeliveryList() {
    return listWindow(
        {.module = QStringLiteral("LURM063"),
         .caption = QStringLiteral("Дни без доставки"),
         .window = {330, 188},
         .list = {314, 124},
         .format = QStringLiteral("84L(2)|M~Магазин~C(0)@s20@45L(2)|M~С~C(0)@d6.@45L(2)|M~По~C(0)"
                                  "@d6.@40L(2)|M~День недели~C(0)@n1b@80L(2)|M~Причина~C(0)@s30@"),
         .section = QStringLiteral("NeVyvoz")});
}

} // namespace lurm::layout
