// LURM025: the date and password dialog, asked before the daily orders list opens.

#include "layouts/dialog_windows.h"

namespace lurm::layout {

Window datePasswordDialog() {
    Window w = dialogWindow(QStringLiteral("LURM025"), QStringLiteral("Ввод данных "),
                            QSize(131, 58), QStringLiteral("DataSet"), QPoint(18, 5));
    addPanel(w, QRect(4, 2, 123, 37), 1, 8);
    w.controls.push_back(
        entry(2, QRect(61, 7, 35, 10), QStringLiteral("@s7"), QStringLiteral("parol"), 3));
    w.controls.push_back(prompt(3, QStringLiteral("Ввод пароля:"), QRect(12, 9, 48, 10)));
    w.controls.push_back(
        entry(4, QRect(61, 23, 48, 10), QStringLiteral("@d6."), QStringLiteral("data"), 5));
    w.controls.push_back(prompt(5, QStringLiteral("Ввод даты:"), QRect(11, 24, 49, 10)));
    w.controls.push_back(hiddenOkButton(6, QRect(42, 43, 40, 12)));
    w.controls.push_back(confirmButton(7, QRect(87, 43, 40, 12)));
    return w;
}

} // namespace lurm::layout
