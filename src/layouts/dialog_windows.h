#pragma once
// Building blocks of the small dialogs: prompts, entry fields and buttons at designed
// places, and the framed panel around the fields. A dialog opens at its designed place
// and cannot be made smaller than its designed size.

#include "layouts/controls.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace lurm::layout {

// A dialog window placed at `position`, minimum size = designed size.
Window dialogWindow(const QString& module, const QString& caption, QSize size,
                    const QString& section, QPoint position);

// The hidden "OK" of a parameter dialog: it accepts the fields and leaves the dialog open.
Control hiddenOkButton(int number, QRect rect);

// "Ввод" of a parameter dialog, the default button: Enter in any field confirms the
// dialog, as it confirms a form.
Control confirmButton(int number, QRect rect);

} // namespace lurm::layout
