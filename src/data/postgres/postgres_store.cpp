// Placeholder until the server back end lands: connecting fails with a clear error, so
// that a station pointed at a server says why it cannot use it.

#include "data/postgres/postgres_store.h"

namespace lurm {

namespace {
StoreError notBuilt() {
    return {Err::Internal, QStringLiteral("Store Error: no PostgreSQL back end in this build")};
}
} // namespace

struct PostgresStore::Impl {};

std::unique_ptr<PostgresStore> PostgresStore::connect(const DatabaseAddress&, StoreError& error) {
    error = notBuilt();
    return nullptr;
}
PostgresStore::PostgresStore(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
PostgresStore::~PostgresStore() = default;
StoreError PostgresStore::holdsTables(bool& any) {
    any = false;
    return notBuilt();
}
QString PostgresStore::displayName(Table t) const {
    return QString::fromLatin1(tableDef(t).label);
}
StoreError PostgresStore::open(Table) {
    return notBuilt();
}
StoreError PostgresStore::close(Table) {
    return notBuilt();
}
bool PostgresStore::isOpen(Table) const {
    return false;
}
StoreError PostgresStore::create(Table) {
    return notBuilt();
}
StoreError PostgresStore::rebuildKeys(Table) {
    return notBuilt();
}
StoreError PostgresStore::recover(Table, int) {
    return notBuilt();
}
StoreError PostgresStore::begin(std::span<const Table>, int) {
    return notBuilt();
}
StoreError PostgresStore::commit() {
    return notBuilt();
}
StoreError PostgresStore::rollback() {
    return notBuilt();
}
bool PostgresStore::inTransaction() const {
    return false;
}
StoreError PostgresStore::add(Record&) {
    return notBuilt();
}
StoreError PostgresStore::put(Record&) {
    return notBuilt();
}
StoreError PostgresStore::remove(Record&) {
    return notBuilt();
}
StoreError PostgresStore::watch(Record&) {
    return notBuilt();
}
StoreError PostgresStore::reget(Record&, std::int64_t) {
    return notBuilt();
}
StoreError PostgresStore::get(Record&, int) {
    return notBuilt();
}
std::int64_t PostgresStore::records(Table) {
    return 0;
}
StoreError PostgresStore::count(Table, const Filter&, std::int64_t& out) {
    out = 0;
    return notBuilt();
}
StoreError PostgresStore::removeSome(Table, const Filter&, int, std::int64_t& removed) {
    removed = 0;
    return notBuilt();
}
void PostgresStore::setQuickScan(Table, bool) {}
StoreError PostgresStore::sumBy(Table, const Filter&, int, int, std::vector<GroupSum>& out,
                                std::int64_t& records, bool) {
    out.clear();
    records = 0;
    return notBuilt();
}
std::unique_ptr<Cursor> PostgresStore::cursor(Table, int, Filter) {
    return nullptr;
}

} // namespace lurm
