// LURM037: the recipe composition list, a list without update buttons.

#include "layouts/list_windows.h"

namespace lurm::layout {

Window recipeCompositionList() {
    return listWindow(
        {.module = QStringLiteral("LURM037"),
         .caption = QStringLiteral("Состав рецептов хлебобулочных изделий"),
         .window = {312, 235},
         .list = {296, 191},
         .format = QStringLiteral("106L(2)|M~Изделие~C(0)@s25@87L(2)|M~Сырье~C(0)@s20@"
                                  "28L(20)|M~Расход на одно изделие~C(0)@n6.4b@"),
         .section = QStringLiteral("NewRecept"),
         .kind = ListWindowShape::Kind::NoUpdateButtons,
         .selectText = QStringLiteral("&Select")});
}

} // namespace lurm::layout
