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

StoreError Connection::run(const QString& sql, const Params& params, Result* out) {
    if (!m_conn)
        return {Err::FileSystem, QStringLiteral("Server Error"), ENOTCONN,
                QStringLiteral("not connected to the server")};
    const QByteArray text = sql.toUtf8();
    std::vector<const char*> values;
    for (const QByteArray& v : params.values())
        values.push_back(v.constData());
    Result r(PQexecParams(m_conn, text.constData(), params.size(), nullptr, values.data(), nullptr,
                          nullptr, 0));
    const ExecStatusType status = r.get() ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        return serverError(m_conn, r.get());
    if (out)
        *out = std::move(r);
    return {};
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
