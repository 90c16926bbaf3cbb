#include "failing_store.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>
#include <vector>

namespace lurm::test {

StoreError refusedWrite() {
    return {Err::Internal, QStringLiteral("Store Error: refused"), 0, {}};
}

std::ostream& operator<<(std::ostream& out, const Fault& fault) {
    static const char* const names[] = {"begin", "add", "put", "remove", "removeSome", "commit"};
    return out << "call " << fault.nth << " of " << names[int(fault.call)] << " on "
               << tableDef(fault.table).label;
}

namespace {

// Counts the calls the fault watches; shared by the store and the removals it began,
// which may outlive it.
class Trigger {
public:
    explicit Trigger(Fault fault) : m_fault(std::move(fault)) {}

    bool fired() const { return m_fired; }
    const StoreError& error() const { return m_fault.error; }

    // Whether this call, on these tables, is the one that fails.
    bool failsNow(StoreCall call, std::span<const Table> tables) {
        if (call != m_fault.call ||
            std::find(tables.begin(), tables.end(), m_fault.table) == tables.end())
            return false;
        if (++m_seen != m_fault.nth)
            return false;
        m_fired = true;
        return true;
    }
    bool failsNow(StoreCall call, Table t) { return failsNow(call, std::span<const Table>(&t, 1)); }

private:
    Fault m_fault;
    int m_seen = 0;
    bool m_fired = false;
};

class FailingRemoval final : public ApartRemoval {
public:
    FailingRemoval(std::unique_ptr<ApartRemoval> inner, std::span<const Table> tables,
                   std::shared_ptr<Trigger> trigger)
        : m_inner(std::move(inner)), m_tables(tables.begin(), tables.end()),
          m_trigger(std::move(trigger)) {}

    StoreError removeSome(Table t, const Filter& filter, int limit,
                          std::int64_t& removed) override {
        if (m_trigger->failsNow(StoreCall::RemoveSome, t)) {
            removed = 0;
            return m_trigger->error();
        }
        return m_inner->removeSome(t, filter, limit, removed);
    }
    StoreError commit() override {
        if (!m_trigger->failsNow(StoreCall::Commit, m_tables))
            return m_inner->commit();
        std::ignore = m_inner->rollback();
        return m_trigger->error();
    }
    StoreError rollback() override { return m_inner->rollback(); }

private:
    std::unique_ptr<ApartRemoval> m_inner;
    std::vector<Table> m_tables;
    std::shared_ptr<Trigger> m_trigger;
};

} // namespace

class StoreFault::FailingStore final : public Store {
public:
    FailingStore(Store& inner, Fault fault)
        : m_inner(inner), m_trigger(std::make_shared<Trigger>(std::move(fault))) {}

    bool fired() const { return m_trigger->fired(); }

    QString displayName(Table t) const override { return m_inner.displayName(t); }
    StoreError open(Table t) override { return m_inner.open(t); }
    StoreError close(Table t) override { return m_inner.close(t); }
    bool isOpen(Table t) const override { return m_inner.isOpen(t); }
    StoreError create(Table t) override { return m_inner.create(t); }
    StoreError rebuildKeys(Table t) override { return m_inner.rebuildKeys(t); }
    StoreError recover(Table t, int seconds) override { return m_inner.recover(t, seconds); }

    using Store::begin;
    StoreError begin(std::span<const Table> tables, int waitMs) override {
        if (m_trigger->failsNow(StoreCall::Begin, tables))
            return m_trigger->error();
        StoreError e = m_inner.begin(tables, waitMs);
        if (!e.failed())
            m_transaction.assign(tables.begin(), tables.end());
        return e;
    }
    StoreError commit() override {
        const std::vector<Table> tables = std::exchange(m_transaction, {});
        if (!m_inner.inTransaction() || !m_trigger->failsNow(StoreCall::Commit, tables))
            return m_inner.commit();
        std::ignore = m_inner.rollback();
        return m_trigger->error();
    }
    StoreError rollback() override {
        m_transaction.clear();
        return m_inner.rollback();
    }
    bool inTransaction() const override { return m_inner.inTransaction(); }
    StoreError beginApartTransaction(std::span<const Table> tables, int waitMs,
                                     const QString& holder,
                                     std::unique_ptr<ApartRemoval>& out) override {
        if (m_trigger->failsNow(StoreCall::Begin, tables))
            return m_trigger->error();
        std::unique_ptr<ApartRemoval> removal;
        StoreError e = m_inner.beginApart(tables, waitMs, holder, removal);
        if (removal)
            out = std::make_unique<FailingRemoval>(std::move(removal), tables, m_trigger);
        return e;
    }

    StoreError addRecord(Record& rec) override {
        return failsNow(StoreCall::Add, rec) ? m_trigger->error() : m_inner.add(rec);
    }
    StoreError putRecord(Record& rec) override {
        return failsNow(StoreCall::Put, rec) ? m_trigger->error() : m_inner.put(rec);
    }
    StoreError removeRecord(Record& rec) override {
        return failsNow(StoreCall::Remove, rec) ? m_trigger->error() : m_inner.remove(rec);
    }
    StoreError watch(Record& rec) override { return m_inner.watch(rec); }

    StoreError reget(Record& rec, std::int64_t position) override {
        return m_inner.reget(rec, position);
    }
    StoreError get(Record& rec, int key) override { return m_inner.get(rec, key); }
    StoreError records(Table t, std::int64_t& out) override { return m_inner.records(t, out); }
    StoreError count(Table t, const Filter& filter, std::int64_t& out) override {
        return m_inner.count(t, filter, out);
    }
    StoreError removeRecords(Table t, const Filter& filter, int limit,
                             std::int64_t& removed) override {
        if (!m_trigger->failsNow(StoreCall::RemoveSome, t))
            return m_inner.removeSome(t, filter, limit, removed);
        removed = 0;
        return m_trigger->error();
    }
    void setQuickScan(Table t, bool on) override { m_inner.setQuickScan(t, on); }
    StoreError sumBy(Table t, const Filter& filter, int groupField, int sumField,
                     std::vector<GroupSum>& out, std::int64_t& records, bool folded) override {
        return m_inner.sumBy(t, filter, groupField, sumField, out, records, folded);
    }
    StoreError clock(std::int64_t& msSinceEpoch) override { return m_inner.clock(msSinceEpoch); }
    std::unique_ptr<Cursor> cursor(Table t, int key, Filter filter) override {
        return m_inner.cursor(t, key, std::move(filter));
    }

private:
    bool failsNow(StoreCall call, const Record& rec) {
        return m_trigger->failsNow(call, rec.table());
    }

    Store& m_inner;
    std::shared_ptr<Trigger> m_trigger;
    std::vector<Table> m_transaction; // the tables of the transaction begun through this store
};

StoreFault::StoreFault(Fault fault)
    : m_inner(Store::instance()),
      m_store(std::make_unique<FailingStore>(m_inner, std::move(fault))) {
    Store::install(m_store.get());
}

StoreFault::~StoreFault() {
    EXPECT_EQ(&Store::instance(), m_store.get()) << "another store was installed over the fault";
    Store::install(&m_inner);
    EXPECT_TRUE(m_store->fired()) << "the fault never came: no such call was made";
}

bool StoreFault::fired() const {
    return m_store->fired();
}

} // namespace lurm::test
