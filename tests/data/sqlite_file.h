#pragma once
// Plain SQL on a table file, through a connection of its own, the way a maintainer
// with the sqlite3 tool would: to damage a file, add a trigger, or look inside.

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace lurm::test {

class SqliteFile {
public:
    explicit SqliteFile(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~SqliteFile() { sqlite3_close(m_db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs statements; returns the SQLite result code (SQLITE_OK = 0).
    int exec(const QString& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        if (error) {
            m_lastError = QString::fromUtf8(error);
            sqlite3_free(error);
        }
        return rc;
    }

    // The first column of every row of a query.
    QStringList column(const QString& sql) {
        QStringList values;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return values;
        while (sqlite3_step(st) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return values;
    }

    // Names of the schema objects of one type ("table", "index", "trigger") that the
    // store made (SQLite's own are left out).
    QStringList objects(const char* type) {
        return column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' AND name "
                                     "NOT LIKE 'sqlite_%' ORDER BY name")
                          .arg(QString::fromLatin1(type)));
    }

    QString lastError() const { return m_lastError; }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    QString m_lastError;
};

} // namespace lurm::test
