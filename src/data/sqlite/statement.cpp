// Thin helpers over the SQLite C API: prepared statements, value binding and reading,
// and the mapping of SQLite results onto the store's error codes.

#include "data/sqlite/internal.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lurm::storage {

// Moves values between Qt types and a SQLite statement handle, and turns failures into StoreError
// objects. Statement owns its handle: prepare and move assignment both release the current one
// through finalize before taking another, and a moved-from object is left with a null handle. A
// typical pass prepares the SQL, binds values by index, then reads columns back as text or
// integers. The free functions keep no state; sqliteError reads the connection's latest error, so
// it has to run before another call on that connection replaces it.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        finalize();
        m_stmt = other.m_stmt;
        m_sql = std::move(other.m_sql);
        other.m_stmt = nullptr;
    }
    return *this;
}

int Statement::prepare(sqlite3* db, const QString& sql) {
    finalize();
    m_sql = sql;
    const QByteArray utf8 = sql.toUtf8();
    // SQLite sets m_stmt to null if compilation fails, so a later finalize stays harmless, while
    // m_sql still holds the rejected text. The null tail argument means that only the first
    // statement in the string is compiled.
    return sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                              &m_stmt, nullptr);
}

void Statement::finalize() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_sql.clear();
}

void Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because utf8 is
    // destroyed on return, before the statement is stepped.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, const Record::Value& value) {
    if (const QString* s = std::get_if<QString>(&value))
        bind(index, *s);
    else
        bind(index, std::get<std::int64_t>(value));
}

void Statement::bind(int index, const QVariant& value) {
    switch (value.metaType().id()) {
    // An invalid QVariant, one holding no value, becomes SQL NULL.
    case QMetaType::UnknownType:
        sqlite3_bind_null(m_stmt, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        bind(index, std::int64_t(value.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    // Strings arrive here, as do types without a case above, which are stored in whatever form
    // toString gives them.
    default:
        bind(index, value.toString());
        break;
    }
}

QString Statement::text(int column) const {
    // The text call must come before the byte count: it may convert the column to UTF-8, and the
    // size has to describe that converted form. A NULL column gives a null pointer and size 0,
    // hence an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    QString s = QString::fromUtf8(bytes, size);
    // Files edited with other tools may hold padded text; a Record never does.
    return s.endsWith(QLatin1Char(' ')) ? trimmedRight(s) : s;
}

// The caller's flag picks the variant alternative; the type SQLite actually stored is not
// consulted.
Record::Value Statement::value(int column, bool isText) const {
    if (isText)
        return text(column);
    return integer(column);
}

int exec(sqlite3* db, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    return sqlite3_exec(db, utf8.constData(), nullptr, nullptr, nullptr);
}

StoreError fileSystemError(int errnoCode) {
    // Keeps a file system error from carrying code 0, which would read as success.
    if (errnoCode == 0)
        errnoCode = EIO;
    return {Err::FileSystem, QStringLiteral("File System Error"), errnoCode,
            QString::fromLocal8Bit(std::strerror(errnoCode))};
}

// Creating a file needs write permission on its directory, so the parent is tested and the file
// itself need not exist. Returns 0 when access is granted.
int createAccessError(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::access(dir.constData(), W_OK) != 0)
        return errno;
    return 0;
}

// Unlike createAccessError, this returns a nonzero code even when the access check succeeds.
int writeAccessError(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), W_OK) == 0)
        return EACCES; // writable for us, yet SQLite could only read it: treat as denied
    return errno;
}

StoreError sqliteError(sqlite3* db, int rc) {
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    // The low byte is the primary code, so extended variants share a case:
    // SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT. The comparisons
    // inside the cases use the full rc, so they match only if the caller passes the extended code.
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return {};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return storeError(Err::Locked, QStringLiteral("File Is Locked"));
    case SQLITE_CORRUPT:
        if (rc == SQLITE_CORRUPT_INDEX)
            return storeError(Err::KeysInvalid, QStringLiteral("Invalid Key File"));
        return storeError(Err::LayoutMismatch, QStringLiteral("Damaged File"));
    case SQLITE_NOTADB:
        return storeError(Err::LayoutMismatch, QStringLiteral("Not A Table File"));
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_NOLFS:
        // Without a connection there is no errno to ask for, and the 0 becomes EIO in
        // fileSystemError.
        return fileSystemError(db ? sqlite3_system_errno(db) : 0);
    case SQLITE_READONLY: {
        // SQLite refuses to write a file whose name no longer leads to it: deleted, or
        // replaced by another file, while it was open.
        if (rc == SQLITE_READONLY_DBMOVED)
            return {Err::FileSystem, QStringLiteral("File System Error"), ENOENT,
                    QStringLiteral("File deleted or replaced while open")};
        const int e = db ? sqlite3_system_errno(db) : 0;
        // SQLite can report read-only with no system call having failed; EACCES is then chosen
        // here, since passing 0 on would give EIO.
        return fileSystemError(e ? e : EACCES);
    }
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE)
            return storeError(Err::DuplicateKey, QStringLiteral("Duplicate Key: ") + detail);
        return storeError(Err::Internal, QStringLiteral("Store Error: ") + detail);
    case SQLITE_FULL:
        return fileSystemError(ENOSPC);
    case SQLITE_NOMEM:
        return fileSystemError(ENOMEM);
    default:
        return storeError(Err::Internal, QStringLiteral("Store Error: ") + detail);
    }
}

} // namespace lurm::storage
