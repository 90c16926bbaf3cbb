#pragma once
// The four small dialogs that ask for the values a list or a document works with. They
// hand nothing back: each entry field is bound to a process-wide variable (globals.h),
// which holds what was typed as soon as the field is left, and the caller reads the
// variable once the dialog has closed.
//
// Each dialog opens at its designed place (or where the user left it), keeps the
// order-lines table PRAIS open while it runs, and completes when its window closes:
// by "Ввод" or by the close box. Enter accepts the fields and leaves the dialog open.
// A date that cannot be read is refused with a beep and its field is selected again.
// `caller`, when given, is disabled until the dialog has closed.

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

// LURM025: the access password (`parol`, masked) and the work date (`data`, primed
// with today's date).
QCoro::Task<void> askDateAndPassword(QWidget* caller = nullptr);
// LURM026: the number of the document to print (`nomer`), showing the last one entered.
QCoro::Task<void> askDocumentNumber(QWidget* caller = nullptr);
// LURM041: the work date (`data`), primed with today's date.
QCoro::Task<void> askDate(QWidget* caller = nullptr);
// LURM045: the period (`dn`, `dk`), showing the last one entered. Any two dates are
// taken, even an end before the start.
QCoro::Task<void> askPeriod(QWidget* caller = nullptr);

} // namespace lurm
