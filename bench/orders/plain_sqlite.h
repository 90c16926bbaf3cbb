#pragma once
// The floors of the order benchmarks: the same SQL the store runs, written by hand
// through the plain SQLite C API, on one warm connection set up as the store's (the
// lines' file with the orders' file attached, rollback journals, full syncs and the
// store's page cache on every file), so that a goal against it sees every cost the store
// adds, however the table's size.

#include "bench_support.h"
#include "data/record.h"
#include "data/tables.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sqlite3.h>
#include <string>
#include <variant>
#include <vector>

namespace lurm::bench {

// The store's page cache per open file, in KiB.
inline constexpr int storeCacheKiB = 65536;

class PlainSqlite {
public:
    // Opens the lines (PRAIS) of `dir` with the orders (NEZAJ) attached as "nez" when
    // `withOrders`.
    explicit PlainSqlite(const QString& dir, bool withOrders = true)
        : PlainSqlite(dir, "PRAIS.db") {
        if (withOrders)
            attach(dir, "NEZAJ.db", "nez");
    }
    // Opens the table file `mainFile` of `dir` alone.
    PlainSqlite(const QString& dir, const char* mainFile) {
        const QByteArray path = QDir(dir).filePath(QString::fromLatin1(mainFile)).toUtf8();
        if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("opening a table through the C API");
        sqlite3_busy_timeout(m_db, 10000);
        exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=" +
             QByteArray::number(-storeCacheKiB));
    }
    ~PlainSqlite() {
        for (auto& [sql, s] : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    PlainSqlite(const PlainSqlite&) = delete;
    PlainSqlite& operator=(const PlainSqlite&) = delete;

    sqlite3* db() const { return m_db; }

    // Attaches the file `file` of the same folder as `schema`, set up as the others.
    void attach(const QString& dir, const char* file, const char* schema,
                int cacheKiB = storeCacheKiB) {
        const QByteArray path = QDir(dir).filePath(QString::fromLatin1(file)).toUtf8();
        const QByteArray name(schema);
        exec("ATTACH '" + path + "' AS " + name);
        exec("PRAGMA " + name + ".journal_mode=DELETE; PRAGMA " + name +
             ".synchronous=FULL; PRAGMA " + name + ".cache_size=" + QByteArray::number(-cacheKiB));
    }

    void exec(const QByteArray& sql) {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s: %s\n", programName(), sql.constData(), message);
            std::exit(1);
        }
    }

    // A statement prepared once and kept, reset and with its bindings cleared.
    sqlite3_stmt* statement(const std::string& sql) {
        sqlite3_stmt*& s = m_statements[sql];
        if (!s && sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s,
                                     nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s: %s\n", programName(), sql.c_str(), sqlite3_errmsg(m_db));
            std::exit(1);
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }

    static void bind(sqlite3_stmt* s, int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    static void bind(sqlite3_stmt* s, int i, std::int64_t v) { sqlite3_bind_int64(s, i, v); }
    static void bind(sqlite3_stmt* s, int i, const Record::Value& v) {
        if (const QString* text = std::get_if<QString>(&v))
            bind(s, i, *text);
        else
            bind(s, i, std::get<std::int64_t>(v));
    }

    // Steps `s` to its end; every value of every row is taken out, as the store fills
    // its records. Returns the rows.
    int rows(sqlite3_stmt* s) {
        int n = 0;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++n;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                    m_sink += sqlite3_column_bytes(s, c) + int(*sqlite3_column_text(s, c));
                else
                    m_sink += int(sqlite3_column_int64(s, c));
        }
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "%s: %s\n", programName(), sqlite3_errmsg(m_db));
            std::exit(1);
        }
        return n;
    }
    void run(sqlite3_stmt* s) { rows(s); }

private:
    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
    int m_sink = 0;
};

// An order with its lines written as saveOrder writes it, statement for statement at its
// best: in one transaction over both files, with the write lock of both taken first, the
// check that the shop has no other order that day, the order, and its lines replaced.
class PlainOrders {
public:
    explicit PlainOrders(PlainSqlite& sql) : m_sql(sql) {}

    // A new order: its identity is set on success.
    void save(Record& order, const std::vector<Record>& lines) {
        begin();
        checkNoOtherOrder(order);
        sqlite3_stmt* s = m_sql.statement(insertOrderSql());
        bindOrder(s, order);
        m_sql.run(s);
        order.setIdentity(sqlite3_last_insert_rowid(m_sql.db()), 1);
        replaceLines(order, lines);
        commit();
    }

    // A stored order with new quantities: the order as stored read back, its quantities
    // written, its lines replaced.
    void change(const Record& order, const std::vector<Record>& lines) {
        begin();
        checkNoOtherOrder(order);
        readOrder(order.rowId());
        sqlite3_stmt* s = m_sql.statement(updateOrderSql());
        for (int i = 1; i <= placeCount; ++i)
            PlainSqlite::bind(s, i, order.number(NEZ::SHTUK, i));
        PlainSqlite::bind(s, placeCount + 1, order.rowId());
        m_sql.run(s);
        replaceLines(order, lines);
        commit();
    }

    // A stored order deleted with its lines, as the order form's delete does it.
    void remove(const Record& order) {
        begin();
        readOrder(order.rowId());
        deleteLines(order);
        sqlite3_stmt* s = m_sql.statement("DELETE FROM nez.nezaj WHERE id = ?1");
        PlainSqlite::bind(s, 1, order.rowId());
        m_sql.run(s);
        commit();
    }

private:
    void begin() {
        m_sql.run(m_sql.statement("BEGIN"));
        m_sql.run(m_sql.statement("DELETE FROM nez.nezaj WHERE 0"));
        m_sql.run(m_sql.statement("DELETE FROM main.prais WHERE 0"));
    }
    void commit() { m_sql.run(m_sql.statement("COMMIT")); }

    void checkNoOtherOrder(const Record& order) {
        sqlite3_stmt* s = m_sql.statement("SELECT id FROM nez.nezaj WHERE magazin_fold = ?1 AND "
                                          "data = ?2 AND magazin = ?3 AND id <> ?4");
        PlainSqlite::bind(s, 1, foldKey(order.text(NEZ::MAGAZIN)));
        PlainSqlite::bind(s, 2, order.number(NEZ::DATA));
        PlainSqlite::bind(s, 3, order.text(NEZ::MAGAZIN));
        PlainSqlite::bind(s, 4, order.rowId());
        if (m_sql.rows(s) != 0)
            fail("the plain save found another order of the shop that day");
    }

    void readOrder(std::int64_t id) {
        sqlite3_stmt* s = m_sql.statement("SELECT * FROM nez.nezaj WHERE id = ?1");
        PlainSqlite::bind(s, 1, id);
        if (m_sql.rows(s) != 1)
            fail("the plain write did not find its order");
    }

    void deleteLines(const Record& order) {
        sqlite3_stmt* s = m_sql.statement(
            "DELETE FROM main.prais WHERE magazin_fold = ?1 AND data = ?2 AND magazin = ?3");
        PlainSqlite::bind(s, 1, foldKey(order.text(NEZ::MAGAZIN)));
        PlainSqlite::bind(s, 2, order.number(NEZ::DATA));
        PlainSqlite::bind(s, 3, order.text(NEZ::MAGAZIN));
        m_sql.run(s);
    }

    void replaceLines(const Record& order, const std::vector<Record>& lines) {
        deleteLines(order);
        for (const Record& line : lines) {
            sqlite3_stmt* s = m_sql.statement(
                "INSERT INTO main.prais (ver, data, region, magazin, lurm, shtuk, magazin_fold, "
                "lurm_fold) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7)");
            for (int slot = 0; slot < line.slotCount(); ++slot)
                PlainSqlite::bind(s, slot + 1, line.slot(slot));
            PlainSqlite::bind(s, 6, foldKey(line.text(PRA::MAGAZIN)));
            PlainSqlite::bind(s, 7, foldKey(line.text(PRA::LURM)));
            m_sql.run(s);
        }
    }

    static std::string insertOrderSql() {
        std::string columns = "ver, data, region, magazin, upakovka";
        std::string values = "1, ?1, ?2, ?3, ?4";
        for (int i = 1; i <= placeCount; ++i) {
            columns += ", shtuk_" + std::to_string(i);
            values += ", ?" + std::to_string(i + 4);
        }
        return "INSERT INTO nez.nezaj (" + columns + ", magazin_fold) VALUES (" + values + ", ?" +
               std::to_string(placeCount + 5) + ")";
    }
    static void bindOrder(sqlite3_stmt* s, const Record& order) {
        for (int slot = 0; slot < order.slotCount(); ++slot)
            PlainSqlite::bind(s, slot + 1, order.slot(slot));
        PlainSqlite::bind(s, order.slotCount() + 1, foldKey(order.text(NEZ::MAGAZIN)));
    }
    static std::string updateOrderSql() {
        std::string sets;
        for (int i = 1; i <= placeCount; ++i)
            sets +=
                (i > 1 ? ", shtuk_" : "shtuk_") + std::to_string(i) + " = ?" + std::to_string(i);
        return "UPDATE nez.nezaj SET " + sets + " WHERE id = ?" + std::to_string(placeCount + 1);
    }

    PlainSqlite& m_sql;
};

} // namespace lurm::bench
