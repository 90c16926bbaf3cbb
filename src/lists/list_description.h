#pragma once
// What a list window is: the few settings that make one list of the system differ from
// another. The list engine (list_engine.h) does everything else.

#include "data/globals.h"
#include "data/record.h"
#include "data/store_error.h"
#include "data/tables.h"
#include "lists/exchange.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QWidget;

namespace lurm {

class LayoutWindow;

// What one column of the list shows: a field of the listed record, or one element of an
// array field ({NEZ::SHTUK, 7}).
struct ColumnSource {
    ColumnSource(int field, int element = 1) : field(field), element(element) {}
    int field;
    int element;
};

// How the scroll thumb maps onto the key range.
enum class StepMethod {
    Strings, // string steps between the first and the last key
    Numbers, // number steps between the first and the last key
    Names,   // the fixed table of name beginnings
    Ends,    // no steps: the thumb shows 0 on the first page, 100 on the last and 50
             // between, and moves the list only to the top or the bottom
};

// The record form a list calls to insert (1), change (2) or delete (3) a record. `rec`,
// the list's own record, is a cleared record for an insert and the highlighted record,
// just re-read and watched, otherwise. `caller` is the list's window (disabled
// meanwhile). Completes with the response: 1 completed, 2 cancelled. After a completed
// insert or change `rec` holds the stored record, so that the list can find it.
using UpdateForm =
    std::function<QCoro::Task<Response>(Request request, Record& rec, QWidget* caller)>;

struct ListDescription {
    QString module;                    // its window: layout::moduleOf(layout::regionsList)
    Table table = Table::Region;       // the table shown
    int key = 0;                       // the key whose order it is shown in
    std::vector<ColumnSource> columns; // what each column of the format string shows
    StepMethod steps = StepMethod::Strings;
    QString filter; // filter expression over the table and the window's parameters
    // The parameters of the window (date, shop, places, totals): the filter reads its
    // variables from them at every reload, and the window's controls bound to them
    // ("data", "kol[3]") show them after every reload. They must outlive the list.
    const Parameters* parameters = nullptr;
    std::vector<Table> extraTables; // further tables opened and released with the list
    UpdateForm updateForm;          // empty: a pick list (its update buttons stay hidden)
    bool updateButtons = true;      // false: only the list, Select, the sheet and Close
    // Where a pick list opens: at the first record whose key is not less than these key
    // values. Empty: at the first record.
    std::optional<Record> openAt;
    // The tooltip of a column's heading, by column (from 0): what a short heading ("Х3")
    // stands for. Empty: no tooltips.
    std::function<QString(int column)> headingTip;
    // Runs once the window is built, before it is shown (headings, captions).
    std::function<void(LayoutWindow& window)> onOpen;
    // Runs after every re-read of the page (opening, activation, resizing, after a form)
    // and before the window shows it: computes what the window shows besides the rows
    // (counts, totals). Returns no error, or a read error: the list then reports it and closes.
    std::function<StoreError(LayoutWindow& window)> onReload;
    // Extra buttons (by control number) that start something else; the list takes the
    // highlighted record first and does not wait.
    std::map<int, std::function<void()>> extraButtons;
    // The same for buttons that start something about the highlighted record, which they
    // are given (a cleared record when the list is empty).
    std::map<int, std::function<void(const Record& highlighted)>> highlightedButtons;
    // The list control of the window that shows this list (1 for the window's own list).
    int listControl = 1;
    // Further lists in the same window (another list control each), run alongside this
    // one by engines of their own; the window's buttons belong to this list.
    std::vector<ListDescription> companions;
    // Extra buttons (by control number) whose action writes the listed table itself
    // (copying records in, say), given the list's window as the caller: the list waits
    // for it, taking no other action meanwhile, and then re-reads its page.
    std::map<int, std::function<QCoro::Task<void>(QWidget* caller)>> extraActions;
    // A mark of a row: a short text saying what sets the row apart (an order made from a
    // standing order, say), shown as its tooltip with the row tinted; empty for most rows.
    // Asked for the rows shown, so it reads nothing itself (onReload gathers what it needs).
    std::function<QString(const Record& row)> rowMark;
    // Further items of the popup menu, after the standard ones: the item's text and the
    // extra button (its control number) that choosing it presses.
    std::vector<std::pair<QString, int>> popupItems;
};

} // namespace lurm
