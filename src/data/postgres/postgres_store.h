#pragma once
// The PostgreSQL back end of the record store: every table of the application in one
// database of a server that several stations share. The same keys and their order (the
// folded key texts computed by the application), the same paging by key, filters as SQL
// with bound parameters only, and the same error codes as the SQLite tables:
//   - a table that does not exist yet answers 2 on open, and create() makes it;
//   - a lock another station holds gives 32 after the wait asked for (lock_timeout);
//   - a watched record another station wrote since it was read gives 89 (its version
//     column);
//   - a table whose columns differ from the definition, or that is not the application's,
//     gives 47.
// Each commit announces the tables it changed; the announcements of other stations reach
// TableChanges (table_changes.h) while the event loop runs.

#include "data/database_address.h"
#include "data/store.h"

#include <memory>

namespace lurm {

class PostgresStore final : public Store {
public:
    // Connects to the server at `address`; the password, if the server asks for one,
    // comes from the server's own means (a .pgpass file, PGPASSFILE, peer authentication).
    // Null on failure, with the error (90, the server's text) in `error`.
    static std::unique_ptr<PostgresStore> connect(const DatabaseAddress& address,
                                                  StoreError& error);
    ~PostgresStore() override;

    // Whether the database holds any table of the application.
    StoreError holdsTables(bool& any);

    QString displayName(Table t) const override;
    StoreError open(Table t) override;
    StoreError close(Table t) override;
    bool isOpen(Table t) const override;
    StoreError create(Table t) override;
    StoreError rebuildKeys(Table t) override;
    std::vector<BrokenRule> brokenRules(Table t) const override;
    StoreError recover(Table t, int seconds) override;
    using Store::begin;
    StoreError begin(std::span<const Table> tables, int waitMs) override;
    StoreError commit() override;
    StoreError rollback() override;
    bool inTransaction() const override;
    StoreError watch(Record& rec) override;
    StoreError reget(Record& rec, std::int64_t position) override;
    StoreError get(Record& rec, int key) override;
    StoreError records(Table t, std::int64_t& out) override;
    StoreError count(Table t, const Filter& filter, std::int64_t& out) override;
    void setQuickScan(Table t, bool on) override;
    StoreError sumBy(Table t, const Filter& filter, int groupField, int sumField,
                     std::vector<GroupSum>& out, std::int64_t& records, bool folded) override;
    std::unique_ptr<Cursor> cursor(Table t, int key, Filter filter) override;
    StoreError clock(std::int64_t& msSinceEpoch) override;

    struct Impl;

protected:
    StoreError addRecord(Record& rec) override;
    StoreError addRecords(std::span<Record> records) override;
    StoreError putRecord(Record& rec) override;
    StoreError removeRecord(Record& rec) override;
    StoreError removeRecords(Table t, const Filter& filter, int limit,
                             std::int64_t& removed) override;
    StoreError beginApartTransaction(std::span<const Table> tables, int waitMs,
                                     const QString& holder,
                                     std::unique_ptr<ApartRemoval>& out) override;

private:
    explicit PostgresStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace lurm
