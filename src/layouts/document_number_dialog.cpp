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

// The number of an invoice, and the number and date of the delivery note it goes with
// (its shipping document); left blank, the note's number is the invoice's.
Window invoiceNumberDialog() {
    Window w = dialogWindow(QStringLiteral("INVOICENUMBER"), QStringLiteral("Ввод данных"),
                            QSize(151, 94), QStringLiteral("InvoiceNomSet"), QPoint(18, 5));
    addPanel(w, QRect(4, 1, 143, 74), 1, 10);
    w.controls.push_back(
        entry(2, QRect(58, 16, 35, 10), QStringLiteral("@s7"), QStringLiteral("nomer"), 3));
    w.controls.push_back(
        prompt(3, QStringLiteral("Ввод номера счета-фактуры:"), QRect(14, 4, 125, 10)));
    Control note =
        entry(4, QRect(58, 44, 35, 10), QStringLiteral("@s7"), QStringLiteral("nomnak"), 5);
    note.tip = QStringLiteral("Номер накладной; пустое поле: номер счета-фактуры");
    w.controls.push_back(note);
    w.controls.push_back(
        prompt(5, QStringLiteral("Документ об отгрузке (накладная) №:"), QRect(14, 32, 130, 10)));
    w.controls.push_back(
        entry(6, QRect(58, 58, 48, 10), QStringLiteral("@d6."), QStringLiteral("datnak"), 7));
    w.controls.push_back(prompt(7, QStringLiteral("от:"), QRect(42, 59, 14, 10)));
    w.controls.push_back(hiddenOkButton(8, QRect(62, 79, 40, 12)));
    w.controls.push_back(confirmButton(9, QRect(107, 79, 40, 12)));
    return w;
}

} // namespace lurm::layout
