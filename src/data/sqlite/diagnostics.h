#pragma once
// What the record store asks of SQLite, for the tests and benchmarks that check it: the
// query plans of its reads and the number of rows SQLite steps out. Nothing in the
// application uses these.

#include "data/store.h"

#include <QStringList>
#include <cstdint>

namespace lurm {

struct StoreDiagnostics;
class SqliteView;

namespace diagnostics {

// The SQLite view behind a view of the SQLite back end (null for another back end).
const SqliteView* sqliteView(const View& v);

// EXPLAIN QUERY PLAN details (one line per plan step) of the query a view runs for its
// first read forward, or, when its filter's matches are sorted, of the query that sorts
// them.
QStringList explainRead(const View& v);
// The same for the query of Store::sumBy().
QStringList explainSumBy(Table t, const Filter& filter, int groupField, int sumField);
// The name of the index that serves a view's reads, and whether its matches are sorted.
QString readIndex(const View& v, bool* sorted = nullptr);

// Counts every row any statement of the store's connection steps out of SQLite, as
// SQLite reports them (the count goes on across connections while switched on).
void countRows(bool on);
std::int64_t rowsStepped();
// The statements that began to run while rows are counted (each run of a prepared
// statement once, the transactions' own among them).
std::int64_t statementsRun();

} // namespace diagnostics
} // namespace lurm
