#pragma once
// The parts of the PostgreSQL back end that its store, its views, its schema and its
// filters share: the state of one station's connection and the SQL written from a
// filter. Nothing outside src/data/postgres/ includes this header.

#include "data/held_tables.h"
#include "data/postgres/connection.h"
#include "data/postgres/postgres_store.h"
#include "data/store.h"
#include "data/store_common.h"
#include "data/stored_layout.h"

#include <QSet>
#include <QSocketNotifier>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_set>

namespace lurm::pg {

// A filter as PostgreSQL SQL: a condition over the table's columns whose placeholders are
// $1..$n, in order, and for each the function that reads its value as text when a view is
// placed or a query runs. Never holds a value spliced into the text.
struct SqlFilter {
    QString condition;
    std::vector<std::function<QByteArray()>> arguments;

    bool empty() const { return condition.isEmpty(); }
    // " WHERE (condition)" or nothing; `more` are further conditions joined with AND.
    QString where(const QStringList& more = {}) const;
    // The current values of the arguments, as the first parameters of a statement.
    Params values() const;
};

// The filter's tree as SQL (filter_sql.cpp); an empty filter gives an empty condition.
SqlFilter writeSql(const Filter& filter, Table table);

// The statement that removes at most `limit` rows of `t` that `f` selects, the first in
// stored order; its parameters are `f`'s values, then the limit added to `p`.
QString removeSliceSql(Table t, const SqlFilter& f, int limit, Params& p);

// The name of the channel every station announces its commits on.
inline constexpr const char* changesChannel = "lurm_changes";

// The one statement that announces `tables` on the channel, its values added to `p`;
// empty when there is nothing to announce.
template <typename Tables> QString announcementSql(const Tables& tables, Params& p) {
    const QString channel = p.add(QByteArray(changesChannel));
    QStringList calls;
    for (Table t : tables)
        calls << QStringLiteral("pg_notify(") + channel + QStringLiteral(", ") +
                     p.add(QString::fromLatin1(tableDef(t).label)) + QLatin1Char(')');
    return calls.isEmpty() ? QString()
                           : QStringLiteral("SELECT ") + calls.join(QStringLiteral(", "));
}

struct TableState {
    bool open = false;
    // Rows armed for change detection: put() compares their version.
    std::unordered_set<std::int64_t> watched;
    // A record buffer armed by watch() before it is re-read: the row it reads is watched.
    const Record* armedBuffer = nullptr;
    // Bumped on every write of this process (and on a rollback): a view whose read-ahead
    // is older reads again from the record it handed out last.
    std::uint64_t changes = 0;
    bool quickScan = false;
    // The unique keys that the records break, found by the open: left out meanwhile.
    std::vector<BrokenRule> brokenRules;
};

// One station's connection and what it knows of its tables, shared by the store and
// its views (a view outliving the store answers 91).
struct Session : std::enable_shared_from_this<Session> {
    Connection conn;
    // How the connection was made: a removal on a connection of its own makes another.
    std::vector<std::pair<const char*, QByteArray>> address;
    // The tables that such a removal holds.
    HeldTables held;
    std::array<TableState, tableCount> tables;
    bool inTransaction = false;
    std::set<Table> changedInTransaction;
    // The tables the store's transaction holds locked: no other station adds to them
    // until it ends.
    std::vector<Table> lockedInTransaction;
    // The filter conditions (with their table) the server has taken once: a view of the
    // same filter need not have it checked again.
    QSet<QString> checkedFilters;
    // Whether this connection has seen to an old catalogue's migration.
    bool catalogueMigrated = false;
    std::unique_ptr<QSocketNotifier> notifier;

    TableState& state(Table t) { return tables[static_cast<int>(t)]; }
    // Runs a statement; a failure inside the store's transaction spoils it on the server,
    // so that the commit then reports it. Announcements that come with the answer are
    // handed to TableChanges from the event loop.
    StoreError run(const QString& sql, const Params& params = {}, Result* out = nullptr);
    // Counts a write of this process and announces it: at the commit inside a
    // transaction, at once otherwise.
    void noteWrite(Table t);
    // Hands the announcements the server has delivered (of other stations) to
    // TableChanges, from the event loop.
    void takeNotifications();
    // Sets up a new connection: the ordinary lock wait, listening to the announcements
    // (from the event loop, on the connection's socket).
    StoreError setUp();
    // A connection the server lost (restarted, or the network between) is made anew
    // before the next statement, outside a transaction: the statement that met the loss
    // reported it (90), since it may or may not have been done.
    void revive();
};

// --- schema (schema.cpp) -------------------------------------------------------------

// Checks the table in the database against its definition: 0, 2 (no such table), 47
// (columns differ, or not the application's), 46 (a key index is missing or differs).
// `onlyAuxiliary` tells with 46 whether only internal filter indexes are missing. The
// unique indexes named in `leftOut` (their rule broken by the records) are not asked for.
StoreError checkLayout(Connection& c, Table t, bool* onlyAuxiliary = nullptr,
                       const QStringList& leftOut = {});
// Creates the table with its indexes, in one transaction.
StoreError createTable(Connection& c, Table t);
// A table of an earlier layout of `t` (stored_layout.h) brought up to the present one in
// one transaction: its added fields get their columns with the value of the records
// stored before them. Nothing for a table of the present layout; 47 for any other.
StoreError upgradeTable(Connection& c, Table t);
// Turns a catalogue of an earlier version, which a dump and restore would lose, into one
// that survives them, in a transaction of its own under the creators' lock; nothing when
// the catalogue is current or missing.
StoreError migrateCatalogue(Connection& c);
// Drops and recreates the indexes (those of `onlyAuxiliary` or all), refreshing the
// folded key copies first; inside a transaction of its own. A unique index whose rule the
// records break is left out and named in `broken`; the full rebuild then reports 40 with
// what stands more than once, after it has built every other index.
StoreError rebuildIndexes(Connection& c, Table t, bool onlyAuxiliary,
                          std::vector<BrokenRule>& broken);
// Whether any table of the application exists.
StoreError anyTable(Connection& c, bool& any);
// Reads row `row` of a result whose columns are storage::recordColumnList() (id, ver,
// the field elements) into `rec`.
void readRecord(const Result& r, int row, Record& rec);
// Parameters for the field values and folded copies of `rec` in writtenColumns() order.
std::vector<QString> recordParams(Params& p, const Record& rec);
// The SQL type of a sort column's parameter ("::text" or "::bigint").
QString castOf(bool isText);

} // namespace lurm::pg

namespace lurm {

// The store's own state: its session, which its views share.
struct PostgresStore::Impl {
    std::shared_ptr<pg::Session> s;

    StoreError setLockWait(int ms) {
        pg::Params p;
        const QString wait = p.add(std::int64_t(std::max(1, ms)));
        return s->run(QStringLiteral("SELECT set_config('lock_timeout', ") + wait +
                          QStringLiteral(", true)"),
                      p);
    }
    void forgetTransaction() {
        s->inTransaction = false;
        s->changedInTransaction.clear();
        for (pg::TableState& t : s->tables)
            ++t.changes; // what views read ahead may be undone
    }
    StoreError filterError(StoreError e, const pg::SqlFilter& f) const {
        if (e.code == Err::Internal && !f.empty())
            return {Err::InvalidFilter, QStringLiteral("Invalid Filter: ") + e.text, 0, {}};
        return e;
    }
};

// A removal on a connection of its own beside the session's (apart_removal.cpp).
StoreError beginApartRemoval(const std::shared_ptr<pg::Session>& session,
                             std::span<const Table> tables, int waitMs, const QString& holder,
                             std::unique_ptr<ApartRemoval>& out);

// A view of a PostgresStore (cursor.cpp).
std::unique_ptr<Cursor> makePostgresCursor(std::weak_ptr<pg::Session> session, Table t, int key,
                                           Filter filter);

} // namespace lurm
