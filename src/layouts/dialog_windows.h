#pragma once
// Building blocks of the small dialogs: prompts, entry fields and buttons at designed
// places, and the framed panel around the fields. A dialog opens at its designed place
// and cannot be made smaller than its designed size.

#include "layouts/layout.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace lurm::layout {

// A dialog window placed at `position`, minimum size = designed size.
Window dialogWindow(const QString& module, const QString& caption, QSize size,
                    const QString& section, QPoint position);

Control prompt(int number, const QString& text, QRect rect);
// An entry showing and taking `bind` through `picture`, named by prompt `promptNumber`.
Control entry(int number, QRect rect, const QString& picture, const QString& bind,
              int promptNumber);
Control button(int number, const QString& text, QRect rect);
// The hidden "OK" of a parameter dialog: Enter in a field activates it; it accepts the
// fields and leaves the dialog open.
Control hiddenOkButton(int number, QRect rect);

// Frames `rect` with a panel made of tab sheet `sheetNumber` and its one untitled tab
// `tabNumber`; the panel takes no keyboard focus and lies beneath the fields.
void addPanel(Window& window, QRect rect, int sheetNumber, int tabNumber);

} // namespace lurm::layout
