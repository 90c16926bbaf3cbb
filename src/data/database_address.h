#pragma once
// Where the tables are kept when several stations share one PostgreSQL server:
// "postgresql://user@host:port/database". The address never holds a password: the server's
// own means supply it (a .pgpass file in the user's home, PGPASSFILE, or peer
// authentication on the server's machine), so that no password is ever stored in clear.

#include <QString>
#include <optional>

namespace lurm {

struct DatabaseAddress {
    QString host; // a name, an address, or a directory holding the server's socket
    int port = 5432;
    QString database;
    QString user; // empty: the user the station runs as

    // "postgresql://user@host:port/database" (postgres:// too); host and database are
    // required, the port (5432 when left out) is 1..65535, and no parameters ("?...")
    // follow. Nothing for anything else, and for an address that holds a password, with
    // `error` set to why, as the user is told it (in Russian, to follow a colon).
    static std::optional<DatabaseAddress> parse(const QString& text, QString* error = nullptr);
    // The address as parse() reads it back (names with blanks or '@' encoded).
    QString text() const;

    bool operator==(const DatabaseAddress&) const = default;
};

// The environment variable that names the server, before the settings file.
inline constexpr const char* databaseVariable = "LURM_DATABASE";

} // namespace lurm
