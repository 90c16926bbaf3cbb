// A removal on a connection of its own beside the station's: the server keeps its long
// transaction apart from the station's own, so that the other windows read what is
// committed and their writes never join it, and a rollback undoes the removal alone.

#include "data/postgres/internal.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace lurm {

using namespace pg;

namespace {

class PostgresApartRemoval final : public ApartRemoval {
public:
    explicit PostgresApartRemoval(std::shared_ptr<Session> session)
        : m_session(std::move(session)) {}
    ~PostgresApartRemoval() override {
        if (m_active)
            std::ignore = rollback();
    }

    // Connects and locks `tables` as the station's begin() does: no error or the error
    // (and then nothing is held).
    StoreError begin(std::vector<Table> tables, int waitMs, const QString& holder) {
        std::ranges::sort(tables);
        tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
        m_tables = tables;
        if (StoreError e = m_conn.open(m_session->address))
            return e;
        QStringList names;
        for (Table t : m_tables)
            names << storage::tableName(t);
        Params wait;
        const QString ms = wait.add(std::int64_t(std::max(1, waitMs)));
        StoreError e = m_conn.run(QStringLiteral("BEGIN"));
        if (!e)
            e = m_conn.run(QStringLiteral("SELECT set_config('lock_timeout', ") + ms +
                               QStringLiteral(", true)"),
                           wait);
        if (!e)
            e = m_conn.run(QStringLiteral("LOCK TABLE ") + names.join(QStringLiteral(", ")) +
                           QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
        if (e) {
            std::ignore = m_conn.run(QStringLiteral("ROLLBACK"));
            return e;
        }
        m_active = true;
        m_session->held.hold(m_tables, holder);
        return {};
    }

    StoreError removeSome(Table t, const Filter& filter, int limit,
                          std::int64_t& removed) override {
        removed = 0;
        if (!m_active || std::ranges::find(m_tables, t) == m_tables.end())
            return storage::transactionError(QStringLiteral("the table is not held"));
        const SqlFilter f = writeSql(filter, t);
        Params p = f.values();
        Result r;
        if (StoreError e = m_conn.run(removeSliceSql(t, f, limit, p), p, &r))
            return e;
        removed = r.changed();
        if (removed > 0)
            m_changed.insert(t);
        return {};
    }

    StoreError commit() override {
        if (!m_active)
            return storage::transactionError(QStringLiteral("no transaction is active"));
        StoreError e = announce();
        Result r;
        if (!e)
            e = m_conn.run(QStringLiteral("COMMIT"), {}, &r);
        if (!e && QByteArray(PQcmdStatus(r.get())) != "COMMIT")
            e = storage::transactionError(QStringLiteral("the server rolled the transaction back"));
        if (e) {
            std::ignore = rollback();
            return e;
        }
        end();
        // What the station's views read ahead of these tables may be gone now.
        for (Table t : m_tables)
            ++m_session->state(t).changes;
        return {};
    }

    StoreError rollback() override {
        if (!m_active)
            return storage::transactionError(QStringLiteral("no transaction is active"));
        StoreError e;
        if (m_conn.get() && PQtransactionStatus(m_conn.get()) != PQTRANS_IDLE)
            e = m_conn.run(QStringLiteral("ROLLBACK"));
        end();
        return e;
    }

private:
    // The tables the removal changed, announced with its commit as every commit is: the
    // station's own connection hears it too, from another server process, and its lists
    // read again.
    StoreError announce() {
        Params p;
        const QString sql = announcementSql(m_changed, p);
        return sql.isEmpty() ? StoreError{} : m_conn.run(sql, p);
    }

    void end() {
        m_active = false;
        m_changed.clear();
        m_session->held.release();
    }

    std::shared_ptr<Session> m_session;
    Connection m_conn;
    std::vector<Table> m_tables;
    std::set<Table> m_changed;
    bool m_active = false;
};

} // namespace

StoreError beginApartRemoval(const std::shared_ptr<Session>& session, std::span<const Table> tables,
                             int waitMs, const QString& holder,
                             std::unique_ptr<ApartRemoval>& out) {
    if (session->held.any())
        return storage::transactionError(QStringLiteral("a removal is already running"));
    auto removal = std::make_unique<PostgresApartRemoval>(session);
    if (StoreError e = removal->begin({tables.begin(), tables.end()}, waitMs, holder))
        return e;
    out = std::move(removal);
    return {};
}

} // namespace lurm
