// LURM041: the one-date dialog, asked for the work date of a day's screens.

#include "layouts/dialog_windows.h"

namespace lurm::layout {

Window dateDialog() {
    Window w = dialogWindow(QStringLiteral("LURM041"), QStringLiteral("Ввод даты"), QSize(131, 44),
                            QStringLiteral("DatSet"), QPoint(18, 5));
    addPanel(w, QRect(4, 3, 123, 23), 1, 6);
    w.controls.push_back(
        entry(2, QRect(64, 9, 48, 10), QStringLiteral("@d6."), QStringLiteral("data"), 3));
    w.controls.push_back(prompt(3, QStringLiteral("Ввод даты:"), QRect(14, 9, 49, 10)));
    w.controls.push_back(hiddenOkButton(4, QRect(43, 30, 40, 12)));
    w.controls.push_back(confirmButton(5, QRect(89, 30, 40, 12)));
    return w;
}

} // namespace lurm::layout
