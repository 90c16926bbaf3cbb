// LURM062: the form of one user: login, full name, role, whether the user may log in,
// and a new password (typed twice; left empty, a change keeps the password).
#include "layouts/user_form.h"

#include "layouts/form_windows.h"

namespace lurm::layout {

namespace {

constexpr FormColumns columns{.promptX = 10, .promptWidth = 58, .fieldX = 70};

} // namespace

Window userForm() {
    Window w = formWindow(QStringLiteral("LURM062"), QStringLiteral("Update the polzovat File"),
                          QSize(240, 170), QStringLiteral("UserUp"), QRect(4, 4, 232, 140));
    addPromptedEntry(w, columns, 10, 3, 4, QStringLiteral("Пользователь:"), 94,
                     QStringLiteral("@s20"), QStringLiteral("POL:LOGIN"));
    addPromptedEntry(w, columns, 24, 5, 6, QStringLiteral("Ф. И. О.:"), 156, QStringLiteral("@s40"),
                     QStringLiteral("POL:FIO"));
    w.controls.push_back(
        optionGroup(7, QStringLiteral("Роль"), QRect(10, 37, 110, 57), QStringLiteral("POL:ROL")));
    const QString roles[] = {QStringLiteral("Администратор"), QStringLiteral("Старший оператор"),
                             QStringLiteral("Оператор"), QStringLiteral("Просмотр")};
    for (int i = 0; i < 4; ++i)
        w.controls.push_back(radio(8 + i, roles[i], QRect(18, 48 + 11 * i, 96, 10), 7));
    w.controls.push_back(check(12, QRect(128, 48, 10, 10), QStringLiteral("POL:AKTIV"), 13));
    w.controls.push_back(prompt(13, QStringLiteral("Действует"), QRect(140, 49, 60, 10)));
    addPromptedEntry(w, columns, 100, userFormPassword, 15, QStringLiteral("Новый пароль:"), 94,
                     QStringLiteral("@s40"), QString());
    addPromptedEntry(w, columns, 114, userFormRepeat, 17, QStringLiteral("Повтор пароля:"), 94,
                     QStringLiteral("@s40"), QString());
    addFormButtons(w, 18);
    return w;
}

} // namespace lurm::layout
