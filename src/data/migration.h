#pragma once
// Moving a bakery from the tables of a data directory to a server: every table copied
// record by record into an empty database in one transaction, and the counts checked
// before it commits, so that the server holds either all of the bakery or nothing.

#include "data/store.h"

#include <QStringList>
#include <array>
#include <cstdint>

namespace lurm {

struct MigrationReport {
    std::array<std::int64_t, tableCount> copied{}; // records per table, by Table
    QStringList missing; // tables the directory does not hold: created empty
};

// Copies every table of `from` into `to`, whose tables are created where missing and must
// hold no record yet (else nothing is copied and the error is 56, its text naming the
// table). A table `from` lacks is created empty in `to`. A table of `from` whose records
// break a unique key (see Store::brokenRules) is refused before `to` is touched: 40, the
// text naming the file and what stands twice. The copy runs in one transaction
// of `to`; a count that differs after the copy, or any failed write, rolls it back. Every
// table of both stores is closed afterwards.
StoreError migrateTables(Store& from, Store& to, MigrationReport& report);

} // namespace lurm
