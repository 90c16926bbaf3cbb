// The connection to the server: text parameters only, results as RAII, error mapping.

#include "data/postgres/connection.h"

#include <cerrno>
#include <cstdlib>

namespace lurm::pg {

QString Params::add(const QByteArray& text) {
    m_values.push_back(text);
    return QStringLiteral("$") + QString::number(m_values.size());
}

QString Params::add(const Record::Value& value) {
    if (const QString* s = std::get_if<QString>(&value))
        return add(*s);
    return add(std::get<std::int64_t>(value));
}

Result& Result::operator=(Result&& other) noexcept {
    if (this != &other) {
        PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

QString Result::text(int row, int column) const {
    return QString::fromUtf8(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

std::int64_t Result::integer(int row, int column) const {
    return std::strtoll(PQgetvalue(m_result, row, column), nullptr, 10);
}

Record::Value Result::value(int row, int column, bool isText) const {
    if (isText)
        return text(row, column);
    return integer(row, column);
}

std::int64_t Result::changed() const {
    return m_result ? std::strtoll(PQcmdTuples(m_result), nullptr, 10) : 0;
}

Connection::~Connection() {
    if (m_conn)
        PQfinish(m_conn);
}

StoreError Connection::open(const std::vector<std::pair<const char*, QByteArray>>& options) {
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, value] : options) {
        if (value.isEmpty())
            continue;
        keys.push_back(key);
        values.push_back(value.constData());
    }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!m_conn)
        return {Err::FileSystem, QStringLiteral("Server Error"), ENOMEM,
                QStringLiteral("out of memory")};
    if (PQstatus(m_conn) != CONNECTION_OK) {
        StoreError e = serverError(m_conn, nullptr);
        PQfinish(m_conn);
        m_conn = nullptr;
        return e;
    }
    // The server's notices ("... already exists, skipping") are for people at a console.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    return {};
}

namespace {

// Enough for every statement the screens and documents send; beyond it, statements are
// parsed anew each time rather than kept without bound.
constexpr int preparedLimit = 2000;

bool succeeded(const PGresult* r) {
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// A kept statement that the server can no longer run as prepared: the table's columns
// changed under it, or the server forgot it.
bool preparedStale(const PGresult* r) {
    const QByteArray state = sqlState(r);
    return state == "0A000" || state == "26000";
}

} // namespace

QByteArray Connection::preparedName(const QByteArray& sql, StoreError& error) {
    if (const auto it = m_prepared.constFind(sql); it != m_prepared.cend())
        return *it;
    if (m_prepared.size() >= preparedLimit)
        return {};
    // Names are never given twice on a connection, not even after one was deallocated.
    const QByteArray name = "lurm_" + QByteArray::number(++m_preparedNames);
    Result r(PQprepare(m_conn, name.constData(), sql.constData(), 0, nullptr));
    if (!succeeded(r.get())) {
        error = serverError(m_conn, r.get());
        return {};
    }
    m_prepared.insert(sql, name);
    return name;
}

PGresult* Connection::execute(const QByteArray& sql, const Params& params, StoreError& error) {
    std::vector<const char*> values;
    values.reserve(params.values().size());
    for (const QByteArray& v : params.values())
        values.push_back(v.constData());
    // Statements without parameters (transactions, locks, the schema's) are not kept.
    if (params.size() == 0)
        return PQexecParams(m_conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    const QByteArray name = preparedName(sql, error);
    if (error)
        return nullptr;
    if (name.isEmpty())
        return PQexecParams(m_conn, sql.constData(), params.size(), nullptr, values.data(), nullptr,
                            nullptr, 0);
    PGresult* r =
        PQexecPrepared(m_conn, name.constData(), params.size(), values.data(), nullptr, nullptr, 0);
    // Outside a transaction nothing was spoilt: the statement is prepared again.
    if (!succeeded(r) && preparedStale(r) && PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
        PQclear(r);
        PQclear(PQexec(m_conn, ("DEALLOCATE " + name).constData()));
        m_prepared.remove(sql);
        const QByteArray again = preparedName(sql, error);
        if (error)
            return nullptr;
        r = again.isEmpty() ? PQexecParams(m_conn, sql.constData(), params.size(), nullptr,
                                           values.data(), nullptr, nullptr, 0)
                            : PQexecPrepared(m_conn, again.constData(), params.size(),
                                             values.data(), nullptr, nullptr, 0);
    }
    return r;
}

StoreError Connection::run(const QString& sql, const Params& params, Result* out) {
    if (!m_conn)
        return {Err::FileSystem, QStringLiteral("Server Error"), ENOTCONN,
                QStringLiteral("not connected to the server")};
    StoreError error;
    Result r(execute(sql.toUtf8(), params, error));
    if (error)
        return error;
    if (!succeeded(r.get()))
        return serverError(m_conn, r.get());
    if (out)
        *out = std::move(r);
    return {};
}

StoreError Connection::copyIn(const QString& copySql, const QByteArray& rows) {
    if (!m_conn)
        return {Err::FileSystem, QStringLiteral("Server Error"), ENOTCONN,
                QStringLiteral("not connected to the server")};
    Result start(PQexec(m_conn, copySql.toUtf8().constData()));
    if (!start.get() || PQresultStatus(start.get()) != PGRES_COPY_IN)
        return serverError(m_conn, start.get());
    bool sent = PQputCopyData(m_conn, rows.constData(), int(rows.size())) == 1;
    sent = PQputCopyEnd(m_conn, sent ? nullptr : "the rows could not be sent") == 1 && sent;
    // The copy's own result, then nothing more.
    Result end(PQgetResult(m_conn));
    while (PGresult* more = PQgetResult(m_conn))
        PQclear(more);
    if (!succeeded(end.get()))
        return serverError(m_conn, end.get());
    if (!sent)
        return serverError(m_conn, nullptr);
    return {};
}

void Connection::reset() {
    if (!m_conn)
        return;
    PQreset(m_conn);
    m_prepared.clear();
    m_preparedNames = 0;
}

bool Connection::transactionFailed() const {
    return m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR;
}

int Connection::backendPid() const {
    return m_conn ? PQbackendPID(m_conn) : 0;
}

int Connection::socket() const {
    return m_conn ? PQsocket(m_conn) : -1;
}

QByteArray sqlState(const PGresult* result) {
    if (!result)
        return {};
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state ? QByteArray(state) : QByteArray();
}

namespace {

// The errno that comes nearest to a server error of the system below the store.
int systemErrno(const QByteArray& state) {
    if (state.startsWith("28") || state == "42501")
        return EACCES;
    if (state == "25006")
        return EROFS;
    if (state == "53100")
        return ENOSPC;
    if (state.startsWith("53"))
        return ENOMEM;
    if (state.startsWith("57P") || state.startsWith("08"))
        return ECONNRESET;
    if (state.startsWith("58") || state.startsWith("XX"))
        return EIO;
    return 0;
}

} // namespace

StoreError serverError(PGconn* conn, const PGresult* result) {
    QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : "").trimmed();
    if (message.isEmpty() && conn)
        message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("the server did not answer");
    const QByteArray state = sqlState(result);
    if (state == "55P03" || state == "40P01" || state == "40001")
        return {Err::Locked, QStringLiteral("File Is Locked: ") + message, 0, {}};
    if (state == "25P02")
        return {Err::Transaction,
                QStringLiteral("Transaction Error: an earlier statement of the transaction "
                               "failed; it can only be rolled back"),
                0,
                {}};
    if (state == "23505")
        return {Err::DuplicateKey, QStringLiteral("Duplicate Key: ") + message, 0, {}};
    if (state == "42P01")
        return {Err::FileNotFound, QStringLiteral("File Not Found: ") + message, 0, {}};
    const bool lost = !conn || PQstatus(conn) != CONNECTION_OK;
    int code = systemErrno(state);
    if (!code && (lost || state.isEmpty()))
        code = lost ? ECONNREFUSED : EIO;
    if (code)
        return {Err::FileSystem, QStringLiteral("Server Error: ") + message, code, message};
    return {Err::Internal, QStringLiteral("Store Error: ") + message, 0, {}};
}

} // namespace lurm::pg
