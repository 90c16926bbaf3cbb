#pragma once
// The form engine: one record of one table in a form window, edited field by field and
// added or written back on OK, or deleted without a window. Every record form of the
// system is this engine run with its own FormDescription.
//
// A list calls its form with runForm() and the list's own record: a cleared record
// (insert) or the highlighted record, just re-read and watched (change, delete). The
// form edits a copy of that record of its own. After a completed insert or change the
// caller's record holds the stored record with its identity, so that the list can find
// it.
//
// What the user meets:
// - the caption "Добавить запись" (insert) or "Изменить запись" (change);
// - the focus on the first field; a lookup field opens its pick list whenever it is
//   entered by Tab, Shift+Tab or the mouse, and when the form puts the focus there itself
//   (on opening, after a failed add or write-back of the engine's own), but not when the
//   focus merely comes back to it (from the pick list, a message, another window, or
//   after a form's own save did not go through, which leaves the focus where it was);
// - a field is accepted when it is left after an edit: its text is read through its
//   picture (a refusal beeps and keeps the focus there), the value must fit the field
//   (otherwise a message says why; nothing is ever cut to fit), and the field's own
//   computation runs;
// - the ditto key (Ctrl with the key left of 1) recalls the field's value from the
//   record this form saved last in this process (blank before the first save);
// - OK accepts every field again in control order, then adds the record (insert) or
//   writes it back if anything differs from the record as it was read (change), with the
//   standard warnings 14, 16 and 38 on failure; Cancel closes without writing;
// - a delete runs without a window and without a question, offering a retry (warning
//   18) when it fails.

#include "engine/form_description.h"
#include "lists/exchange.h"

#include <qcoro/qcorotask.h>

class QKeyEvent;
class QWidget;

namespace lurm {

// Runs the form described by `d` for `request` (1 insert, 2 change, 3 delete) on `rec`
// over `caller` (may be null; disabled while the form runs). Completes with the
// response: 1 when the record was added, written back (or found unchanged) or deleted;
// 2 when the form was cancelled or the operation failed.
QCoro::Task<Response> runForm(FormDescription d, Request request, Record& rec, QWidget* caller);

// The record that the form of `module` saved last in this process (blank before its
// first save), from which the ditto key recalls values.
const Record& historyRecord(const QString& module, Table table);
// Blanks the history records of every form, as at the start of the process.
void forgetFormHistories();

// True for the ditto key: Ctrl with the key left of 1, whatever the keyboard layout
// makes of it (` on a Latin layout, Ё on a Russian one).
bool isDittoKey(const QKeyEvent* event);

} // namespace lurm
