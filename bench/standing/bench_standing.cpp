// Standing orders benchmark.
//
//   day_500x30  making a day's orders from the standing orders of its weekday: 500 shops
//               ordering all 30 products (500 orders, 15,000 lines and 500 marks of the
//               orders made), with 1,000,000 lines already stored, through the service
//               (working out the day, then making it in one transaction), against the
//               floor: the same rows inserted with the plain SQLite C API in one
//               transaction, on a connection set up as the store's
//   sheet_open  the standing-orders sheet of a weekday for the 500 shops opened (shops,
//               standing orders, the window shown) over 1,000,000 stored order lines
//               against 1,000
//
//   bench_standing [DATA_DIR]
//
// DATA_DIR keeps the generated tables between runs (a temporary folder when not given);
// the making works on a fresh copy of them every run. The machine is noisy: the goals are
// ratios of medians measured side by side in one run.

#include "bench_support.h"
#include "data/open.h"
#include "data/places.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "generate.h"
#include "orders/orders.h"
#include "orders/standing_orders.h"
#include "screens/day_sheet_model.h"
#include "screens/standing_sheet.h"
#include "shell/windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <tuple>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int shops = 500;
constexpr int products = generate::productCount; // 30: every shop orders every product
constexpr std::int64_t dayLines = std::int64_t(shops) * products;
constexpr int historyDays = 333;
constexpr int rounds = 7;
constexpr double target = 1.5;

const std::vector<Table> tables{Table::Lurm,  Table::Region,  Table::Magazin, Table::Nezaj,
                                Table::Prais, Table::Postzaj, Table::Nevyvoz, Table::Postsdel};

// The empty days made, after the generated history.
std::int64_t madeDay(int n) {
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

StoreError createEmpty(Table t) {
    return Store::instance().create(t);
}

// Every shop's standing orders, Monday to Sunday, all thirty products each.
void writeStandingOrders(const Parameters& places) {
    Store& store = Store::instance();
    if (const StoreError e = store.open(Table::Postzaj))
        fail("opening the standing orders", e);
    if (const StoreError e = store.begin({Table::Postzaj}, 10000))
        fail("beginning the standing orders", e);
    for (int s = 0; s < shops; ++s)
        for (int d = 1; d <= orders::weekdayCount; ++d) {
            Record standing(Table::Postzaj);
            standing.setText(POS::MAGAZIN, generate::shopName(s));
            standing.setNumber(POS::DEN, d);
            std::array<int, placeCount + 1> quantity{};
            for (int i = 1; i <= products; ++i)
                quantity[i] = 1 + (s * 7 + i * 13 + d) % 120;
            orders::setStandingQuantities(standing, quantity, places);
            if (const StoreError e = store.add(standing))
                fail("adding a standing order", e);
        }
    if (const StoreError e = store.commit())
        fail("committing the standing orders", e);
    std::ignore = store.close(Table::Postzaj);
}

// The bakery in `dir` with `lines` order lines (and a tenth as many orders) stored, 500
// shops and their standing orders, unless it is there already.
void prepare(const QString& dir, std::int64_t lines) {
    QDir().mkpath(dir);
    SqliteStore& store = useTablesIn(dir);
    if (recordsIn(Table::Prais) == lines && recordsIn(Table::Postzaj) == shops * 7)
        return;
    for (Table t : allTables)
        QFile::remove(QDir(dir).filePath(store.fileName(t)));
    QElapsedTimer clock;
    clock.start();
    StoreError e = generate::fillTable(Table::Lurm, products);
    if (!e)
        e = generate::fillTable(Table::Region, generate::regionCount);
    if (!e)
        e = generate::fillTable(Table::Magazin, shops);
    if (!e)
        e = generate::fillTable(Table::Nezaj, lines / generate::linesPerOrder);
    if (!e)
        e = generate::fillTable(Table::Prais, lines);
    for (Table t : {Table::Postzaj, Table::Nevyvoz, Table::Postsdel})
        if (!e)
            e = createEmpty(t);
    if (e)
        fail("generating", e);
    if (const StoreError opened = store.open(Table::Lurm))
        fail("opening the products", opened);
    Parameters places;
    QCoro::waitFor(loadProductPlaces(places));
    std::ignore = store.close(Table::Lurm);
    writeStandingOrders(places);
    std::printf("generated %lld lines in %lld ms\n", static_cast<long long>(lines),
                static_cast<long long>(clock.elapsed()));
}

// A fresh copy of the generated tables in `run`.
void copyTables(const QString& from, const QString& run) {
    const SqliteStore& store = useTablesIn(run);
    for (Table t : tables) {
        const QString name = store.fileName(t);
        QFile::remove(QDir(run).filePath(name));
        if (!QFile::copy(QDir(from).filePath(name), QDir(run).filePath(name)))
            fail("copying the tables");
    }
}

// ---- the floor: plain SQLite ---------------------------------------------------------

class Sql {
public:
    explicit Sql(const QString& dir) {
        // Set up as the store sets up its own connection: a real main file beside the
        // tables, so that a commit over several files is atomic; the table files
        // attached, each with a rollback journal, full syncs and a 64 MiB page cache.
        const QString main = QDir(dir).filePath(QStringLiteral(".floor-main.db"));
        if (sqlite3_open(main.toUtf8().constData(), &m_db) != SQLITE_OK)
            die("open");
        sqlite3_busy_timeout(m_db, 10000);
        exec(QStringLiteral("ATTACH '%1' AS nez; ATTACH '%2' AS pra; ATTACH '%3' AS psd")
                 .arg(QDir(dir).filePath(QStringLiteral("NEZAJ.db")),
                      QDir(dir).filePath(QStringLiteral("PRAIS.db")),
                      QDir(dir).filePath(QStringLiteral("POSTSDEL.db"))));
        for (const char* schema : {"nez", "pra", "psd"})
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
        prepare(m_mark, QStringLiteral("INSERT INTO psd.postsdel (magazin, magazin_fold, data, "
                                       "nomer, vers) VALUES (?1, ?2, ?3, ?4, 1)"));
        prepare(m_count, QStringLiteral("SELECT (SELECT count(*) FROM nez.nezaj WHERE data = ?1), "
                                        "(SELECT count(*) FROM pra.prais WHERE data = ?1), "
                                        "(SELECT count(*) FROM psd.postsdel WHERE data = ?1)"));
    }
    ~Sql() {
        for (sqlite3_stmt* s : {m_order, m_line, m_mark, m_count})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    // Inserts the orders, their lines and their marks in one transaction.
    void insert(const std::vector<Record>& orders, const Parameters& places) {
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
            const std::int64_t position = sqlite3_last_insert_rowid(m_db);
            for (const Record& l : orders::linesOf(o, places)) {
                sqlite3_bind_int64(m_line, 1, l.number(PRA::DATA));
                text(m_line, 2, l.text(PRA::REGION));
                text(m_line, 3, l.text(PRA::MAGAZIN));
                text(m_line, 4, l.text(PRA::LURM));
                sqlite3_bind_int64(m_line, 5, l.decimal(PRA::SHTUK).units());
                text(m_line, 6, l.text(PRA::MAGAZIN).toUpper());
                text(m_line, 7, l.text(PRA::LURM).toUpper());
                step(m_line);
            }
            text(m_mark, 1, o.text(NEZ::MAGAZIN));
            text(m_mark, 2, o.text(NEZ::MAGAZIN).toUpper());
            sqlite3_bind_int64(m_mark, 3, o.number(NEZ::DATA));
            sqlite3_bind_int64(m_mark, 4, position);
            step(m_mark);
        }
        exec(QStringLiteral("COMMIT"));
    }

    struct Day {
        std::int64_t orders, lines, marks;
    };
    Day count(std::int64_t day) {
        sqlite3_bind_int64(m_count, 1, day);
        if (sqlite3_step(m_count) != SQLITE_ROW)
            die("count");
        const Day d{sqlite3_column_int64(m_count, 0), sqlite3_column_int64(m_count, 1),
                    sqlite3_column_int64(m_count, 2)};
        sqlite3_reset(m_count);
        return d;
    }

private:
    [[noreturn]] void die(const char* what) {
        std::fprintf(stderr, "bench_standing: SQLite %s: %s\n", what, sqlite3_errmsg(m_db));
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
    sqlite3_stmt* m_mark = nullptr;
    sqlite3_stmt* m_count = nullptr;
};

// ---- making a day ----------------------------------------------------------------------

// Makes `day` from the standing orders through the service; the time in milliseconds.
double standingRun(std::int64_t day, const Parameters& places) {
    QElapsedTimer clock;
    clock.start();
    orders::StandingDay plan;
    if (const StoreError e = orders::planStandingDay(day, places, plan))
        fail("working out the day", e);
    if (const StoreError e = orders::makeStandingDay(plan, places))
        fail("making the day", e);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (plan.orders.size() != std::size_t(shops))
        fail("the day took another number of orders");
    return ms;
}

// Inserts the same rows for `day` through plain SQLite; the time in milliseconds.
double floorRun(Sql& sql, std::int64_t day, const Parameters& places) {
    orders::StandingDay plan;
    if (const StoreError e = orders::planStandingDay(day, places, plan))
        fail("working out the rows", e);
    QElapsedTimer clock;
    clock.start();
    sql.insert(plan.orders, places);
    return double(clock.nsecsElapsed()) / 1e6;
}

void check(Sql& sql, std::int64_t day) {
    const Sql::Day d = sql.count(day);
    if (d.orders != shops || d.lines != dayLines || d.marks != shops) {
        std::fprintf(stderr, "bench_standing: day %lld holds %lld orders, %lld lines, %lld marks\n",
                     static_cast<long long>(day), static_cast<long long>(d.orders),
                     static_cast<long long>(d.lines), static_cast<long long>(d.marks));
        std::exit(1);
    }
}

double measureMaking(const QString& base, const QString& run) {
    QDir().mkpath(run);
    copyTables(base, run);
    openAll();
    Parameters places;
    QCoro::waitFor(loadProductPlaces(places));
    Sql sql(run);
    int day = 0;
    standingRun(madeDay(day++), places); // warm the caches
    floorRun(sql, madeDay(day++), places);
    std::vector<double> made, floors;
    for (int r = 0; r < rounds; ++r)
        for (int half = 0; half < 2; ++half) {
            const std::int64_t d = madeDay(day++);
            if ((r + half) % 2 == 0)
                made.push_back(standingRun(d, places));
            else
                floors.push_back(floorRun(sql, d, places));
            check(sql, d);
        }
    closeAll();
    const double service = median(made), plain = median(floors);
    std::printf("a day of %d orders with %lld lines made, 1,000,000 lines stored\n", shops,
                static_cast<long long>(dayLines));
    std::printf("%-34s %10.1f ms\n", "standing orders (work out + make)", service);
    std::printf("%-34s %10.1f ms\n", "plain SQLite inserts", plain);
    return service / plain;
}

// ---- the sheet ----------------------------------------------------------------------

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

StandingSheet* shownSheet() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sheet = w->findChild<StandingSheet*>(); sheet && !isClosed(sheet))
            return sheet;
    return nullptr;
}

StandingSheet* openSheet(const Parameters& window) {
    startScreen([window] { return runStandingSheet(window, 3); });
    settle();
    StandingSheet* sheet = shownSheet();
    if (!sheet)
        fail("opening the sheet");
    return sheet;
}

void closeSheet(StandingSheet* sheet) {
    outerWindow(sheet)->close();
    while (runningScreens() > 0)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The sheet's tables held open as another window of the frame would hold them, so that
// what is measured is the sheet, not the attaching of files.
struct Tables {
    TableUse use{
        {Table::Magazin, Table::Region, Table::Postzaj, Table::Nezaj, Table::Prais, Table::Lurm}};
    Tables() { QCoro::waitFor(use.open()); }
};

double measureOpen(const QString& dir, int samples) {
    useTablesIn(dir);
    Tables held;
    Parameters window;
    QCoro::waitFor(loadProductPlaces(window));
    closeSheet(openSheet(window)); // first touch of the file's pages
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer t;
        t.start();
        StandingSheet* sheet = openSheet(window);
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
        if (sheet->model()->rowCount() != shops || !sheet->model()->row(0).order)
            fail("the sheet shows the wrong shops");
        closeSheet(sheet);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    programName() = "bench_standing";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir temporary;
    const QString root = args.size() >= 2 ? args[1] : temporary.path();
    const QString large = QDir(root).filePath(QStringLiteral("standing-1m"));
    const QString small = QDir(root).filePath(QStringLiteral("standing-1k"));
    prepare(large, 1'000'000);
    prepare(small, 1'000);

    std::vector<double> openSmall, openLarge;
    for (int round = 0; round < 5; ++round) {
        openSmall.push_back(measureOpen(small, 9));
        openLarge.push_back(measureOpen(large, 9));
    }
    const double making = measureMaking(large, QDir(root).filePath(QStringLiteral("run")));

    const double opened1k = median(openSmall), opened1m = median(openLarge);
    std::printf("sheet open  1k %9.1f us   1M %9.1f us\n", opened1k, opened1m);
    std::printf("GOAL standing.day_500x30/plain_sqlite %.2f <= %g\n", making, target);
    std::printf("GOAL standing.sheet_open.1M/1k %.2f <= %g\n", opened1m / opened1k, target);
    return 0;
}
