// The store the process uses, and views over its cursors.

#include "data/store.h"

#include "users/rights.h"

#include <QDateTime>
#include <QtGlobal>
#include <cassert>

namespace lurm {

namespace {
Store* installed = nullptr;
} // namespace

Store& Store::instance() {
    // Which tables a program works on is its own decision, made once at its start: a
    // store used before that would write where nobody asked it to.
    assert(installed && "no store is installed: Store::install() comes first");
    // An assert disappears from builds that define NDEBUG, so this test repeats it there and ends
    // the process before a null pointer is dereferenced.
    if (!installed) {
        qFatal("Store::instance(): no store is installed; every program installs its back "
               "end (Store::install) before it uses the store");
    }
    return *installed;
}

StoreError Store::clock(std::int64_t& msSinceEpoch) {
    msSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    return {};
}

StoreError refuseEdit(const Record& rec) {
    if (rec.table() != Table::Istorija)
        return {};
    return storeError(Err::AccessDenied,
                      QStringLiteral("Access Denied: the history of the orders is never changed"));
}

bool Store::hasInstance() {
    return installed != nullptr;
}

void Store::install(Store* backEnd) {
    installed = backEnd;
}

StoreError Store::add(Record& rec) {
    if (StoreError refused = rights::writeRefusal(rec.table(), rights::Write::Insert))
        return refused;
    return addRecord(rec);
}

StoreError Store::put(Record& rec) {
    if (StoreError refused = rights::writeRefusal(rec.table(), rights::Write::Change))
        return refused;
    // Asked after the rights, so a user who may not change the table gets the rights refusal even
    // for the history; this one stops users who do hold the right.
    if (StoreError refused = refuseEdit(rec))
        return refused;
    return putRecord(rec);
}

StoreError Store::remove(Record& rec) {
    if (StoreError refused = rights::writeRefusal(rec.table(), rights::Write::Delete))
        return refused;
    if (StoreError refused = refuseEdit(rec))
        return refused;
    return removeRecord(rec);
}

StoreError Store::removeSome(Table t, const Filter& filter, int limit, std::int64_t& removed) {
    // Set before the rights are asked, so a refused caller reads 0 and not whatever the variable
    // held.
    removed = 0;
    if (StoreError refused = rights::writeRefusal(t, rights::Write::Delete))
        return refused;
    return removeRecords(t, filter, limit, removed);
}

StoreError Store::beginApart(std::span<const Table> tables, int waitMs, const QString& holder,
                             std::unique_ptr<ApartRemoval>& out) {
    // Every table is asked before the back end is called, so a refusal on the last one still
    // leaves no transaction begun.
    for (Table t : tables)
        if (StoreError refused = rights::writeRefusal(t, rights::Write::RemoveOld))
            return refused;
    return beginApartTransaction(tables, waitMs, holder, out);
}

namespace {

// The wait for other processes' locks of a bulk write that makes its own transaction, as
// an ordinary write waits.
constexpr int bulkWaitMs = 2000;

// Stops at the first failure and leaves the records before it added; undoing them is up to whoever
// holds the transaction.
StoreError addEach(Store& store, std::span<Record> records) {
    for (Record& r : records)
        if (StoreError e = store.add(r); e.failed())
            return e;
    return {};
}

} // namespace

StoreError Store::addMany(std::span<Record> records) {
    if (records.empty())
        return {};
    // Only the first record's table is asked about; addRecords() below refuses a batch that mixes
    // tables before it writes anything.
    if (StoreError refused = rights::writeRefusal(records.front().table(), rights::Write::Insert))
        return refused;
    return addRecords(records);
}

StoreError Store::addRecords(std::span<Record> records) {
    if (records.empty())
        return {};
    const Table t = records.front().table();
    for (const Record& r : records)
        if (r.table() != t)
            return {Err::Internal, QStringLiteral("Store Error: records of several tables"), 0, {}};
    // A caller's open transaction is joined, since begin() would answer 56 here; on failure
    // nothing is rolled back and the records already added keep their identities.
    if (inTransaction())
        return addEach(*this, records);
    if (StoreError e = begin({t}, bulkWaitMs); e.failed())
        return e;
    StoreError e = addEach(*this, records);
    if (e.failed())
        std::ignore = rollback(); // the first error is the one reported
    else
        e = commit();
    // Reached after a failed add or a failed commit. The records added before the failure already
    // carry identities of rows that were rolled back, so all are reset. A failed begin() returns
    // earlier and leaves them untouched.
    if (e.failed())
        for (Record& r : records)
            r.setIdentity(0, 0); // none of them was stored
    return e;
}

namespace {
// Turns a key number outside the table's definition into -1, the stored order: with three keys, 0
// to 2 pass and 3 becomes -1.
int knownKey(Table t, int key) {
    return key < 0 || key >= int(tableDef(t).keys.size()) ? -1 : key;
}
} // namespace

// The cursor is asked for with m_key, not the raw argument, so m_key has to stay declared before
// m_cursor in the class. A store must already be installed.
View::View(Table t, int key, Filter filter)
    : m_table(t), m_key(knownKey(t, key)),
      m_cursor(Store::instance().cursor(t, m_key, std::move(filter))) {}

View::~View() = default;

} // namespace lurm
