#include "data/migration.h"

#include "data/stored_layout.h"

#include <tuple>
#include <vector>

namespace lurm {

namespace {

// How long the copy waits for another station's lock on the new tables: long enough for
// another copy of a big bakery to end, after which this one is refused.
constexpr int copyWaitMs = 120000;

StoreError failure(const QString& text) {
    return {Err::Transaction, text};
}

// An error of reading the directory's file `name`, told with the file's name.
StoreError inFile(StoreError e, const QString& name) {
    e.text = name + QStringLiteral(": ") + e.text;
    if (!e.fsText.isEmpty())
        e.fsText = name + QStringLiteral(": ") + e.fsText;
    return e;
}

// Opens `t` in `from`: false (with no error) when the directory does not hold it.
StoreError openSource(Store& from, Table t, bool& present) {
    present = false;
    StoreError e = from.open(t);
    if (e.code == Err::FileNotFound)
        return {};
    if (e.failed() && e.code != Err::AlreadyOpen)
        return e;
    present = true;
    return {};
}

StoreError copyRecords(Store& from, Store& to, Table t, std::int64_t& copied) {
    copied = 0;
    std::unique_ptr<Cursor> records = from.cursor(t, -1, {});
    // Written a batch at a time through the store's bulk path: on a server, a few
    // statements for thousands of records rather than one for each.
    constexpr std::size_t batchRecords = 10000;
    std::vector<Record> batch;
    const auto flush = [&]() -> StoreError {
        StoreError added = to.addMany(batch);
        if (!added.failed())
            copied += std::int64_t(batch.size());
        batch.clear();
        return added;
    };
    StoreError e = records->set();
    while (!e.failed()) {
        batch.emplace_back(t);
        if ((e = records->next(batch.back())).failed()) {
            batch.pop_back();
            break;
        }
        batch.back().setIdentity(0, 0); // a new record of the new table
        if (batch.size() == batchRecords)
            if (StoreError added = flush(); added.failed())
                return added;
    }
    if (e.code != Err::NoRecord)
        return inFile(e, from.displayName(t));
    return flush();
}

StoreError createAll(Store& to) {
    for (Table t : allTables) {
        if (StoreError e = to.create(t); e.failed())
            return e;
        if (StoreError e = to.open(t); e.failed())
            return e;
    }
    return {};
}

void closeAll(Store& store) {
    for (Table t : allTables)
        if (store.isOpen(t))
            std::ignore = store.close(t); // a table open outside a transaction closes
}

StoreError copyAll(Store& from, Store& to, MigrationReport& report) {
    for (Table t : allTables) {
        bool present = false;
        if (StoreError e = openSource(from, t, present); e.failed())
            return inFile(e, from.displayName(t));
        if (!present) {
            report.missing << from.displayName(t);
            continue;
        }
        std::int64_t& copied = report.copied[std::size_t(t)];
        if (StoreError e = copyRecords(from, to, t, copied); e.failed())
            return e;
        std::int64_t inDirectory = 0;
        if (StoreError e = from.records(t, inDirectory); e.failed())
            return inFile(e, from.displayName(t));
        std::int64_t stored = 0;
        if (StoreError e = to.records(t, stored); e.failed())
            return e;
        std::ignore = from.close(t); // one table of the directory at a time, as above
        if (inDirectory != copied || stored != copied)
            return failure(QStringLiteral("%1: %2 records read, %3 stored, %4 in the directory")
                               .arg(from.displayName(t))
                               .arg(copied)
                               .arg(stored)
                               .arg(inDirectory));
    }
    return {};
}

// A table of the directory whose records break a unique key (written before its rule)
// is refused before anything is touched, with what stands twice: the server would hold
// it without its key, for every station. The bakery removes the surplus in the
// application, whose tables open without the key meanwhile, and moves afterwards.
StoreError refuseBrokenRules(Store& from) {
    for (Table t : allTables) {
        bool present = false;
        if (StoreError e = openSource(from, t, present); e.failed())
            return inFile(e, from.displayName(t));
        const std::vector<BrokenRule> broken =
            present ? from.brokenRules(t) : std::vector<BrokenRule>{};
        // One table at a time: the directory may hold more tables than SQLite attaches.
        if (present)
            std::ignore = from.close(t);
        if (!broken.empty())
            return {Err::DuplicateKey,
                    QStringLiteral("%1: %2; remove the surplus records in the application first")
                        .arg(from.displayName(t), storage::duplicatesMessage(t, broken))};
    }
    return {};
}

// A database that holds records of the bakery already is refused: the copy would mix two
// bakeries, or the same one twice. Tables without records (a copy that failed and was
// rolled back leaves its tables empty) may be filled. Asked again once the copy's
// transaction holds the tables: another copy may have filled them while this one waited.
StoreError refuseRecords(Store& to) {
    for (Table t : allTables) {
        std::int64_t n = 0;
        if (StoreError e = to.records(t, n); e.failed())
            return e;
        if (n > 0)
            return failure(QStringLiteral("the database already holds the bakery's records "
                                          "(%1: %2 records)")
                               .arg(to.displayName(t))
                               .arg(n));
    }
    return {};
}

} // namespace

StoreError migrateTables(Store& from, Store& to, MigrationReport& report) {
    report = MigrationReport{};
    StoreError e = refuseBrokenRules(from);
    if (!e.failed())
        e = createAll(to);
    if (!e.failed())
        e = refuseRecords(to);
    if (!e.failed())
        e = to.begin(std::span<const Table>(allTables.begin(), allTables.size()), copyWaitMs);
    if (!e.failed()) {
        e = refuseRecords(to);
        e = e.failed() ? e : copyAll(from, to, report);
        e = e.failed() ? e : to.commit();
        if (e.failed() && to.inTransaction())
            std::ignore = to.rollback(); // the copy's own error is the one to tell
    }
    closeAll(from);
    closeAll(to);
    return e;
}

} // namespace lurm
