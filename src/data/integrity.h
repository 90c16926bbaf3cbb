#pragma once
// Saving a changed record and deleting a record of the six tables that the record forms
// edit (SYRJE, REGION, RECEPT, MAGAZIN, LURM, NEZAJ). Each operation runs in a
// transaction, notices when another station has changed the record since it was read,
// and reports its failures with the standard warnings. Deleting a recipe deletes its
// composition lines (NERECEPT) and deleting a shop's order of a day deletes its order
// lines (PRAIS), in the same transaction. No other link cascades or restricts anything.

#include "data/record.h"
#include "data/store_error.h"
#include "data/tables.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace lurm {

namespace Integrity {
inline constexpr int Done = 0;
inline constexpr int Failed = 1;  // a warning has been shown, nothing was changed
inline constexpr int Changed = 2; // another station's version is now in the record
} // namespace Integrity

// How long a transaction waits for other stations' locks before it gives up.
inline constexpr int transactionWaitMs = 2000;

// Rows that belong with a record and are saved in the same transaction as the record
// itself (a recipe's composition lines): the further tables they are written to, and the
// writing, run right after the record has been written. `write` returns no error, or the
// error of the write that failed, which rolls back the record and the rows alike. `word`
// names the rows' table in the warning of a failure.
struct SaveAlongside {
    std::vector<Table> tables;
    std::function<StoreError(const Record& saved)> write;
    QString word;
    bool isSet() const { return bool(write); }
};

// Writes `rec` back to the record it was read from, with the rows of `alongside` (which
// must outlive the call) in the same transaction. Returns Done, Failed or Changed (after
// warning 38; `rec` then holds the other station's version, watched again).
QCoro::Task<int> updateRecord(Record& rec, const SaveAlongside& alongside);
QCoro::Task<int> updateRecord(Record& rec);

// Adds `rec` as a new record, with the rows of `alongside` in the same transaction;
// without them the record is simply added, and `rec` takes its identity. Returns no error,
// or the error of the failed step; nothing is written then.
StoreError addRecord(Record& rec, const SaveAlongside& alongside);

// Inside a running transaction: deletes the rows that depend on `parent` (a recipe's
// composition lines, the order lines of an order's shop and date). Returns no error or
// the store's error.
StoreError deleteDependentRows(const Record& parent);

// Deletes the record `rec` was read from, with its dependent rows. Returns Done or
// Failed.
QCoro::Task<int> deleteRecord(const Record& rec);
// The same, and then, in the same transaction, writes the rows of `afterwards` (which
// must outlive the call), given the record as it was deleted: rows that the dependent
// rows' delete took from another record that shares their link values (a second order
// of the shop's day, kept from before the rule of one).
QCoro::Task<int> deleteRecord(const Record& rec, const SaveAlongside& afterwards);

} // namespace lurm
