#pragma once
// The controls of a window description, one function a kind, so that each window's
// description reads as the list of its controls.

#include "layouts/layout.h"

#include <QRect>
#include <QString>

namespace lurm::layout {

Control prompt(int number, const QString& text, QRect rect);
// An entry showing and taking `bind` through `picture`, named by prompt `promptNumber`.
Control entry(int number, QRect rect, const QString& picture, const QString& bind,
              int promptNumber);
Control button(int number, const QString& text, QRect rect);
// A check box without text of its own, named by the prompt `promptNumber` beside it.
Control check(int number, QRect rect, const QString& bind, int promptNumber);
// A framed group of radio buttons that stores the chosen radio's text in `bind`.
Control optionGroup(int number, const QString& title, QRect rect, const QString& bind);
Control radio(int number, const QString& text, QRect rect, int group);
// A value shown through `picture` that cannot be typed into.
Control display(int number, QRect rect, const QString& picture, const QString& bind,
                int promptNumber);

// Frames `rect` with a panel made of tab sheet `sheetNumber` and its one untitled tab
// `tabNumber`; the panel takes no keyboard focus and lies beneath the controls on it.
void addPanel(Window& window, QRect rect, int sheetNumber, int tabNumber);

} // namespace lurm::layout
