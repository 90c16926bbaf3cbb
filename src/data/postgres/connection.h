#pragma once
// The PostgreSQL back end's connection to its server: statements sent with their values
// as bound text parameters (never spliced into the SQL), results that free themselves,
// and server errors turned into the store's codes. Nothing outside src/data/postgres/
// includes this header.

#include "data/record.h"
#include "data/store_error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <libpq-fe.h>
#include <vector>

namespace lurm::pg {

// The values of one statement's parameters, all as text, in the order of $1, $2, ...
class Params {
public:
    // Adds a value and gives its placeholder, "$n".
    QString add(const QByteArray& text);
    QString add(const QString& text) { return add(text.toUtf8()); }
    QString add(std::int64_t number) { return add(QByteArray::number(qlonglong(number))); }
    QString add(const Record::Value& value);
    int size() const { return int(m_values.size()); }
    const std::vector<QByteArray>& values() const { return m_values; }

private:
    std::vector<QByteArray> m_values;
};

// One result, cleared when it goes away.
class Result {
public:
    Result() = default;
    explicit Result(PGresult* r) : m_result(r) {}
    ~Result() { PQclear(m_result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    Result& operator=(Result&& other) noexcept;

    PGresult* get() const { return m_result; }
    int rows() const { return m_result ? PQntuples(m_result) : 0; }
    QString text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    Record::Value value(int row, int column, bool isText) const;
    // Rows the statement changed (INSERT, UPDATE, DELETE).
    std::int64_t changed() const;

private:
    PGresult* m_result = nullptr;
};

// Lock waits (milliseconds) of ordinary writes and of maintenance (create, key rebuild).
inline constexpr int defaultWaitMs = 2000;
inline constexpr int maintenanceWaitMs = 10000;

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects with the given keywords and values (host, port, dbname, user): 0 or 90.
    StoreError open(const std::vector<std::pair<const char*, QByteArray>>& options);
    PGconn* get() const { return m_conn; }

    // Runs one statement with its parameters; `out` gets the result when given. A
    // statement with parameters is prepared on the server the first time its text is
    // run on this connection and reused from then on, so that the server parses it once.
    StoreError run(const QString& sql, const Params& params = {}, Result* out = nullptr);
    // Copies rows into a table: `copySql` is a COPY ... FROM STDIN statement, `rows` its
    // data in the text format, every row ending in a newline.
    StoreError copyIn(const QString& copySql, const QByteArray& rows);
    // Makes the lost connection anew (the server forgets what was prepared on it).
    void reset();
    // Whether the server's side of the connection is inside a transaction that a failed
    // statement has spoiled (only a rollback ends it).
    bool transactionFailed() const;
    int backendPid() const;
    int socket() const;

private:
    // The name of the statement prepared for `sql`, preparing it first; empty when it
    // is not to be kept (too many kept already), with `error` set when it failed.
    QByteArray preparedName(const QByteArray& sql, StoreError& error);
    PGresult* execute(const QByteArray& sql, const Params& params, StoreError& error);

    PGconn* m_conn = nullptr;
    // Statements prepared on this connection, by their text.
    QHash<QByteArray, QByteArray> m_prepared;
    int m_preparedNames = 0;
};

// The store's error for a failed statement (or a failed connection without `result`):
//   55P03, 40P01, 40001 (a lock not granted in time, a deadlock) -> 32;
//   25P02 (a statement after a failed one in the same transaction) -> 56;
//   42P01 (no such table) -> 2;
//   the connection lost or refused, rights, a read-only server, a full disk, the server
//   shutting down or failing -> 90, its message as the file-system text;
//   anything else -> 58 with the server's message.
StoreError serverError(PGconn* conn, const PGresult* result);
// SQLSTATE of a failed result, or an empty text.
QByteArray sqlState(const PGresult* result);

} // namespace lurm::pg
