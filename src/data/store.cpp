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
    if (StoreError refused = refuseEdit(rec))
        return refused;
    if (StoreError refused = rights::writeRefusal(rec.table(), rights::Write::Change))
        return refused;
    return putRecord(rec);
}

StoreError Store::remove(Record& rec) {
    if (StoreError refused = refuseEdit(rec))
        return refused;
    if (StoreError refused = rights::writeRefusal(rec.table(), rights::Write::Delete))
        return refused;
    return removeRecord(rec);
}

StoreError Store::removeSome(Table t, const Filter& filter, int limit, std::int64_t& removed) {
    removed = 0;
    if (StoreError refused = rights::writeRefusal(t, rights::Write::Delete))
        return refused;
    return removeRecords(t, filter, limit, removed);
}

StoreError Store::beginApart(std::span<const Table> tables, int waitMs, const QString& holder,
                             std::unique_ptr<ApartRemoval>& out) {
    for (Table t : tables)
        if (StoreError refused = rights::writeRefusal(t, rights::Write::RemoveOld))
            return refused;
    return beginApartTransaction(tables, waitMs, holder, out);
}

namespace {
int knownKey(Table t, int key) {
    return key < 0 || key >= int(tableDef(t).keys.size()) ? -1 : key;
}
} // namespace

View::View(Table t, int key, Filter filter)
    : m_table(t), m_key(knownKey(t, key)),
      m_cursor(Store::instance().cursor(t, m_key, std::move(filter))) {}

View::~View() = default;

} // namespace lurm
