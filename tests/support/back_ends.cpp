#include "back_ends.h"

#include "data/postgres/postgres_store.h"
#include "data/sqlite/sqlite_store.h"
#include "postgres_server.h"
#include "work_dir.h"

#include <gtest/gtest.h>
#include <optional>
#include <tuple>

namespace lurm::test {

namespace {

// The SQLite files of a temporary directory.
class SqliteBackEnd final : public BackEnd {
public:
    std::string name() const override { return "Sqlite"; }
    void start() override { m_dir.emplace(); }
    void stop() override { m_dir.reset(); }

private:
    std::optional<WorkDir> m_dir;
};

// A fresh database on the test program's own PostgreSQL server; skipped when there is no
// server to run.
class PostgresBackEnd final : public BackEnd {
public:
    std::string name() const override { return "Postgres"; }
    void start() override {
        QString why;
        bool missing = false;
        PostgresServer* server = PostgresServer::instance(&why, &missing);
        if (missing)
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(server) << why.toStdString();
        ASSERT_TRUE(server->reset(&why)) << why.toStdString();
        StoreError error;
        m_store = PostgresStore::connect(server->address(), error);
        ASSERT_TRUE(m_store) << describe(error).toStdString();
        Store::install(m_store.get());
    }
    void stop() override {
        if (!m_store)
            return;
        if (m_store->inTransaction())
            std::ignore = m_store->rollback();
        for (Table t : allTables)
            if (m_store->isOpen(t))
                std::ignore = m_store->close(t);
        Store::install(&SqliteStore::instance());
        m_store.reset();
    }

private:
    std::unique_ptr<PostgresStore> m_store;
};

} // namespace

std::vector<BackEnd*> backEnds() {
    static SqliteBackEnd sqlite;
    static PostgresBackEnd postgres;
    return {&sqlite, &postgres};
}

} // namespace lurm::test
