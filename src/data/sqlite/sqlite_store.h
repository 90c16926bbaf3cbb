#pragma once
// The SQLite back end of the record store: one SQLite file per table in a directory
// (the working directory unless set), all attached to one connection per process.
// Several processes may use the same files at once; SQLite's locks keep them apart.

#include "data/store.h"

#include <QString>

namespace lurm {

class SqliteStore final : public Store {
public:
    static SqliteStore& instance();

    // Directory of the table files. Setting it closes every open table (rolling back a
    // transaction); the next use opens the files there.
    void setDirectory(const QString& dir);
    QString directory() const;
    // The file name of a table, e.g. "SYRJE.db".
    QString fileName(Table t) const;

    QString displayName(Table t) const override { return fileName(t); }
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

protected:
    StoreError addRecord(Record& rec) override;
    StoreError putRecord(Record& rec) override;
    StoreError removeRecord(Record& rec) override;
    StoreError removeRecords(Table t, const Filter& filter, int limit,
                             std::int64_t& removed) override;
    StoreError beginApartTransaction(std::span<const Table> tables, int waitMs,
                                     const QString& holder,
                                     std::unique_ptr<ApartRemoval>& out) override;

private:
    SqliteStore() = default;
};

// Makes the SQLite tables in `dir` the store of the process (tools, tests, benchmarks).
SqliteStore& useTablesIn(const QString& dir);

} // namespace lurm
