// LURM060: the login of a station, asked before the frame opens once the bakery has users.

#include "layouts/dialog_windows.h"

namespace lurm::layout {

Window loginDialog() {
    Window w = dialogWindow(QStringLiteral("LURM060"), QStringLiteral("Вход в систему"),
                            QSize(170, 82), QStringLiteral("Login"), QPoint(-1, -1));
    addPanel(w, QRect(4, 2, 162, 40), 1, 8);
    w.controls.push_back(prompt(3, QStringLiteral("Пользователь:"), QRect(10, 9, 52, 10)));
    w.controls.push_back(entry(2, QRect(64, 8, 94, 10), QStringLiteral("@s20"), QString(), 3));
    w.controls.push_back(prompt(5, QStringLiteral("Пароль:"), QRect(10, 25, 52, 10)));
    w.controls.push_back(entry(4, QRect(64, 24, 94, 10), QStringLiteral("@s40"), QString(), 5));
    w.controls.push_back(display(9, QRect(6, 46, 158, 18), QStringLiteral("@s80"), QString(), 0));
    Control enter = button(6, QStringLiteral("Войти"), QRect(80, 66, 40, 12));
    enter.isDefault = true;
    w.controls.push_back(enter);
    w.controls.push_back(button(7, QStringLiteral("Отмена"), QRect(124, 66, 40, 12)));
    return w;
}

} // namespace lurm::layout
