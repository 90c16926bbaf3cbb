// PostgreSQL back end benchmark, on a server of the benchmark's own (started as the tests
// start theirs), with order lines shaped like the bakery's:
//   - the list pager over 1,000,000 order lines against 1,000, a page of 20 lines in
//     shop order (PRA:MAG_KEY): the page from the top, one page down, locating a shop in
//     the middle and the last page;
//   - a keyed page read (a new view placed at a shop, 20 lines read) against the same
//     SELECT through plain libpq;
//   - an order of 30 lines confirmed as the order form does it, against the same rows
//     through plain libpq in one transaction with the same lock and announcements;
//   - a day's 3,000 lines read through a view as a document scans them, against one
//     prepared SELECT of the same lines through plain libpq;
//   - 1,000,000 lines loaded through the store, against the same load on SQLite files.
// Each data set is a schema of the server's database with a station of its own; the
// tables are generated once per run, through the store, each in one transaction. The
// server syncs its commits as a bakery's server does.
//
//   bench_postgres [DATA_DIR]    DATA_DIR holds the SQLite files of the load compared
//                                with; the server and its data are temporary
//
// Without the server programs the run says so and measures nothing.

#include "bench_support.h"
#include "data/filter.h"
#include "data/integrity.h"
#include "data/postgres/postgres_store.h"
#include "data/record.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/stored_layout.h"
#include "data/tables.h"
#include "data/warnings.h"
#include "generate.h"
#include "lists/list_pager.h"
#include "orders/orders.h"
#include "postgres_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>
#include <string>
#include <tuple>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int pageRows = 20;
constexpr int rounds = 21;      // measured, after one warm-up round
constexpr int listSamples = 5;  // of each list operation per size and round
constexpr int readSamples = 5;  // page reads of each kind per round
constexpr int orderSamples = 3; // orders saved of each kind per round
constexpr std::int64_t bigLines = 1000000;
constexpr std::int64_t smallLines = 1000;

// One data set: a schema of the server's database and a station whose tables are those
// of that schema.
struct Station {
    const char* name;
    QString schema;
    std::unique_ptr<PostgresStore> store;
};

// The connection options that make the schema the station's search path.
QByteArray schemaOptions(const QString& schema) {
    return QByteArrayLiteral("-c search_path=") + schema.toUtf8();
}

std::unique_ptr<PostgresStore> connectStation(const DatabaseAddress& address,
                                              const QString& schema) {
    // The store takes the server's own means for what its address does not say, the
    // connection options among them.
    const QByteArray saved = qgetenv("PGOPTIONS");
    const bool hadOptions = qEnvironmentVariableIsSet("PGOPTIONS");
    qputenv("PGOPTIONS", schemaOptions(schema));
    StoreError e;
    std::unique_ptr<PostgresStore> store = PostgresStore::connect(address, e);
    if (hadOptions)
        qputenv("PGOPTIONS", saved);
    else
        qunsetenv("PGOPTIONS");
    if (!store)
        fail("connecting a station", e);
    return store;
}

// Makes the station the process's store with `tables` open (and no other table open on
// the station given up).
Station* current = nullptr;
void use(Station& s, std::initializer_list<Table> tables) {
    if (current)
        for (Table t : allTables)
            if (current->store->isOpen(t))
                std::ignore = current->store->close(t);
    Store::install(s.store.get());
    current = &s;
    for (Table t : tables)
        if (const StoreError e = s.store->open(t))
            fail("opening a table", e);
}

// Announcements of other stations reach the store from the event loop.
void settle() {
    QCoreApplication::processEvents();
}

// --- plain libpq -----------------------------------------------------------------------

// A connection of its own to the same schema, for the same statements without the store;
// each statement with parameters prepared once.
class Plain {
public:
    Plain(const DatabaseAddress& a, const QString& schema) {
        const QByteArray host = a.host.toUtf8(), port = QByteArray::number(a.port),
                         db = a.database.toUtf8(), user = a.user.toUtf8(),
                         options = schemaOptions(schema);
        const char* keys[] = {"host", "port", "dbname", "user", "options", "client_encoding",
                              nullptr};
        const char* values[] = {host.constData(), port.constData(),    db.constData(),
                                user.constData(), options.constData(), "UTF8",
                                nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
        if (PQstatus(m_conn) != CONNECTION_OK)
            fail(PQerrorMessage(m_conn));
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
    }
    ~Plain() { PQfinish(m_conn); }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    // Runs one statement with text parameters; a failure ends the run.
    // A statement with parameters is prepared the first time it runs and reused after,
    // as the store does it: the plain side at its best.
    PGresult* exec(const QByteArray& sql, const std::vector<QByteArray>& params = {}) {
        m_values.clear();
        for (const QByteArray& v : params)
            m_values.push_back(v.constData());
        if (!params.empty() && !m_prepared.contains(sql)) {
            const QByteArray name = "plain_" + QByteArray::number(m_prepared.size() + 1);
            prepare(name.constData(), sql);
            m_prepared.insert(sql, name);
        }
        PGresult* r =
            params.empty()
                ? PQexecParams(m_conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                : PQexecPrepared(m_conn, m_prepared.value(sql).constData(), int(m_values.size()),
                                 m_values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s: %s\n", programName(), sql.constData(),
                         PQresultErrorMessage(r));
            std::exit(1);
        }
        return r;
    }
    // Prepares a statement once, for execPrepared().
    void prepare(const char* name, const QByteArray& sql) {
        PGresult* r = PQprepare(m_conn, name, sql.constData(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s: %s: %s\n", programName(), sql.constData(),
                         PQresultErrorMessage(r));
            std::exit(1);
        }
        PQclear(r);
    }
    PGresult* execPrepared(const char* name, const std::vector<QByteArray>& params) {
        m_values.clear();
        for (const QByteArray& v : params)
            m_values.push_back(v.constData());
        PGresult* r = PQexecPrepared(m_conn, name, int(m_values.size()), m_values.data(), nullptr,
                                     nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s: %s\n", programName(), name, PQresultErrorMessage(r));
            std::exit(1);
        }
        return r;
    }
    void run(const QByteArray& sql, const std::vector<QByteArray>& params = {}) {
        PQclear(exec(sql, params));
    }
    std::int64_t number(const QByteArray& sql, const std::vector<QByteArray>& params) {
        PGresult* r = exec(sql, params);
        const std::int64_t n = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
        PQclear(r);
        return n;
    }

private:
    PGconn* m_conn = nullptr;
    std::vector<const char*> m_values;
    QHash<QByteArray, QByteArray> m_prepared; // statement text -> its name
};

QByteArray text(const Record::Value& v) {
    if (const QString* s = std::get_if<QString>(&v))
        return s->toUtf8();
    return QByteArray::number(qlonglong(std::get<std::int64_t>(v)));
}

QByteArray column(Table t, int field) {
    return columnName(tableDef(t).fields[field]).toUtf8();
}

// --- the list pager --------------------------------------------------------------------

// A shop in the middle of the shop order, as typed into a list to find it.
Record middleShop() {
    Record key(Table::Prais);
    key.setText(PRA::MAGAZIN, generate::shopName(generate::shopCount / 2));
    return key;
}

void checkPage(const ListPager& pager, const char* what) {
    if (pager.rowCount() != pageRows) {
        std::fprintf(stderr, "%s: %s gave %d rows, not a page of %d\n", programName(), what,
                     pager.rowCount(), pageRows);
        std::exit(1);
    }
}

// A new list page of order lines in shop order, as a list window holds it.
struct Page {
    ListPager pager{Table::Prais, PRA::MAG_KEY};
    Page() { pager.setVisibleRows(pageRows); }
    void top() {
        if (const StoreError e = pager.refreshFromTop())
            fail("reading the first page", e);
        checkPage(pager, "the first page");
    }
};

using ListTimes = std::map<std::string, std::vector<double>>;

void measureList(ListTimes& out) {
    const Record shop = middleShop();
    for (int i = 0; i < listSamples; ++i) {
        {
            Page p;
            out["top"].push_back(timeMs([&] { p.top(); }));
        }
        {
            Page p;
            p.top();
            out["pagedown"].push_back(timeMs([&] {
                if (const StoreError e = p.pager.pageDown())
                    fail("paging down", e);
            }));
            checkPage(p.pager, "a page down");
        }
        {
            Page p;
            out["locate"].push_back(timeMs([&] {
                if (const StoreError e = p.pager.locateByKeyValue(shop))
                    fail("locating a shop", e);
            }));
            checkPage(p.pager, "locating a shop");
            if (foldKey(p.pager.rows().front().record.text(PRA::MAGAZIN)) <
                foldKey(shop.text(PRA::MAGAZIN)))
                fail("locating a shop gave a page before it");
        }
        {
            Page p;
            p.top();
            out["bottom"].push_back(timeMs([&] {
                if (const StoreError e = p.pager.scrollBottom())
                    fail("reading the last page", e);
            }));
            checkPage(p.pager, "the last page");
        }
    }
}

// --- a keyed page read -----------------------------------------------------------------

// The cursor's statement for the first batch of a view placed at a key value
// (cursor.cpp): the key's sort columns compared as a row with the key components, in
// key order and then by id, one batch of a list page.
struct KeyedRead {
    QByteArray sql;
    std::vector<QByteArray> params;
};

KeyedRead keyedRead(const Record& keyValues, int key) {
    const Table t = keyValues.table();
    const std::vector<QString> columns = storage::sortColumns(t, key);
    const std::vector<bool> isText = storage::sortColumnIsText(t, key);
    const std::vector<Record::Value> values = storage::keyValues(keyValues, key);
    KeyedRead r;
    QStringList left, right, order;
    for (std::size_t i = 0; i < values.size(); ++i) {
        left << columns[i];
        r.params.push_back(text(values[i]));
        right << QStringLiteral("$%1").arg(r.params.size()) +
                     (isText[i] ? QStringLiteral("::text") : QStringLiteral("::bigint"));
    }
    for (const QString& c : columns)
        order << c + QStringLiteral(" ASC");
    r.params.push_back(QByteArray::number(pageRows));
    r.sql = (QStringLiteral("SELECT ") + storage::recordColumnList(t) + QStringLiteral(" FROM ") +
             storage::tableName(t) + QStringLiteral(" WHERE (") + left.join(QStringLiteral(", ")) +
             QStringLiteral(") >= (") + right.join(QStringLiteral(", ")) +
             QStringLiteral(") ORDER BY ") + order.join(QStringLiteral(", ")) +
             QStringLiteral(" LIMIT $%1::bigint").arg(r.params.size()))
                .toUtf8();
    return r;
}

// 20 lines from the shop on, through a new view; the positions read.
std::vector<std::int64_t> storePageRead(const Record& shop) {
    std::vector<std::int64_t> ids;
    View v(Table::Prais, PRA::MAG_KEY);
    if (const StoreError e = v.setAt(shop))
        fail("placing a view", e);
    Record line(Table::Prais);
    for (int i = 0; i < pageRows; ++i) {
        if (const StoreError e = v.next(line))
            fail("reading a line", e);
        ids.push_back(line.rowId());
    }
    return ids;
}

// The same 20 lines through plain libpq, every value taken out of the result as the
// store takes it (texts as text, numbers as integers).
std::vector<std::int64_t> plainPageRead(Plain& plain, const KeyedRead& read) {
    static const std::vector<bool> isText = [] {
        std::vector<bool> v{false, false}; // id, ver
        for (const FieldDef& f : tableDef(Table::Prais).fields)
            for (int e = 0; e < f.elements; ++e)
                v.push_back(f.type == FieldType::String);
        return v;
    }();
    std::vector<std::int64_t> ids;
    PGresult* r = plain.exec(read.sql, read.params);
    std::int64_t sum = 0;
    for (int row = 0; row < PQntuples(r); ++row) {
        ids.push_back(std::strtoll(PQgetvalue(r, row, 0), nullptr, 10));
        for (int c = 0; c < int(isText.size()); ++c)
            if (isText[std::size_t(c)])
                sum += QString::fromUtf8(PQgetvalue(r, row, c), PQgetlength(r, row, c)).size();
            else
                sum += std::strtoll(PQgetvalue(r, row, c), nullptr, 10);
    }
    PQclear(r);
    if (sum == 0)
        fail("the plain read found nothing");
    return ids;
}

// --- an order saved --------------------------------------------------------------------

// The places of the generated products: place i is product i - 1.
Parameters places(std::int64_t day) {
    Parameters p;
    p.data = day;
    for (int i = 1; i <= placeCount; ++i)
        p.izd[i] = generate::productName(i - 1);
    return p;
}

// An order of the shop on the day with a quantity at every one of the 30 places.
Record newOrder(int shop, std::int64_t day) {
    Record order(Table::Nezaj);
    order.setNumber(NEZ::DATA, day);
    order.setText(NEZ::MAGAZIN, generate::shopName(shop));
    order.setText(NEZ::REGION, generate::regionOfShop(shop));
    for (int i = 1; i <= placeCount; ++i)
        order.setDecimal(NEZ::SHTUK, Decimal::fromUnits(i, 0), i);
    return order;
}

double storeOrderSave(int shop, std::int64_t day) {
    Record order = newOrder(shop, day);
    const Parameters window = places(day);
    return timeMs([&] {
        if (const orders::OrderSave saved = orders::saveOrder(order, window); !saved.saved())
            fail("saving an order", saved.error);
    });
}

// The store's INSERT of a record (postgres_store.cpp, add): every field element and the
// folded key copies, the identity returned.
QByteArray insertSql(Table t) {
    QStringList columns, placeholders;
    for (const QString& c : storage::writtenColumns(t)) {
        columns << c;
        placeholders << QStringLiteral("$%1").arg(placeholders.size() + 1);
    }
    return (QStringLiteral("INSERT INTO ") + storage::tableName(t) + QStringLiteral(" (") +
            columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
            placeholders.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING id, ver"))
        .toUtf8();
}

std::vector<QByteArray> rowValues(const Record& rec) {
    std::vector<QByteArray> values;
    for (int slot = 0; slot < rec.slotCount(); ++slot)
        values.push_back(text(rec.slot(slot)));
    for (int f : storage::foldedFields(rec.table()))
        values.push_back(foldKey(rec.text(f)).toUtf8());
    return values;
}

// The same rows in one transaction: the lock the store takes for a transaction over both
// tables, the order, its 30 lines and the announcements of both tables. The values are
// made before the clock starts.
double plainOrderSave(Plain& plain, int shop, std::int64_t day) {
    static const QByteArray lock =
        QStringLiteral("LOCK TABLE %1, %2 IN SHARE ROW EXCLUSIVE MODE")
            .arg(storage::tableName(Table::Nezaj), storage::tableName(Table::Prais))
            .toUtf8();
    static const QByteArray insertOrder = insertSql(Table::Nezaj);
    static const QByteArray insertLine = insertSql(Table::Prais);
    const Record order = newOrder(shop, day);
    const std::vector<QByteArray> orderValues = rowValues(order);
    std::vector<std::vector<QByteArray>> lineValues;
    for (const Record& line : orders::linesOf(order, places(day)))
        lineValues.push_back(rowValues(line));
    if (lineValues.size() != std::size_t(placeCount))
        fail("the order does not stand for 30 lines");
    const std::vector<QByteArray> announcement{QByteArrayLiteral("lurm_changes"),
                                               QByteArray(tableDef(Table::Nezaj).label),
                                               QByteArray(tableDef(Table::Prais).label)};
    return timeMs([&] {
        plain.run("BEGIN");
        plain.run(lock);
        plain.run(insertOrder, orderValues);
        for (const std::vector<QByteArray>& line : lineValues)
            plain.run(insertLine, line);
        plain.run("SELECT pg_notify($1, $2), pg_notify($1, $3)", announcement);
        plain.run("COMMIT");
    });
}

// Whether the order of the shop on the day was stored with its 30 lines.
void checkOrder(Plain& plain, int shop, std::int64_t day) {
    const std::vector<QByteArray> key{QByteArray::number(qlonglong(day)),
                                      generate::shopName(shop).toUtf8()};
    const std::int64_t orders =
        plain.number("SELECT count(*) FROM " + storage::tableName(Table::Nezaj).toUtf8() +
                         " WHERE " + column(Table::Nezaj, NEZ::DATA) + " = $1::bigint AND " +
                         column(Table::Nezaj, NEZ::MAGAZIN) + " = $2",
                     key);
    const std::int64_t lines =
        plain.number("SELECT count(*) FROM " + storage::tableName(Table::Prais).toUtf8() +
                         " WHERE " + column(Table::Prais, PRA::DATA) + " = $1::bigint AND " +
                         column(Table::Prais, PRA::MAGAZIN) + " = $2",
                     key);
    if (orders != 1 || lines != placeCount)
        fail("an order was not stored with its 30 lines");
}

// --- a day's lines scanned ------------------------------------------------------------

// The day the scans read: in the middle of the big set, 3,000 lines.
std::int64_t scannedDay = 0;

// Every line of the day in shop order through a new view, with the quick-scan hint a
// document sets; the positions read.
std::vector<std::int64_t> storeDayScan(const Filter& day) {
    std::vector<std::int64_t> ids;
    ids.reserve(generate::linesPerDay);
    Store::instance().setQuickScan(Table::Prais, true);
    View v(Table::Prais, PRA::MAG_KEY, day);
    if (const StoreError e = v.set())
        fail("placing a view", e);
    Record line(Table::Prais);
    while (v.next(line) == 0)
        ids.push_back(line.rowId());
    Store::instance().setQuickScan(Table::Prais, false);
    return ids;
}

// The same lines in one statement, prepared once on the plain connection, every value
// taken out of the result as the store takes it.
class PlainDayScan {
public:
    explicit PlainDayScan(Plain& plain) : m_plain(plain) {
        const std::vector<QString> order = storage::sortColumns(Table::Prais, PRA::MAG_KEY);
        QStringList columns;
        for (const QString& c : order)
            columns << c;
        m_plain.prepare("day_scan", "SELECT " + storage::recordColumnList(Table::Prais).toUtf8() +
                                        " FROM " + storage::tableName(Table::Prais).toUtf8() +
                                        " WHERE " + column(Table::Prais, PRA::DATA) +
                                        " = $1::bigint ORDER BY " +
                                        columns.join(QStringLiteral(", ")).toUtf8());
    }
    std::vector<std::int64_t> read() const {
        static const std::vector<bool> isText = [] {
            std::vector<bool> v{false, false}; // id, ver
            for (const FieldDef& f : tableDef(Table::Prais).fields)
                for (int e = 0; e < f.elements; ++e)
                    v.push_back(f.type == FieldType::String);
            return v;
        }();
        std::vector<std::int64_t> ids;
        ids.reserve(generate::linesPerDay);
        PGresult* r = m_plain.execPrepared("day_scan", {QByteArray::number(qlonglong(scannedDay))});
        std::int64_t sum = 0;
        for (int row = 0; row < PQntuples(r); ++row) {
            ids.push_back(std::strtoll(PQgetvalue(r, row, 0), nullptr, 10));
            for (int c = 0; c < int(isText.size()); ++c)
                if (isText[std::size_t(c)])
                    sum += QString::fromUtf8(PQgetvalue(r, row, c), PQgetlength(r, row, c)).size();
                else
                    sum += std::strtoll(PQgetvalue(r, row, c), nullptr, 10);
        }
        PQclear(r);
        if (sum == 0)
            fail("the plain scan found nothing");
        return ids;
    }

private:
    Plain& m_plain;
};

// --- the data --------------------------------------------------------------------------

double generateTable(Station& s, Table t, std::int64_t rows, const char* what) {
    use(s, {});
    const double ms = timeMs([&] {
        if (const StoreError e = generate::fillTable(t, rows))
            fail("generating", e);
    });
    std::printf("generated %lld %s (%s) through the store in one transaction: %.1f s\n",
                static_cast<long long>(rows), what, s.name, ms / 1000);
    std::fflush(stdout);
    return ms;
}

// The same load of order lines through the store on SQLite files in `dir`, from an
// empty file, as the generator writes them (one transaction, the same batches).
double generateOnSqlite(const QString& dir, std::int64_t rows) {
    if (current)
        for (Table t : allTables)
            if (current->store->isOpen(t))
                std::ignore = current->store->close(t);
    current = nullptr;
    QDir().mkpath(dir);
    SqliteStore& sqlite = useTablesIn(dir);
    QFile::remove(QDir(dir).filePath(sqlite.fileName(Table::Prais)));
    const double ms = timeMs([&] {
        if (const StoreError e = generate::fillTable(Table::Prais, rows))
            fail("generating on SQLite", e);
    });
    sqlite.setDirectory(dir); // closes everything
    QFile::remove(QDir(dir).filePath(sqlite.fileName(Table::Prais)));
    std::printf("generated %lld order lines on SQLite through the store in one transaction: "
                "%.1f s\n",
                static_cast<long long>(rows), ms / 1000);
    std::fflush(stdout);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    programName() = "bench_postgres";
    NoBoxes presenter;
    setWarningPresenter(&presenter);

    QString why;
    test::PostgresServer::startDurable();
    test::PostgresServer* server = test::PostgresServer::instance(&why);
    if (!server) {
        // A machine without the server programs has nothing to measure here; a server that
        // is there but does not start is a failure of the run.
        if (!why.startsWith(QStringLiteral("PostgreSQL server programs not found")))
            fail(qPrintable(why));
        std::printf("bench_postgres: nothing measured, no PostgreSQL server programs on this "
                    "machine: %s\n",
                    qPrintable(why));
        return 0;
    }
    if (!server->reset(&why) ||
        !server->run(QStringLiteral("CREATE SCHEMA lines_1m; CREATE SCHEMA lines_1k"), &why))
        fail(qPrintable(QStringLiteral("setting up the database: ") + why));
    const DatabaseAddress address = server->address();
    Station big{"1M", QStringLiteral("lines_1m"),
                connectStation(address, QStringLiteral("lines_1m"))};
    Station small{"1k", QStringLiteral("lines_1k"),
                  connectStation(address, QStringLiteral("lines_1k"))};

    const double serverLoad = generateTable(big, Table::Prais, bigLines, "order lines");
    generateTable(big, Table::Nezaj, bigLines / generate::linesPerOrder, "orders");
    generateTable(small, Table::Prais, smallLines, "order lines");
    // A server's own maintenance has long analysed a bakery's tables; done here at once so
    // that it does not run in the middle of the measurements.
    for (const char* table : {"lines_1m.prais", "lines_1m.nezaj", "lines_1k.prais"})
        if (!server->run(QStringLiteral("VACUUM (ANALYZE) ") + QLatin1String(table), &why))
            fail(qPrintable(QStringLiteral("analysing the tables: ") + why));

    QTemporaryDir scratch;
    const QString sqliteDir =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path()).filePath("load-1M");
    const double sqliteLoad = generateOnSqlite(sqliteDir, bigLines);

    Plain plain(address, big.schema);
    const Record shop = middleShop();
    const KeyedRead read = keyedRead(shop, PRA::MAG_KEY);
    use(big, {Table::Prais});
    if (storePageRead(shop) != plainPageRead(plain, read))
        fail("the view and the plain query read different lines");

    scannedDay = generate::dayNumber(int(bigLines / generate::linesPerDay / 2));
    registerVariable(QStringLiteral("data"), [] { return QVariant(qlonglong(scannedDay)); });
    const CompiledFilter dayFilter = compileFilter(QStringLiteral("PRA:data=data"), Table::Prais);
    if (!dayFilter.ok())
        fail(qPrintable(dayFilter.errorText));
    const PlainDayScan plainScan(plain);
    {
        const std::vector<std::int64_t> scanned = storeDayScan(dayFilter.filter);
        if (scanned.size() != std::size_t(generate::linesPerDay) || scanned != plainScan.read())
            fail("the view and the plain query scanned different lines");
    }

    ListTimes list[2]; // small, big
    std::vector<double> viewRead, plainRead, storeSave, plainSave, viewScan, plainScanTimes;
    int orderCount = 0;
    for (int round = 0; round <= rounds; ++round) {
        const bool warmUp = round == 0;
        // Which side goes first alternates, so that a stall of the machine falls on both.
        const bool smallFirst = round % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            const bool isSmall = (side == 0) == smallFirst;
            Station& s = isSmall ? small : big;
            use(s, {Table::Prais});
            ListTimes times;
            measureList(times);
            settle();
            if (!warmUp)
                for (auto& [op, v] : times)
                    list[isSmall ? 0 : 1][op].insert(list[isSmall ? 0 : 1][op].end(), v.begin(),
                                                     v.end());
        }

        use(big, {Table::Prais});
        for (int i = 0; i < readSamples; ++i) {
            double a = 0, b = 0;
            if ((round + i) % 2 == 0) {
                a = timeMs([&] { storePageRead(shop); });
                b = timeMs([&] { plainPageRead(plain, read); });
            } else {
                b = timeMs([&] { plainPageRead(plain, read); });
                a = timeMs([&] { storePageRead(shop); });
            }
            if (!warmUp) {
                viewRead.push_back(a);
                plainRead.push_back(b);
            }
        }

        for (int i = 0; i < readSamples; ++i) {
            double a = 0, b = 0;
            if ((round + i) % 2 == 0) {
                a = timeMs([&] { storeDayScan(dayFilter.filter); });
                b = timeMs([&] { plainScan.read(); });
            } else {
                b = timeMs([&] { plainScan.read(); });
                a = timeMs([&] { storeDayScan(dayFilter.filter); });
            }
            if (!warmUp) {
                viewScan.push_back(a);
                plainScanTimes.push_back(b);
            }
        }

        // Each order on a shop and day of its own, past the generated days.
        use(big, {Table::Nezaj, Table::Prais});
        for (int i = 0; i < orderSamples; ++i) {
            const int n = orderCount++;
            const int shopIndex = n % generate::shopCount;
            const std::int64_t storeDay = generate::dayNumber(1000 + n);
            const std::int64_t plainDay = generate::dayNumber(5000 + n);
            double a = 0, b = 0;
            if ((round + i) % 2 == 0) {
                a = storeOrderSave(shopIndex, storeDay);
                b = plainOrderSave(plain, shopIndex, plainDay);
            } else {
                b = plainOrderSave(plain, shopIndex, plainDay);
                a = storeOrderSave(shopIndex, storeDay);
            }
            checkOrder(plain, shopIndex, storeDay);
            checkOrder(plain, shopIndex, plainDay);
            settle();
            if (!warmUp) {
                storeSave.push_back(a);
                plainSave.push_back(b);
            }
        }
    }

    const char* ops[] = {"top", "pagedown", "locate", "bottom"};
    for (const char* op : ops)
        std::printf("list %-8s 1k %8.3f ms   1M %8.3f ms\n", op, median(list[0][op]),
                    median(list[1][op]));
    std::printf("page read   view %8.3f ms   libpq %8.3f ms\n", median(viewRead),
                median(plainRead));
    std::printf("order save  store %8.3f ms   libpq %8.3f ms\n", median(storeSave),
                median(plainSave));
    std::printf("day scan    view %8.3f ms   libpq %8.3f ms\n", median(viewScan),
                median(plainScanTimes));
    std::printf("1M lines    server %8.1f s   SQLite %8.1f s\n", serverLoad / 1000,
                sqliteLoad / 1000);
    for (const char* op : ops) {
        const std::string name = std::string("pg.list_") + op + ".1M/1k";
        goal(name.c_str(), median(list[1][op]) / median(list[0][op]), 2);
    }
    goal("pg.page_read/libpq", median(viewRead) / median(plainRead), 1.5);
    goal("pg.order_save/libpq", median(storeSave) / median(plainSave), 1.5);
    goal("pg.day_scan/libpq", median(viewScan) / median(plainScanTimes), 1.3);
    goal("pg.bulk_1M/sqlite", serverLoad / sqliteLoad, 2);

    use(big, {}); // every table closed before the stations go
    Store::install(nullptr);
    return 0;
}
