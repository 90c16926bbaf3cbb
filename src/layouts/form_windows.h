#pragma once
// Building blocks of the record forms: a form window framed by its sheet (control 1) and
// untitled tab (control 2), prompts at the left with their fields at the right, check
// boxes, option groups with their radio buttons, display-only values, and the buttons
// "Ввод" and "Отмена" at the bottom right, which are always the form's last controls.

#include "layouts/controls.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace lurm::layout {

// A record form of `size` with its sheet and tab framing `panel`. The caption is the
// design caption; the form engine replaces it by "Добавить запись" or "Изменить запись".
Window formWindow(const QString& module, const QString& caption, QSize size, const QString& section,
                  QRect panel);

// Where a form's rows stand across: prompts from `promptX`, `promptWidth` wide, and
// their fields from `fieldX`.
struct FormColumns {
    int promptX;
    int promptWidth;
    int fieldX;
};
// A prompt and its entry on one row at `y`, the entry `width` wide.
void addPromptedEntry(Window& window, FormColumns columns, int y, int entryNumber, int promptNumber,
                      const QString& text, int width, const QString& picture, const QString& bind);

// "Ввод" (the default button) and "Отмена" as controls `okNumber` and `okNumber` + 1,
// side by side at the bottom right of the window.
void addFormButtons(Window& window, int okNumber);

} // namespace lurm::layout
