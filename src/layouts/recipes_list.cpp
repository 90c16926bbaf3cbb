// LURM008: the recipes list. The common list window with its Change button hidden (a
// recipe is changed by double-click, Ctrl+Enter or the popup menu), and a prompt under
// the list that tells how to replace a recipe.

#include "layouts/list_windows.h"

namespace lurm::layout {

namespace {

// Renumbers the controls that follow the buttons so that the prompt can be control 6:
// the sheet becomes 7, its tab 8 and Close 9.
void makeRoomForPrompt(Window& w) {
    for (Control& c : w.controls) {
        if (c.number >= 6)
            ++c.number;
        if (c.parent >= 6)
            ++c.parent;
    }
}

Control* find(Window& w, int number) {
    for (Control& c : w.controls)
        if (c.number == number)
            return &c;
    return nullptr;
}

} // namespace

Window recipesList() {
    Window w = listWindow(
        {.module = QStringLiteral("LURM008"),
         .caption = QStringLiteral("Рецепты хлебобулочных изделий"),
         .window = {235, 233},
         .list = {220, 161},
         .format = QStringLiteral("107L(2)|M~Наименование~C(0)@s25@20D(10)|M~Вес~C(0)@n4.2b@"
                                  "24R(2)|M~Выход~C(0)@n3@20R(2)|M~Полуфабрикат~C(0)@n5.3b@"),
         .section = QStringLiteral("Recept")});
    makeRoomForPrompt(w);

    // Change is hidden; Delete takes its place beside Insert.
    find(w, 4)->hidden = true;
    find(w, 5)->rect = find(w, 4)->rect;
    const Control* sheet = find(w, 7);

    Control prompt;
    prompt.number = 6;
    prompt.kind = Kind::Prompt;
    // Broken into lines by hand: a prompt shows its text as given.
    prompt.text = QStringLiteral("Внимение ! Для замены старого рецепта - сначала\n"
                                 "удалите его, и добавьте новый. Пользуйтесь\n"
                                 "только кнопками в окне.");
    prompt.rect = QRect(4, sheet->rect.bottom() + 3, 184, 26);
    w.controls.push_back(prompt);

    // Close moves right to leave the prompt its width.
    find(w, 9)->rect = QRect(191, 233 - 14 - 4, 40, 14);
    return w;
}

} // namespace lurm::layout
