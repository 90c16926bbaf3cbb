// LURM061: the bakery's users, for the administrator.
#include "layouts/list_windows.h"

namespace lurm::layout {

Window usersList() {
    return listWindow(
        {.module = QStringLiteral("LURM061"),
         .caption = QStringLiteral("Пользователи"),
         .window = {300, 200},
         .list = {285, 138},
         .format = QStringLiteral("60L(2)|M~Пользователь~C(0)@s20@110L(2)|M~Ф. И. О.~C(0)@s40@"
                                  "70L(2)|M~Роль~C(0)@s20@30C|M~Действует~@n1b@"),
         .section = QStringLiteral("Users")});
}

} // namespace lurm::layout
