#include "work_dir.h"

#include "data/postgres/postgres_store.h"
#include "data/sqlite/sqlite_store.h"
#include "postgres_server.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace lurm::test {

namespace {

void closeAll() {
    if (!Store::hasInstance())
        return;
    for (Table t : allTables)
        if (Store::instance().isOpen(t))
            std::ignore = Store::instance().close(t);
}

// The server store of the current case; it outlives the case's views and is replaced
// by the next case's.
std::unique_ptr<PostgresStore>& serverStore() {
    static std::unique_ptr<PostgresStore> store;
    return store;
}

// How a child station finds the parent's database: the server's socket directory is no
// host a URL can carry, so the parts travel one by one.
void publish(const DatabaseAddress& a) {
    qputenv("LURM_TEST_PG_HOST", a.host.toLocal8Bit());
    qputenv("LURM_TEST_PG_PORT", QByteArray::number(a.port));
    qputenv("LURM_TEST_PG_DATABASE", a.database.toLocal8Bit());
    qputenv("LURM_TEST_PG_USER", a.user.toLocal8Bit());
}

DatabaseAddress published() {
    return {qEnvironmentVariable("LURM_TEST_PG_HOST"),
            qEnvironmentVariable("LURM_TEST_PG_PORT").toInt(),
            qEnvironmentVariable("LURM_TEST_PG_DATABASE"),
            qEnvironmentVariable("LURM_TEST_PG_USER")};
}

void useServer(const DatabaseAddress& address) {
    Store::install(nullptr);
    serverStore().reset();
    StoreError error;
    serverStore() = PostgresStore::connect(address, error);
    if (!serverStore()) {
        std::fprintf(stderr, "test server: %s\n", qPrintable(describe(error)));
        std::exit(1);
    }
    Store::install(serverStore().get());
}

} // namespace

bool onServer() {
    return qEnvironmentVariable("LURM_TEST_BACK_END") == QLatin1String("postgresql");
}

void skipRunWithoutServer() {
    // A child station uses its parent's server and starts none of its own.
    if (!onServer() || !qEnvironmentVariableIsEmpty("LURM_TEST_ROLE"))
        return;
    QString why;
    if (!PostgresServer::instance(&why)) {
        std::printf("PostgreSQL run skipped: %s\n", qPrintable(why));
        std::fflush(stdout);
        std::exit(77);
    }
}

void useParentsStore(const QString& dir) {
    if (onServer())
        useServer(published());
    else
        useTablesIn(dir);
}

WorkDir::WorkDir() {
    closeAll();
    // A child station's fixture sets up a scratch directory of its own, as it does for the
    // files; it takes up its parent's database when it enters its role (useParentsStore).
    if (!onServer() || !qEnvironmentVariableIsEmpty("LURM_TEST_ROLE")) {
        useTablesIn(m_dir.path());
        return;
    }
    QString why;
    PostgresServer* server = PostgresServer::instance(&why);
    if (!server || !server->reset(&why)) {
        std::fprintf(stderr, "test server: %s\n", qPrintable(why));
        std::exit(1);
    }
    useServer(server->address());
    publish(server->address());
}

WorkDir::~WorkDir() {
    closeAll();
}

} // namespace lurm::test
