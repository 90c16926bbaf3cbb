// A removal on a connection of its own beside the store's one connection of the process:
// the same main file and table files, attached only for the removal, so that its long
// transaction neither blocks the store's attaching of other tables nor takes in what the
// other windows write, and a rollback undoes the removal alone.

#include "data/sqlite/internal.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

namespace lurm {

using namespace storage;

namespace {

// Page cache per attached file (KiB): the removal keeps its changed pages in memory up to
// this much, and only past it writes them into the files before the commit, which locks
// out every reader of those files (the other windows too) until it ends.
constexpr int apartCacheKiB = 262144;

class SqliteApartRemoval final : public ApartRemoval {
public:
    explicit SqliteApartRemoval(SqliteTables::Impl& store) : m_store(store) {}
    ~SqliteApartRemoval() override {
        if (m_active)
            std::ignore = rollback();
        if (m_db)
            sqlite3_close(m_db);
    }

    // Connects, attaches `tables` and takes their write locks in a fixed order: 0 or the
    // error (and then nothing is held).
    StoreError begin(std::vector<Table> tables, int waitMs, const QString& holder) {
        std::ranges::sort(tables);
        tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
        m_tables = tables;
        if (StoreError e = connect())
            return e;
        for (Table t : m_tables)
            if (StoreError e = attach(t))
                return e;
        if (StoreError e = lock(waitMs))
            return e;
        m_active = true;
        m_store.held.hold(m_tables, holder);
        return {};
    }

    StoreError removeSome(Table t, const Filter& filter, int limit,
                          std::int64_t& removed) override {
        removed = 0;
        if (!m_active || std::ranges::find(m_tables, t) == m_tables.end())
            return transactionError(QStringLiteral("the table is not held"));
        if (const int rc = removeSlice(m_db, t, writeSql(filter, t), limit, removed);
            rc != SQLITE_OK)
            return sqliteError(m_db, rc);
        return {};
    }

    StoreError commit() override {
        if (!m_active)
            return notActive();
        const int rc = exec(m_db, QStringLiteral("COMMIT"));
        if (rc != SQLITE_OK) {
            const StoreError failed = sqliteError(m_db, rc);
            std::ignore = rollback();
            return failed;
        }
        end();
        // What the store's views read ahead of these tables may be gone now.
        for (Table t : m_tables)
            ++m_store.state(t).changes;
        return {};
    }

    StoreError rollback() override {
        if (!m_active)
            return notActive();
        const int rc =
            sqlite3_get_autocommit(m_db) ? SQLITE_OK : exec(m_db, QStringLiteral("ROLLBACK"));
        end();
        return sqliteError(m_db, rc);
    }

private:
    static StoreError notActive() {
        return transactionError(QStringLiteral("no transaction is active"));
    }

    StoreError connect() {
        const QByteArray path = virtualPath(QLatin1String(mainFileName)).toUtf8();
        const int rc = sqlite3_open_v2(path.constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, directoryVfs());
        if (rc != SQLITE_OK)
            return sqliteError(m_db, rc);
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, openWaitMs);
        exec(m_db, QStringLiteral("PRAGMA synchronous=FULL"));
        return {};
    }

    StoreError attach(Table t) {
        Statement attach;
        int rc = attach.prepare(m_db, QStringLiteral("ATTACH ? AS \"%1\"").arg(schemaName(t)));
        if (rc == SQLITE_OK) {
            attach.bind(1, uriOf(virtualPath(SqliteTables::instance().fileName(t)), "rw"));
            rc = attach.step();
        }
        if (rc != SQLITE_DONE)
            return sqliteError(m_db, rc);
        rc = exec(m_db, QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE; PRAGMA "
                                       "\"%1\".synchronous=FULL; PRAGMA \"%1\".cache_size=%2")
                            .arg(schemaName(t))
                            .arg(-apartCacheKiB));
        return sqliteError(m_db, rc);
    }

    // The write locks of the tables, within `waitMs` in all, as the store's begin() takes them.
    StoreError lock(int waitMs) {
        int rc = exec(m_db, QStringLiteral("BEGIN"));
        if (rc != SQLITE_OK)
            return sqliteError(m_db, rc);
        QElapsedTimer clock;
        clock.start();
        for (Table t : m_tables) {
            sqlite3_busy_timeout(m_db, int(std::max<qint64>(0, waitMs - clock.elapsed())));
            rc = exec(m_db, QStringLiteral("DELETE FROM %1 WHERE 0").arg(qualifiedName(t)));
            if (rc != SQLITE_OK) {
                const StoreError e = sqliteError(m_db, rc);
                exec(m_db, QStringLiteral("ROLLBACK"));
                return e;
            }
        }
        sqlite3_busy_timeout(m_db, defaultWaitMs);
        return {};
    }

    void end() {
        m_active = false;
        m_store.held.release();
    }

    SqliteTables::Impl& m_store;
    sqlite3* m_db = nullptr;
    std::vector<Table> m_tables;
    bool m_active = false;
};

} // namespace

StoreError SqliteTables::beginApart(std::span<const Table> tables, int waitMs,
                                    const QString& holder, std::unique_ptr<ApartRemoval>& out) {
    out.reset();
    for (Table t : tables)
        if (!isOpen(t))
            return notOpenError(t);
    if (d->held.any())
        return transactionError(QStringLiteral("a removal is already running"));
    auto removal = std::make_unique<SqliteApartRemoval>(*d);
    if (StoreError e = removal->begin({tables.begin(), tables.end()}, waitMs, holder))
        return e;
    out = std::move(removal);
    return {};
}

} // namespace lurm
