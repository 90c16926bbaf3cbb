#pragma once
// Saving a changed record and deleting a record of the six tables that the record forms
// edit (SYRJE, REGION, RECEPT, MAGAZIN, LURM, NEZAJ). Each operation runs in a
// transaction, notices when another station has changed the record since it was read,
// and reports its failures with the standard warnings. Deleting a recipe deletes its
// composition lines (NERECEPT) and deleting a shop's order of a day deletes its order
// lines (PRAIS), in the same transaction. No other link cascades or restricts anything.

#include "data/tables.h"

#include <qcoro/qcorotask.h>

namespace lurm {

namespace Integrity {
inline constexpr int Done = 0;
inline constexpr int Failed = 1;  // a warning has been shown, nothing was changed
inline constexpr int Changed = 2; // another station's version is now in the buffer
} // namespace Integrity

// How long a transaction waits for other stations' locks before it gives up.
inline constexpr int transactionWaitMs = 2000;

// Writes the record buffer of `t` back to the record it was read from.
// Returns Done, Failed or Changed.
QCoro::Task<int> updateRecord(Table t);

// Deletes the record that the buffer of `t` was read from, with its dependent rows.
// Returns Done or Failed.
QCoro::Task<int> deleteRecord(Table t);

} // namespace lurm
