// LURM026: the document-number dialog, asked before a delivery note or an invoice is
// printed.

#include "layouts/dialog_windows.h"

namespace lurm::layout {

Window documentNumberDialog() {
    Window w = dialogWindow(QStringLiteral("LURM026"), QStringLiteral("Ввод данных"),
                            QSize(131, 58), QStringLiteral("NomSet"), QPoint(18, 5));
    addPanel(w, QRect(4, 1, 123, 38), 1, 6);
    w.controls.push_back(
        entry(2, QRect(48, 22, 35, 10), QStringLiteral("@s7"), QStringLiteral("nomer"), 3));
    w.controls.push_back(
        prompt(3, QStringLiteral("Ввод номера накладной:"), QRect(24, 4, 105, 10)));
    w.controls.push_back(hiddenOkButton(4, QRect(42, 43, 40, 12)));
    w.controls.push_back(confirmButton(5, QRect(87, 43, 40, 12)));
    return w;
}

} // namespace lurm::layout
