// LURM045: the period dialog, asked for the first and last day of a period.

#include "layouts/dialog_windows.h"

namespace lurm::layout {

Window periodDialog() {
    Window w = dialogWindow(QStringLiteral("LURM045"), QStringLiteral("Ввод периода"),
                            QSize(143, 59), QStringLiteral("PeriodSet"), QPoint(18, 5));
    addPanel(w, QRect(4, 3, 135, 37), 1, 8);
    w.controls.push_back(
        entry(2, QRect(13, 22, 48, 10), QStringLiteral("@d6."), QStringLiteral("dn"), 3));
    w.controls.push_back(prompt(3, QStringLiteral("Начало периода:"), QRect(8, 9, 64, 10)));
    w.controls.push_back(
        entry(4, QRect(79, 22, 48, 10), QStringLiteral("@d6."), QStringLiteral("dk"), 5));
    w.controls.push_back(prompt(5, QStringLiteral("Конец периода:"), QRect(76, 9, 62, 10)));
    w.controls.push_back(hiddenOkButton(6, QRect(12, 43, 40, 12)));
    w.controls.push_back(confirmButton(7, QRect(100, 47, 40, 12)));
    return w;
}

} // namespace lurm::layout
