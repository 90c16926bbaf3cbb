#pragma once
// What a list window is: the few settings that make one list of the system differ from
// another. The list engine (list_engine.h) does everything else.

#include "data/tables.h"
#include "engine/text/list_pager.h"

#include <QString>
#include <functional>
#include <map>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace lurm {

// How the scroll thumb maps onto the key range.
enum class StepMethod {
    Strings, // string steps between the first and the last key
    Numbers, // number steps between the first and the last key
    Names,   // the fixed table of name beginnings
};

// The record form a list calls to insert (1), change (2) or delete (3) a record. The
// table's buffer holds a cleared record for an insert and the highlighted record, just
// re-read and watched, otherwise. `caller` is the list's window (disabled meanwhile).
// Completes with the response: 1 completed, 2 cancelled. After a completed insert or
// change the buffer holds the stored record.
using UpdateForm = std::function<QCoro::Task<int>(int request, QWidget* caller)>;

struct ListDescription {
    QString module;              // window description, e.g. "LURM029"
    Table table = Table::Region; // the table shown
    int key = 0;                 // the key whose order it is shown in
    std::vector<int> columns;    // the field shown in each column of the format string
    StepMethod steps = StepMethod::Strings;
    QString filter;            // filter expression; empty: none
    UpdateForm updateForm;     // empty: a pick list (its update buttons stay hidden)
    ListPager::Hooks keep;     // values kept with each row besides the record
    bool updateButtons = true; // false: only the list, Select, the sheet and Close
    // Extra buttons (by control number) that start something else; the list takes the
    // highlighted record first and does not wait.
    std::map<int, std::function<void()>> extraButtons;
};

} // namespace lurm
