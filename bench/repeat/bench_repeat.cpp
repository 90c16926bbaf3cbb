// Repeat orders benchmark: copying the orders of one day (300 shops, 30 lines each) onto
// an empty day, with 1,000,000 order lines already stored, through the repeat-orders
// service (working out the copy, then writing it in one transaction), against the floor:
// the same orders and lines inserted with the plain SQLite C API in one transaction.
//
//   bench_repeat [DATA_DIR]
//
// DATA_DIR keeps the generated tables between runs (a temporary folder when not given);
// each run works on a fresh copy of them, so that every run starts from 1,000,000 lines.
// The machine is noisy: the goal is a ratio of medians measured side by side in one run.

#include "bench_support.h"
#include "data/places.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "generate.h"
#include "orders/orders.h"
#include "orders/repeat_orders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <tuple>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr std::int64_t storedLines = 1'000'000;
constexpr int shops = generate::shopCount;           // 300
constexpr int linesPerShop = generate::productCount; // 30: every product, every shop
constexpr std::int64_t sourceLines = std::int64_t(shops) * linesPerShop;
constexpr int historyDays = 333;
constexpr int rounds = 7;
// The copy also reads the source day, the shops that ordered already and each shop's
// region and packaging; measured at 1.1-1.2 of the plain inserts.
constexpr double target = 1.5;

const Table tables[] = {Table::Lurm, Table::Magazin, Table::Nezaj, Table::Prais};

// The day copied from, after the generated history, and the empty days copied onto.
const std::int64_t sourceDay = generate::dayNumber(historyDays + 10);
std::int64_t targetDay(int n) {
    return generate::dayNumber(historyDays + 20 + n);
}

void openAll() {
    for (Table t : tables)
        if (const StoreError e = Store::instance().open(t))
            fail("opening", e);
}

void closeAll() {
    for (Table t : tables)
        std::ignore = Store::instance().close(t);
}

// The source day: every shop orders every product, written as the order form writes an
// order with its lines.
void writeSourceDay(const Parameters& places) {
    Store& store = Store::instance();
    if (const StoreError e = store.begin({Table::Nezaj, Table::Prais}, 10000))
        fail("beginning the source day", e);
    for (int s = 0; s < shops; ++s) {
        Record order(Table::Nezaj);
        order.setNumber(NEZ::DATA, sourceDay);
        order.setText(NEZ::MAGAZIN, generate::shopName(s));
        order.setText(NEZ::REGION, generate::regionOfShop(s));
        for (int i = 1; i <= linesPerShop; ++i)
            order.setDecimal(NEZ::SHTUK, Decimal(1 + (s * 7 + i * 13) % 120), i);
        if (const orders::OrderSave saved = orders::saveOrderInTransaction(order, places);
            !saved.saved())
            fail("writing the source day", saved.error);
    }
    if (const StoreError e = store.commit())
        fail("committing the source day", e);
}

// Generates the tables in `dir` unless they are there already: the products and shops,
// 100,000 orders and the lines of 333 days, and the source day, 1,000,000 lines in all.
void prepare(const QString& dir) {
    QDir().mkpath(dir);
    SqliteStore& store = useTablesIn(dir);
    if (recordsIn(Table::Prais) == storedLines)
        return;
    for (Table t : tables)
        QFile::remove(QDir(dir).filePath(store.fileName(t)));
    QElapsedTimer clock;
    clock.start();
    StoreError e = generate::fillTable(Table::Lurm, linesPerShop);
    if (!e)
        e = generate::fillTable(Table::Magazin, shops);
    if (!e)
        e = generate::fillTable(Table::Nezaj, std::int64_t(shops) * historyDays);
    if (!e)
        e = generate::fillTable(Table::Prais, storedLines - sourceLines);
    if (e)
        fail("generating", e);
    openAll();
    Parameters places;
    QCoro::waitFor(loadProductPlaces(places));
    writeSourceDay(places);
    closeAll();
    std::printf("generated %lld lines in %lld ms\n", static_cast<long long>(storedLines),
                static_cast<long long>(clock.elapsed()));
}

// A fresh copy of the generated tables in `run`.
void copyTables(const QString& from, const QString& run) {
    const SqliteStore& store = useTablesIn(run);
    for (Table t : tables) {
        const QString name = store.fileName(t);
        QFile::remove(QDir(run).filePath(name));
        if (!QFile::copy(QDir(from).filePath(name), QDir(run).filePath(name))) {
            std::fprintf(stderr, "bench_repeat: cannot copy %s\n", qPrintable(name));
            std::exit(1);
        }
    }
}

// ---- the floor: plain SQLite ---------------------------------------------------------

class Sql {
public:
    explicit Sql(const QString& dir) {
        // Set up as the store sets up its own connection: a real main file beside the
        // tables, so that a commit over two files is atomic; both table files attached,
        // each with a rollback journal, full syncs and a 64 MiB page cache.
        const QString main = QDir(dir).filePath(QStringLiteral(".floor-main.db"));
        if (sqlite3_open(main.toUtf8().constData(), &m_db) != SQLITE_OK)
            die("open");
        sqlite3_busy_timeout(m_db, 10000);
        exec(QStringLiteral("ATTACH '%1' AS nez; ATTACH '%2' AS pra")
                 .arg(QDir(dir).filePath(QStringLiteral("NEZAJ.db")),
                      QDir(dir).filePath(QStringLiteral("PRAIS.db"))));
        for (const char* schema : {"nez", "pra"})
            exec(QStringLiteral("PRAGMA %1.journal_mode = DELETE; PRAGMA %1.synchronous = FULL; "
                                "PRAGMA %1.cache_size = -65536")
                     .arg(QLatin1String(schema)));
        QString orderColumns = QStringLiteral("data, region, magazin, upakovka, magazin_fold");
        QString orderValues = QStringLiteral("?1, ?2, ?3, ?4, ?5");
        for (int i = 1; i <= placeCount; ++i) {
            orderColumns += QStringLiteral(", shtuk_%1").arg(i);
            orderValues += QStringLiteral(", ?%1").arg(5 + i);
        }
        prepare(m_order, QStringLiteral("INSERT INTO nez.nezaj (%1) VALUES (%2)")
                             .arg(orderColumns, orderValues));
        prepare(m_line,
                QStringLiteral("INSERT INTO pra.prais (data, region, magazin, lurm, shtuk, "
                               "magazin_fold, lurm_fold) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        prepare(m_count, QStringLiteral("SELECT (SELECT count(*) FROM nez.nezaj WHERE data = ?1), "
                                        "(SELECT count(*) FROM pra.prais WHERE data = ?1), "
                                        "(SELECT total(shtuk) FROM pra.prais WHERE data = ?1)"));
    }
    ~Sql() {
        for (sqlite3_stmt* s : {m_order, m_line, m_count})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    // Inserts the orders and their lines in one transaction.
    void insert(const std::vector<Record>& orders, const std::vector<Record>& lines) {
        exec(QStringLiteral("BEGIN"));
        for (const Record& o : orders) {
            sqlite3_bind_int64(m_order, 1, o.number(NEZ::DATA));
            text(m_order, 2, o.text(NEZ::REGION));
            text(m_order, 3, o.text(NEZ::MAGAZIN));
            sqlite3_bind_int64(m_order, 4, o.number(NEZ::UPAKOVKA));
            text(m_order, 5, o.text(NEZ::MAGAZIN).toUpper());
            for (int i = 1; i <= placeCount; ++i)
                sqlite3_bind_int64(m_order, 5 + i, o.decimal(NEZ::SHTUK, i).units());
            step(m_order);
        }
        for (const Record& l : lines) {
            sqlite3_bind_int64(m_line, 1, l.number(PRA::DATA));
            text(m_line, 2, l.text(PRA::REGION));
            text(m_line, 3, l.text(PRA::MAGAZIN));
            text(m_line, 4, l.text(PRA::LURM));
            sqlite3_bind_int64(m_line, 5, l.decimal(PRA::SHTUK).units());
            text(m_line, 6, l.text(PRA::MAGAZIN).toUpper());
            text(m_line, 7, l.text(PRA::LURM).toUpper());
            step(m_line);
        }
        exec(QStringLiteral("COMMIT"));
    }

    // What SQLite holds for a day: orders, lines, and the sum of the lines' quantities.
    struct Day {
        std::int64_t orders, lines;
        double quantity;
    };
    Day count(std::int64_t day) {
        sqlite3_bind_int64(m_count, 1, day);
        if (sqlite3_step(m_count) != SQLITE_ROW)
            die("count");
        const Day d{sqlite3_column_int64(m_count, 0), sqlite3_column_int64(m_count, 1),
                    sqlite3_column_double(m_count, 2)};
        sqlite3_reset(m_count);
        return d;
    }

private:
    [[noreturn]] void die(const char* what) {
        std::fprintf(stderr, "bench_repeat: SQLite %s: %s\n", what, sqlite3_errmsg(m_db));
        std::exit(1);
    }
    void exec(const QString& sql) {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            die("exec");
    }
    void prepare(sqlite3_stmt*& s, const QString& sql) {
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            die("prepare");
    }
    static void text(sqlite3_stmt* s, int i, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void step(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE)
            die("insert");
        sqlite3_reset(s);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_order = nullptr;
    sqlite3_stmt* m_line = nullptr;
    sqlite3_stmt* m_count = nullptr;
};

// ---- the runs ----------------------------------------------------------------------

// Copies the source day onto `to` through the service; the time in milliseconds.
double repeatRun(std::int64_t to, const Parameters& places) {
    QElapsedTimer clock;
    clock.start();
    orders::DayCopy copy;
    if (const StoreError e = orders::planDayCopy(sourceDay, to, places, copy))
        fail("working out the copy", e);
    if (const StoreError e = orders::writeDayCopy(copy, places))
        fail("writing the copy", e);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (copy.orders.size() != std::size_t(shops))
        fail("the copy took another number of orders");
    return ms;
}

// Inserts the same rows onto `to` through plain SQLite; the time in milliseconds.
double floorRun(Sql& sql, std::int64_t to, const Parameters& places) {
    orders::DayCopy copy;
    if (const StoreError e = orders::planDayCopy(sourceDay, to, places, copy))
        fail("working out the rows", e);
    std::vector<Record> lines;
    for (const Record& order : copy.orders)
        for (Record& line : orders::linesOf(order, places))
            lines.push_back(std::move(line));
    QElapsedTimer clock;
    clock.start();
    sql.insert(copy.orders, lines);
    return double(clock.nsecsElapsed()) / 1e6;
}

// Every day written holds exactly the source day's orders and lines, counted by SQLite.
void check(Sql& sql, std::int64_t day, const Sql::Day& source) {
    const Sql::Day d = sql.count(day);
    if (d.orders != source.orders || d.lines != source.lines || d.quantity != source.quantity) {
        std::fprintf(stderr,
                     "bench_repeat: day %lld holds %lld orders, %lld lines, %.0f pieces; the "
                     "source day %lld, %lld, %.0f\n",
                     static_cast<long long>(day), static_cast<long long>(d.orders),
                     static_cast<long long>(d.lines), d.quantity,
                     static_cast<long long>(source.orders), static_cast<long long>(source.lines),
                     source.quantity);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    programName() = "bench_repeat";
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString base = QDir(root).filePath(QStringLiteral("base"));
    const QString run = QDir(root).filePath(QStringLiteral("run"));
    prepare(base);
    QDir().mkpath(run);
    copyTables(base, run);

    openAll();
    Parameters places;
    QCoro::waitFor(loadProductPlaces(places));
    Sql sql(run);
    const Sql::Day source = sql.count(sourceDay);
    if (source.orders != shops || source.lines != sourceLines)
        fail("the source day is not what was generated");

    // One of each first, to warm the caches; then rounds alternating which goes first.
    int day = 0;
    repeatRun(targetDay(day++), places);
    floorRun(sql, targetDay(day++), places);
    std::vector<double> repeats, floors;
    for (int r = 0; r < rounds; ++r) {
        for (int half = 0; half < 2; ++half) {
            const std::int64_t to = targetDay(day++);
            if ((r + half) % 2 == 0)
                repeats.push_back(repeatRun(to, places));
            else
                floors.push_back(floorRun(sql, to, places));
            check(sql, to, source);
        }
    }
    closeAll();

    const double copied = median(repeats), inserted = median(floors);
    std::printf("copy of %d orders with %lld lines onto an empty day, %lld lines stored\n", shops,
                static_cast<long long>(sourceLines), static_cast<long long>(storedLines));
    std::printf("%-34s %10.1f ms\n", "repeat orders (work out + write)", copied);
    std::printf("%-34s %10.1f ms\n", "plain SQLite inserts", inserted);
    std::printf("GOAL repeat.day_copy.300x30/plain_sqlite %.2f <= %g\n", copied / inserted, target);
    return 0;
}
