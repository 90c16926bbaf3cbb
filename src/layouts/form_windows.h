#pragma once
// Building blocks of the record forms: a form window framed by its sheet (control 1) and
// untitled tab (control 2), prompts at the left with their fields at the right, check
// boxes, option groups with their radio buttons, display-only values, and the buttons
// "Ввод" and "Отмена" at the bottom right, which are always the form's last controls.

#include "layouts/layout.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace lurm::layout {

// A record form of `size` with its sheet and tab framing `panel`. The caption is the
// design caption; the form engine replaces it by "Добавить запись" or "Изменить запись".
Window formWindow(const QString& module, const QString& caption, QSize size, const QString& section,
                  QRect panel);

Control formPrompt(int number, const QString& text, QRect rect);
Control formEntry(int number, QRect rect, const QString& picture, const QString& bind,
                  int promptNumber);
// A check box without text of its own, named by the prompt `promptNumber` beside it.
Control formCheck(int number, QRect rect, const QString& bind, int promptNumber);
// A framed group of radio buttons that stores the chosen radio's text in `bind`.
Control formOptionGroup(int number, const QString& title, QRect rect, const QString& bind);
Control formRadio(int number, const QString& text, QRect rect, int group);
// A value shown through `picture` that cannot be typed into.
Control formDisplay(int number, QRect rect, const QString& picture, const QString& bind,
                    int promptNumber);

// "Ввод" (the default button) and "Отмена" as controls `okNumber` and `okNumber` + 1,
// side by side at the bottom right of the window.
void addFormButtons(Window& window, int okNumber);

} // namespace lurm::layout
