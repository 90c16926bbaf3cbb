#pragma once
// The four small dialogs that ask for the values a list or a document works with. Each
// shows and edits values of its own, seeded as its caller says (the date dialogs with
// the date given, normally today; the number and period dialogs with the values
// confirmed last anywhere), and completes with what "Ввод" confirmed, or with nothing
// when the window was closed otherwise. Confirmed values also become the last choices
// (lastChoices()) that seed the next dialog; the caller keeps its own copy.
//
// Each dialog opens at its designed place (or where the user left it), keeps the
// order-lines table PRAIS open while it runs, and completes when its window closes.
// Enter in any field confirms the dialog, as "Ввод" does. A date that cannot be read is
// refused with a beep and its field is selected again. The number dialog refuses a
// blank number with a short message and stays open. `caller`, when given, is disabled
// until the dialog has closed.

#include "text/dates.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

struct DateAndPassword {
    std::int64_t date = 0;
    QString password;
};

struct Period {
    std::int64_t start = 0;
    std::int64_t end = 0; // may lie before the start: any two dates are taken
};

// layout::datePasswordDialog: the access password (masked, starting blank) and the work date.
QCoro::Task<std::optional<DateAndPassword>> askDateAndPassword(QWidget* caller, std::int64_t seed);
// layout::documentNumberDialog: the number of the document to print, showing the last one
// confirmed.
QCoro::Task<std::optional<QString>> askDocumentNumber(QWidget* caller);

// layout::invoiceNumberDialog: the number of an invoice, as askDocumentNumber() asks it,
// with the number and date of the delivery note it goes with, proposed blank (the
// invoice's own number) and `day`. Nothing when it was closed without "Ввод".
struct InvoiceNumbers {
    QString number;
    QString noteNumber; // blank: the invoice's number
    std::int64_t noteDate = 0;
};
QCoro::Task<std::optional<InvoiceNumbers>> askInvoiceNumbers(QWidget* caller, std::int64_t day);
// layout::dateDialog: the work date.
QCoro::Task<std::optional<std::int64_t>> askDate(QWidget* caller, std::int64_t seed);
// The work date of the windows of the day's orders (the daily orders list, the day
// sheet), and what guards them: at a station working unrestricted (a bakery without
// users), the access code asked with the date (layout::datePasswordDialog) and checked
// (shell/access_code.h); once a user has logged in, the login guards them and only the
// date is asked (layout::dateDialog). Nothing when the dialog was closed or the code was
// wrong.
QCoro::Task<std::optional<std::int64_t>> askGuardedOrdersDay(std::int64_t seed);
// layout::periodDialog: the period, showing the last one confirmed.
QCoro::Task<std::optional<Period>> askPeriod(QWidget* caller);

} // namespace lurm
