// The SQLite back end behind the store interface: SqliteTables and SqliteView do the
// work; here the filters are written as SQL and each operation's error is passed on.

#include "data/sqlite/sqlite_store.h"

#include "data/sqlite/internal.h"

namespace lurm {

namespace {

// The filter's SQL is written once, when the cursor gets it.
class SqliteCursor final : public Cursor {
public:
    SqliteCursor(Table t, int key, const Filter& filter)
        : m_table(t), m_view(t, key, storage::writeSql(filter, t)) {}

    StoreError set() override { return m_view.set(); }
    StoreError setToEnd() override { return m_view.setToEnd(); }
    StoreError setAt(const Record& keyValues) override { return m_view.setAt(keyValues); }
    StoreError resetTo(std::int64_t position) override { return m_view.resetTo(position); }
    StoreError resetAt(const Record& rec) override { return m_view.resetAt(rec); }
    StoreError next(Record& into) override { return m_view.next(into); }
    StoreError previous(Record& into) override { return m_view.previous(into); }
    std::int64_t position() const override { return m_view.position(); }
    void setFilter(Filter filter) override { m_view.setFilter(storage::writeSql(filter, m_table)); }

    const SqliteView& view() const { return m_view; }

private:
    Table m_table;
    SqliteView m_view;
};

SqliteTables& tables() {
    return SqliteTables::instance();
}

} // namespace

SqliteStore& SqliteStore::instance() {
    static SqliteStore store;
    return store;
}

SqliteStore& useTablesIn(const QString& dir) {
    SqliteStore& store = SqliteStore::instance();
    store.setDirectory(dir);
    Store::install(&store);
    return store;
}

void SqliteStore::setDirectory(const QString& dir) {
    tables().setDirectory(dir);
}
QString SqliteStore::directory() const {
    return tables().directory();
}
QString SqliteStore::fileName(Table t) const {
    return tables().fileName(t);
}

StoreError SqliteStore::open(Table t) {
    return tables().open(t);
}
StoreError SqliteStore::close(Table t) {
    return tables().close(t);
}
bool SqliteStore::isOpen(Table t) const {
    return tables().isOpen(t);
}
StoreError SqliteStore::create(Table t) {
    return tables().create(t);
}
StoreError SqliteStore::rebuildKeys(Table t) {
    return tables().rebuildKeys(t);
}
std::vector<BrokenRule> SqliteStore::brokenRules(Table t) const {
    return tables().brokenRules(t);
}
StoreError SqliteStore::recover(Table t, int seconds) {
    return tables().recover(t, seconds);
}

StoreError SqliteStore::begin(std::span<const Table> list, int waitMs) {
    return tables().begin(list, waitMs);
}
StoreError SqliteStore::commit() {
    return tables().commit();
}
StoreError SqliteStore::rollback() {
    return tables().rollback();
}
bool SqliteStore::inTransaction() const {
    return tables().inTransaction();
}

StoreError SqliteStore::addRecord(Record& rec) {
    return tables().add(rec);
}
StoreError SqliteStore::putRecord(Record& rec) {
    return tables().put(rec);
}
StoreError SqliteStore::removeRecord(Record& rec) {
    return tables().remove(rec);
}
StoreError SqliteStore::watch(Record& rec) {
    return tables().watch(rec);
}
StoreError SqliteStore::reget(Record& rec, std::int64_t position) {
    return tables().reget(rec, position);
}
StoreError SqliteStore::get(Record& rec, int key) {
    return tables().get(rec, key);
}
StoreError SqliteStore::records(Table t, std::int64_t& out) {
    return tables().records(t, out);
}

StoreError SqliteStore::count(Table t, const Filter& filter, std::int64_t& out) {
    return tables().count(t, storage::writeSql(filter, t), out);
}
StoreError SqliteStore::removeRecords(Table t, const Filter& filter, int limit,
                                      std::int64_t& removed) {
    return tables().removeSome(t, storage::writeSql(filter, t), limit, removed);
}
StoreError SqliteStore::beginApartTransaction(std::span<const Table> list, int waitMs,
                                              const QString& holder,
                                              std::unique_ptr<ApartRemoval>& out) {
    return tables().beginApart(list, waitMs, holder, out);
}
void SqliteStore::setQuickScan(Table t, bool on) {
    tables().setQuickScan(t, on);
}
StoreError SqliteStore::sumBy(Table t, const Filter& filter, int groupField, int sumField,
                              std::vector<GroupSum>& out, std::int64_t& records, bool folded) {
    return tables().sumBy(t, storage::writeSql(filter, t), groupField, sumField, out, records,
                          folded);
}

std::unique_ptr<Cursor> SqliteStore::cursor(Table t, int key, Filter filter) {
    return std::make_unique<SqliteCursor>(t, key, filter);
}

namespace diagnostics {
const SqliteView* sqliteView(const View& v) {
    const auto* c = dynamic_cast<const SqliteCursor*>(&v.cursor());
    return c ? &c->view() : nullptr;
}
} // namespace diagnostics

} // namespace lurm
