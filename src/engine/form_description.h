#pragma once
// What a record form is: the few settings that make one form of the system differ from
// another. The form engine (form_engine.h) does everything else.
//
// The window's layout description (layouts/) already says which control shows which
// value: every control with a bound value ("MAG:REGION", "REC:RAS[3]", "data", "syr[3]")
// is a field of the form, and its kind says how it is edited:
//   - an entry reads and shows the value through its picture;
//   - a check box stores 1 when ticked and 0 when not;
//   - an option group stores the text of the chosen radio button (without trailing
//     blanks, as every text field is kept);
//   - a display-only text shows the value through its picture and takes no input.
// The description adds what the layout cannot say: which fields look a value up in a
// pick list, which fields compute others when they are accepted, and which fields
// recall the last saved value with the ditto key.

#include "data/globals.h"
#include "data/integrity.h"
#include "data/record.h"
#include "data/tables.h"
#include "lists/exchange.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>
#include <vector>

class QWidget;

namespace lurm {

class LayoutWindow;

// A field that takes its value from a pick list whenever it receives the focus.
struct Lookup {
    // Runs the pick list over `caller` (the form's window, disabled meanwhile), opening
    // it where the form's record says (at the value the field holds), and completes with
    // the record picked, or nothing.
    std::function<QCoro::Task<std::optional<Record>>(QWidget* caller, const Record& form)> pick;
    // Copies the picked value(s) into the form's record after a successful pick.
    std::function<void(Record& form, const Record& picked)> copy;
};

// Rows saved together with the record, in its transaction (a recipe's lines, an order's
// lines): the further tables they are written to, and the writing, given the record as
// saved and the record as the form read it (cleared for an insert). `write` returns 0 or
// the store's error code, which rolls back the record and the rows alike; `word` names
// the rows' table in the warning of a failure.
struct RowsAlongside {
    std::vector<Table> tables;
    std::function<StoreError(const Record& saved, const Record& before)> write;
    QString word;
};

// Runs after a field's new value has been put into the form's record, when the field
// is accepted (left after an edit, or during the validation pass of OK): computes the
// values that depend on it. Returns an empty text to accept the value, or the message
// with which the value is refused; the record is then given back its previous value of
// that field and the focus stays on it.
using AcceptedHandler = std::function<QString(Record& form)>;

// Why the form as a whole cannot be saved: the message shown, and the control that gets
// the focus afterwards (0: the field that had it, as the clerk left it).
struct FormRefusal {
    int control = 0;
    QString message;
};

// What a form's own saving of its record came to (FormDescription::save).
struct FormSaved {
    // Integrity::Done, Integrity::Changed (the record holds the other station's version,
    // watched again) or Integrity::Failed (a warning has been shown, or `refusal` says why
    // nothing was written).
    int result = Integrity::Done;
    std::optional<FormRefusal> refusal;
};

struct FormDescription {
    QString module;              // its window: layout::moduleOf(layout::regionForm)
    Table table = Table::Region; // the table whose record the form edits
    // The window parameters that controls bound to a variable ("data", "mag", "izd[3]")
    // show and edit; they must outlive the form. None: such controls stay unbound.
    Parameters* parameters = nullptr;
    // Further tables the form uses while it is open (opened and released with it).
    std::vector<Table> extraTables;

    std::map<int, Lookup> lookups;           // by control number
    std::map<int, AcceptedHandler> accepted; // by control number
    // The controls that react to the ditto key; none given: every input field bound to
    // a field of the form's table.
    std::optional<std::set<int>> ditto;

    // Optional steps of particular forms, all given the form's record:
    // when the form opens for an insert or a change, before the window is shown;
    std::function<void(Record& form, Request request)> prime;
    // once the window is built, before it is shown (controls a form does not use);
    std::function<void(LayoutWindow& window)> onOpen;
    // when OK is pressed, before the validation pass;
    std::function<QCoro::Task<void>(Record& form)> onOk;
    // after the validation pass, right before the record is added or written back;
    std::function<QCoro::Task<void>(Record& form)> beforeSave;
    // then: a reason why the record cannot be saved as it stands (the form stays open).
    std::function<std::optional<FormRefusal>(const Record& form)> refuseSave;
    // Entries in which Enter moves on to the next of them, in number order, as clerks
    // who key in columns of numbers expect; Enter in the last one confirms.
    std::set<int> enterMovesOn;
    // The field a change starts at (0: the first field, as an insert does).
    int changeStartsAt = 0;
    // Rows saved together with the record, in its transaction.
    RowsAlongside saveAlongside;
    // Rows written again in a delete's transaction, after the record and its dependent
    // rows have gone (the lines of another order of the same shop and day).
    SaveAlongside deleteAlongside;
    // Saves the record in place of the engine's add or write-back, for records that one
    // writer of their own stores with their rules (an order with its lines): given the
    // record to store, which takes the stored identity. After anything but Done the form
    // stays open with what was typed, and the focus goes back to the field that had it.
    std::function<QCoro::Task<FormSaved>(Record& rec)> save;
    // Buttons that work on the record being edited (fill it from an earlier record, say),
    // by control number: run as every action of the form, one at a time, after which the
    // form shows the record again. Nothing is written until OK.
    std::map<int, std::function<QCoro::Task<void>(Record& form)>> buttons;
};

} // namespace lurm
