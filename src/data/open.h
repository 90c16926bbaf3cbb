#pragma once
// Opening and releasing tables. A table file stays open exactly as long as some screen
// uses it: every screen opens its tables by the counted open and gives them back by the
// counted release. A table that cannot be opened, created or repaired ends the
// application after one warning, so after a counted open the table is always open.
//
// Tables are always opened shared for reading and writing (other screens and other
// stations may read and write the same file at the same time): the only mode the store
// offers, so no mode is passed.

#include "data/store_error.h"
#include "data/tables.h"

#include <qcoro/qcorotask.h>
#include <vector>

namespace lurm {

// Opens `t` with every recovery the store allows: a missing file is created, a lock left
// behind is freed, damaged keys are rebuilt if the user agrees. Ends the application
// (warning, then the final "Halt" box) when the table cannot be made usable.
QCoro::Task<> guardedOpen(Table t);

// Damaged keys found while reading an open table (a read answered 46): the same key
// rebuild the opening offers. True when the keys were rebuilt and the read may be
// repeated; declining, or a rebuild that fails, ends the application (after its warning).
// `invalid` is the read's error, which the question shows.
QCoro::Task<bool> offerKeyRebuild(Table t, StoreError invalid);

// Performs the guarded open if no screen uses `t` yet, then counts one more user.
QCoro::Task<> openCounted(Table t);
// Counts one user less and closes the table when it was the last. Releasing a table that
// nobody counted does nothing.
void releaseCounted(Table t);
// Number of screens currently using `t`.
int useCount(Table t);

// The tables of one screen: opened in the order given, and released only if they were
// counted, so a screen that ends before its open completed gives back nothing it did
// not take. Released at the latest when the object goes.
class TableUse {
public:
    explicit TableUse(std::vector<Table> tables);
    ~TableUse();
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;

    QCoro::Task<> open();
    void release();
    // True once every table of the list has been opened and not yet released.
    bool isOpen() const;

private:
    std::vector<Table> m_tables;
    std::size_t m_counted = 0; // how many tables of the list, from the front, are counted
};

} // namespace lurm
