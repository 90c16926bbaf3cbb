// Orders benchmark, on generated order lines shaped like the bakery's (300 shops, each
// ordering on every day, one line per shop, day and product), 1,000,000 lines against
// 10,000 lines (the smallest table that holds a whole day of 3,000 lines, so that the
// day read on both sizes has the same lines):
//   - an order of 30 lines confirmed, changed and deleted through the order services and
//     the integrity routines, as the order form does it, on both sizes and against the
//     same rows written through the plain SQLite C API (plain_sqlite.h);
//   - the processing list opened for one day: its first page and the day's totals;
//   - the day's totals against the plain SQL aggregate over the same lines, on a warm
//     connection with the store's cache;
//   - the removal of the oldest 300,000 lines with their orders, against the plain SQL
//     DELETE of the same rows in one transaction with the removal's cache (each on a copy
//     of the 1M tables).
//
//   bench_orders [DATA_DIR]      DATA_DIR keeps the generated files between runs

#include "bench_support.h"
#include "data/filter.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/warnings.h"
#include "generate.h"
#include "lists/list_pager.h"
#include "orders/orders.h"
#include "orders/removal.h"
#include "plain_sqlite.h"
#include "processing_open_floor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <tuple>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int rounds = 5;
constexpr int pageRows = 20;

struct DataSet {
    QString dir;
    std::int64_t lines;
};

std::int64_t ordersFor(std::int64_t lines) {
    return lines / generate::linesPerOrder;
}

void prepare(const DataSet& set) {
    QDir().mkpath(set.dir);
    SqliteStore& store = useTablesIn(set.dir);
    if (recordsIn(Table::Prais) == set.lines)
        return;
    for (Table t : {Table::Prais, Table::Nezaj, Table::Lurm})
        QFile::remove(QDir(set.dir).filePath(store.fileName(t)));
    StoreError e = generate::fillTable(Table::Prais, set.lines);
    if (!e)
        e = generate::fillTable(Table::Nezaj, ordersFor(set.lines));
    if (!e)
        e = generate::fillTable(Table::Lurm, generate::productCount);
    if (e)
        fail("generating", e);
}

// The places of the generated products: place i is product i - 1.
Parameters places(std::int64_t day) {
    Parameters p;
    p.data = day;
    for (int i = 1; i <= placeCount; ++i)
        p.izd[i] = generate::productName(i - 1);
    return p;
}

// One order of 30 lines for a shop on a day past the data: confirmed, changed, deleted.
struct OrderTimes {
    double save = 0, change = 0, remove = 0;
};

// An order of 30 lines for a shop on a day past the data.
Record newOrder(std::int64_t day, int shop) {
    Record order(Table::Nezaj);
    order.setNumber(NEZ::DATA, day);
    order.setText(NEZ::MAGAZIN, generate::shopName(shop));
    order.setText(NEZ::REGION, generate::regionOfShop(shop));
    for (int i = 1; i <= placeCount; ++i)
        order.setDecimal(NEZ::SHTUK, Decimal::fromUnits(i, 0), i);
    return order;
}

OrderTimes orderRound(const Parameters& window, int shop) {
    OrderTimes t;
    Record order = newOrder(window.data, shop);
    t.save = timeMs([&] {
        if (const orders::OrderSave saved = orders::saveOrder(order, window); !saved.saved())
            fail("saving an order", saved.error);
    });
    for (int i = 1; i <= placeCount; ++i)
        order.setDecimal(NEZ::SHTUK, Decimal::fromUnits(i + 1, 0), i);
    t.change = timeMs([&] {
        if (const orders::OrderSave saved = orders::saveOrder(order, window); !saved.saved())
            fail("changing an order", saved.error);
    });
    t.remove = timeMs([&] {
        if (QCoro::waitFor(deleteRecord(order)) != Integrity::Done)
            fail("deleting an order");
    });
    return t;
}

// The processing list's opening for a day: the first page and the day's totals.
double processingOpen(const Parameters& window) {
    return timeMs([&] {
        const CompiledFilter f = compileFilter(QStringLiteral("(PRA:data=data)"), Table::Prais,
                                               parameterVariables(window));
        ListPager pager(Table::Prais, PRA::MAG_KEY, f.filter);
        pager.setVisibleRows(pageRows);
        if (const StoreError e = pager.refreshFromTop(); e != 0)
            fail("reading the page", e);
        orders::PlaceTotals totals;
        if (const StoreError e = orders::totalLines(f.filter, window, totals); e != 0)
            fail("totalling", e);
    });
}

double dayTotals(const Parameters& window) {
    return timeMs([&] {
        const CompiledFilter f = compileFilter(QStringLiteral("(PRA:data=data)"), Table::Prais,
                                               parameterVariables(window));
        orders::PlaceTotals totals;
        if (const StoreError e = orders::totalLines(f.filter, window, totals); e != 0)
            fail("totalling", e);
    });
}

// The same totals by plain SQL over the same file, on a connection kept open (warm),
// through the fastest index measured: the day's lines by shop, which are in the order
// they were stored (SQLite's own choice, by product, jumps about the table).
// The orders written in between invalidate this connection's page cache (the store's own
// connection keeps its cache over its writes), so the totals run once untimed first.
double sqlDayTotals(PlainSqlite& sql, std::int64_t day) {
    const auto totals = [&] {
        sqlite3_stmt* st = sql.statement("SELECT lurm, sum(shtuk), count(*) FROM prais INDEXED BY "
                                         "pra_aux_data_mag WHERE data = ?1 GROUP BY lurm");
        PlainSqlite::bind(st, 1, day);
        if (sql.rows(st) != generate::productCount)
            fail("the plain day totals read the wrong products");
    };
    totals();
    return timeMs(totals);
}

// The same order written, changed and deleted through the plain C API: the rows are made
// beforehand, only their writing is timed.
OrderTimes plainOrderRound(PlainOrders& plain, const Parameters& window, int shop) {
    OrderTimes t;
    Record order = newOrder(window.data, shop);
    const std::vector<Record> lines = orders::linesOf(order, window);
    t.save = timeMs([&] { plain.save(order, lines); });
    for (int i = 1; i <= placeCount; ++i)
        order.setDecimal(NEZ::SHTUK, Decimal::fromUnits(i + 1, 0), i);
    const std::vector<Record> changed = orders::linesOf(order, window);
    t.change = timeMs([&] { plain.change(order, changed); });
    t.remove = timeMs([&] { plain.remove(order); });
    return t;
}

// The order form's writes on the 1M tables against the same rows written plainly, round
// by round, alternating which goes first, each order on a shop and day of its own:
// [0] through the order services, [1] plain.
struct WriteFloors {
    std::vector<double> save[2], change[2], remove[2];
};

WriteFloors orderWritesAgainstPlain(const DataSet& set, int rounds) {
    WriteFloors out;
    useTablesIn(set.dir);
    TableUse tables({Table::Nezaj, Table::Prais});
    QCoro::waitFor(tables.open());
    PlainSqlite sql(set.dir);
    PlainOrders plain(sql);
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 2; ++k) {
            const int side = (r + k) % 2;
            const Parameters window = places(generate::dayNumber(100100 + r));
            const int shop = 2 * (r * 37 % (generate::shopCount / 2)) + side;
            const OrderTimes t =
                side == 0 ? orderRound(window, shop) : plainOrderRound(plain, window, shop);
            out.save[side].push_back(t.save);
            out.change[side].push_back(t.change);
            out.remove[side].push_back(t.remove);
        }
    tables.release();
    return out;
}

void copyTables(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const char* name : {"PRAIS.db", "NEZAJ.db", "LURM.db"}) {
        QFile::remove(QDir(to).filePath(QString::fromLatin1(name)));
        QFile::copy(QDir(from).filePath(QString::fromLatin1(name)),
                    QDir(to).filePath(QString::fromLatin1(name)));
    }
}

double removalThroughTheApplication(const QString& dir, std::int64_t lastDay) {
    useTablesIn(dir);
    TableUse tables({Table::Nezaj, Table::Prais});
    QCoro::waitFor(tables.open());
    orders::Removal removal(lastDay);
    const double ms = timeMs([&] {
        if (const StoreError e = removal.begin())
            fail("beginning the removal", e);
        while (!removal.done())
            if (const StoreError e = removal.step(5000))
                fail("removing", e);
        if (const StoreError e = removal.commit())
            fail("committing the removal", e);
    });
    tables.release();
    return ms;
}

double removalBySql(const QString& dir, std::int64_t lastDay) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(dir).filePath(QStringLiteral(".plain.db")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const QString attach = QStringLiteral("ATTACH '%1' AS p; ATTACH '%2' AS n")
                               .arg(QDir(dir).filePath(QStringLiteral("PRAIS.db")),
                                    QDir(dir).filePath(QStringLiteral("NEZAJ.db")));
    sqlite3_exec(db, attach.toUtf8().constData(), nullptr, nullptr, nullptr);
    // The removal's own connection keeps up to 256 MiB of pages per file; so does this one.
    sqlite3_exec(db,
                 "PRAGMA p.synchronous=FULL; PRAGMA n.synchronous=FULL; PRAGMA "
                 "p.cache_size=-262144; PRAGMA n.cache_size=-262144",
                 nullptr, nullptr, nullptr);
    const QByteArray sql = QStringLiteral("BEGIN; DELETE FROM p.prais WHERE data <= %1; "
                                          "DELETE FROM n.nezaj WHERE data <= %1; COMMIT")
                               .arg(lastDay)
                               .toUtf8();
    const double ms = timeMs([&] {
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(db));
    });
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the processing list opens its window
    QApplication app(argc, argv);
    programName() = "bench_orders";
    NoBoxes presenter;
    setWarningPresenter(&presenter);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const DataSet small{root + QStringLiteral("/10k"), 10000};
    const DataSet big{root + QStringLiteral("/1M"), 1000000};
    prepare(small);
    prepare(big);

    std::vector<double> save[2], change[2], remove[2], open[2], totals, sql;
    PlainSqlite plainLines(big.dir, false);
    for (int r = 0; r < rounds; ++r)
        for (int s = 0; s < 2; ++s) {
            const DataSet& set = s == 0 ? small : big;
            useTablesIn(set.dir);
            // The tables the orders window holds: the orders, their lines and history,
            // and the settings of the cut-off.
            TableUse tables({Table::Nezaj, Table::Prais, Table::Istorija, Table::Nastroj});
            QCoro::waitFor(tables.open());
            const Parameters past = places(generate::dayNumber(100000 + r));
            const OrderTimes t = orderRound(past, r * 37 % generate::shopCount);
            save[s].push_back(t.save);
            change[s].push_back(t.change);
            remove[s].push_back(t.remove);
            // A day inside the data of both sets: the first.
            const Parameters first = places(generate::dayNumber(0));
            open[s].push_back(processingOpen(first));
            if (s == 1) {
                totals.push_back(dayTotals(first));
                sql.push_back(sqlDayTotals(plainLines, first.data));
            }
            tables.release();
        }
    goal("orders.save.1M/10k", median(save[1]) / median(save[0]), 2);
    goal("orders.change.1M/10k", median(change[1]) / median(change[0]), 2);
    goal("orders.delete.1M/10k", median(remove[1]) / median(remove[0]), 2);
    goal("orders.processing_open.1M/10k", median(open[1]) / median(open[0]), 2);
    goal("orders.day_totals/sql.1M", median(totals) / median(sql), 1.5);
    bench::processingOpenAgainstFloor(big.dir, places(generate::dayNumber(0)), 41);

    const WriteFloors writes = orderWritesAgainstPlain(big, 15);
    std::printf("an order of 30 lines on 1M, ms (order services / plain C API): save %.2f / "
                "%.2f, change %.2f / %.2f, delete %.2f / %.2f\n",
                median(writes.save[0]), median(writes.save[1]), median(writes.change[0]),
                median(writes.change[1]), median(writes.remove[0]), median(writes.remove[1]));
    goal("orders.save/plain_sqlite", median(writes.save[0]) / median(writes.save[1]), 1.5);
    goal("orders.change/plain_sqlite", median(writes.change[0]) / median(writes.change[1]), 1.5);
    goal("orders.delete/plain_sqlite", median(writes.remove[0]) / median(writes.remove[1]), 1.5);

    // The oldest 300,000 lines: the first 100 days of 3,000 lines.
    const std::int64_t lastDay = generate::dayNumber(300000 / generate::linesPerDay - 1);
    std::vector<double> app1, plain;
    for (int r = 0; r < 3; ++r) {
        const QString a = root + QStringLiteral("/removal-app"),
                      b = root + QStringLiteral("/removal-sql");
        useTablesIn(root);
        copyTables(big.dir, a);
        copyTables(big.dir, b);
        app1.push_back(removalThroughTheApplication(a, lastDay));
        plain.push_back(removalBySql(b, lastDay));
    }
    useTablesIn(root);
    goal("removal.oldest_300k/sql_delete.1M", median(app1) / median(plain), 2);
    return 0;
}
