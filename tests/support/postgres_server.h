#pragma once
// A PostgreSQL server of the test program's own: started on first use in a temporary
// directory (initdb, pg_ctl), listening only on a unix socket there, without fsync (unless asked),
// and stopped when the program ends. When the program runs as root the server runs as an
// unprivileged user (it refuses to run as root). The tests connect as a role of their
// own, to a database that reset() empties for each case.

#include "data/database_address.h"

#include <QString>
#include <memory>

namespace lurm::test {

class PostgresServer {
public:
    // The running server, started now if need be; null when the server programs are
    // missing (`missing` set) or the server cannot start, with `why` saying what failed.
    static PostgresServer* instance(QString* why, bool* missing = nullptr);
    // Called before the first instance(): the server then writes as a bakery's server
    // does, every commit synced to the disk (fsync, full page writes, synchronous commit)
    // with the default shared buffers, so that benchmarks measure what a station waits for.
    static void startDurable();
    ~PostgresServer();

    // The test database on this server, as the stations connect to it.
    DatabaseAddress address() const;
    // The same for the server whose socket lies in `socketDirectory` (address().host): for
    // a child process, which connects to its parent's server.
    static DatabaseAddress addressIn(const QString& socketDirectory);
    // Empties the test database: no table of any kind is left in it.
    bool reset(QString* error = nullptr);
    // Runs SQL in the test database as the tests' role (to set up foreign or damaged
    // tables): true when it succeeded, else `error` gets the server's message.
    bool run(const QString& sql, QString* error = nullptr) const;

    struct Impl;

private:
    explicit PostgresServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace lurm::test
