// Period benchmark, on generated order lines shaped like the bakery's (300 shops, each
// ordering 10 products every day: 3,000 lines a day), 1,000,000 lines against 1,000:
//   - the reload of the orders of a shop for a period: the first page of its lines, their
//     number and its totals by place, for the 31 days that end on the first day of the
//     data (the same 10 lines in both sets, since no line lies before that day);
//   - the reload of the totals for a period over every shop's lines of the 31 days that
//     end on the first day of the data, on 1M against 10,000 lines (the smallest table
//     that holds that whole day: the same 3,000 lines in both sets);
//   - the reload of the totals for a period, over 31 days of every shop (93,000 lines),
//     against the plain SQL aggregate of the same lines through the SQLite C API; the
//     lines the totals count must be the lines the aggregate counts, or the run fails;
//   - the shop's reload on 1M against the same first page and totals through the C API.
// The plain side runs on one warm connection with the store's page cache (plain_sqlite.h).
//
//   bench_period [DATA_DIR]      DATA_DIR keeps the generated files between runs

#include "bench_support.h"
#include "data/filter.h"
#include "data/open.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/warnings.h"
#include "generate.h"
#include "lists/list_pager.h"
#include "orders/orders.h"
#include "plain_sqlite.h"

#include <QCoreApplication>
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

constexpr int rounds = 7;
constexpr int pageRows = 20;
constexpr int periodDays = 31;

struct DataSet {
    QString dir;
    std::int64_t lines;
};

void prepare(const DataSet& set) {
    QDir().mkpath(set.dir);
    SqliteStore& store = useTablesIn(set.dir);
    if (recordsIn(Table::Prais) == set.lines)
        return;
    for (Table t : {Table::Prais, Table::Lurm})
        QFile::remove(QDir(set.dir).filePath(store.fileName(t)));
    StoreError e = generate::fillTable(Table::Prais, set.lines);
    if (!e)
        e = generate::fillTable(Table::Lurm, generate::productCount);
    if (e)
        fail("generating", e);
}

// A window's parameters: the places of the generated products (place i is product
// i - 1), shop 0 and the 31 days that end on day `last` of the data.
Parameters window(int last) {
    Parameters p;
    for (int i = 1; i <= placeCount; ++i)
        p.izd[i] = generate::productName(i - 1);
    p.mag = generate::shopName(0);
    p.dn = generate::dayNumber(last - periodDays + 1);
    p.dk = generate::dayNumber(last);
    return p;
}

// The reload of the orders of a shop for a period: the first page, the count and the
// totals, as the list engine and the screen do them at every reload.
double ordersReload(const Parameters& w, orders::PlaceTotals& totals) {
    return timeMs([&] {
        const CompiledFilter f = compileFilter(orders::periodLines(orders::PeriodScope::OneShop),
                                               Table::Prais, parameterVariables(w));
        ListPager pager(Table::Prais, PRA::MAG_KEY, f.filter);
        pager.setVisibleRows(pageRows);
        if (const StoreError e = pager.refreshFromTop(); e != 0)
            fail("reading the page", e);
        if (const StoreError e = orders::totalLines(f.filter, w, totals); e != 0)
            fail("totalling", e);
    });
}

// The reload of the totals for a period: the totals of every shop's lines of the period
// (the window's hidden list shows one row, which costs nothing beside them).
double totalsReload(const Parameters& w, orders::PlaceTotals& totals) {
    return timeMs([&] {
        const CompiledFilter f = compileFilter(orders::periodLines(orders::PeriodScope::AllShops),
                                               Table::Prais, parameterVariables(w));
        if (const StoreError e = orders::totalLines(f.filter, w, totals); e != 0)
            fail("totalling", e);
    });
}

// The same totals by plain SQL over the same file, on a connection kept open (warm).
double sqlTotals(PlainSqlite& sql, const Parameters& w, std::int64_t& lines) {
    lines = 0;
    return timeMs([&] {
        sqlite3_stmt* st = sql.statement("SELECT lurm, sum(shtuk), count(*) FROM prais WHERE "
                                         "data BETWEEN ?1 AND ?2 GROUP BY lurm");
        PlainSqlite::bind(st, 1, w.dn);
        PlainSqlite::bind(st, 2, w.dk);
        while (sqlite3_step(st) == SQLITE_ROW)
            lines += sqlite3_column_int64(st, 2);
    });
}

// The shop's reload by plain SQL: the first page of its lines in the list's order (every
// column taken out), and its totals by product with their number.
double sqlOrdersReload(PlainSqlite& sql, const Parameters& w, std::int64_t& lines) {
    lines = 0;
    return timeMs([&] {
        const auto bindShop = [&](sqlite3_stmt* st) {
            PlainSqlite::bind(st, 1, foldKey(w.mag));
            PlainSqlite::bind(st, 2, w.mag);
            PlainSqlite::bind(st, 3, w.dn);
            PlainSqlite::bind(st, 4, w.dk);
        };
        sqlite3_stmt* page = sql.statement(
            "SELECT * FROM prais WHERE magazin_fold = ?1 AND magazin = ?2 AND data BETWEEN ?3 "
            "AND ?4 ORDER BY magazin_fold, data, id LIMIT " +
            std::to_string(pageRows));
        bindShop(page);
        std::ignore = sql.rows(page);
        sqlite3_stmt* sums =
            sql.statement("SELECT lurm, sum(shtuk), count(*) FROM prais WHERE magazin_fold = ?1 "
                          "AND magazin = ?2 AND data BETWEEN ?3 AND ?4 GROUP BY lurm_fold");
        bindShop(sums);
        while (sqlite3_step(sums) == SQLITE_ROW)
            lines += sqlite3_column_int64(sums, 2);
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    programName() = "bench_period";
    NoBoxes presenter;
    setWarningPresenter(&presenter);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const DataSet small{root + QStringLiteral("/1k"), 1000};
    const DataSet day{root + QStringLiteral("/10k"), 10000};
    const DataSet big{root + QStringLiteral("/1M"), 1000000};
    prepare(small);
    prepare(day);
    prepare(big);

    // The reload of the orders of shop 0: the 31 days ending on the first day of the
    // data hold the same 10 lines in both sets.
    std::vector<double> orders[2], firstDay[2];
    std::int64_t ordersLines[2] = {0, 0}, firstDayLines[2] = {0, 0};
    // The totals of the 31 days from day 100 on, inside the 1M set.
    const Parameters month = window(100 + periodDays - 1);
    std::vector<double> totals, sql, plainOrders;
    std::int64_t totalsLines = 0, sqlLines = 0, plainOrdersLines = 0;
    PlainSqlite plain(big.dir, false);
    std::ignore = sqlTotals(plain, month, sqlLines); // its pages read once
    for (int r = 0; r < rounds; ++r)
        for (int s = 0; s < 2; ++s) {
            const DataSet& set = s == 0 ? small : big;
            useTablesIn(set.dir);
            TableUse tables({Table::Prais});
            QCoro::waitFor(tables.open());
            orders::PlaceTotals t;
            orders[s].push_back(ordersReload(window(0), t));
            ordersLines[s] = t.lines;
            tables.release();
            // The totals of every shop over the 31 days ending on the first day.
            useTablesIn(s == 0 ? day.dir : big.dir);
            TableUse dayTables({Table::Prais});
            QCoro::waitFor(dayTables.open());
            firstDay[s].push_back(totalsReload(window(0), t));
            firstDayLines[s] = t.lines;
            dayTables.release();
            if (s == 1) {
                useTablesIn(set.dir);
                TableUse bigTables({Table::Prais});
                QCoro::waitFor(bigTables.open());
                totals.push_back(totalsReload(month, t));
                totalsLines = t.lines;
                bigTables.release();
                sql.push_back(sqlTotals(plain, month, sqlLines));
                plainOrders.push_back(sqlOrdersReload(plain, window(0), plainOrdersLines));
            }
        }
    std::printf("orders of a shop for a period: %lld lines on 1k, %lld on 1M; %.2f ms / %.2f ms\n",
                static_cast<long long>(ordersLines[0]), static_cast<long long>(ordersLines[1]),
                median(orders[0]), median(orders[1]));
    std::printf("totals of %d days: %lld lines (SQL %lld); %.2f ms, plain SQL %.2f ms\n",
                periodDays, static_cast<long long>(totalsLines), static_cast<long long>(sqlLines),
                median(totals), median(sql));
    std::printf("the shop's reload on 1M through the C API: %.2f ms\n", median(plainOrders));
    if (ordersLines[0] != ordersLines[1] || ordersLines[0] == 0 ||
        plainOrdersLines != ordersLines[1])
        fail("the period of the shop does not hold the same lines in both sets");
    std::printf("totals of the first day's month: %lld lines on 10k, %lld on 1M; %.2f ms / %.2f "
                "ms\n",
                static_cast<long long>(firstDayLines[0]), static_cast<long long>(firstDayLines[1]),
                median(firstDay[0]), median(firstDay[1]));
    if (firstDayLines[0] != firstDayLines[1] || firstDayLines[0] != generate::linesPerDay)
        fail("the first day's month does not hold the same lines in both sets");
    if (totalsLines != sqlLines || totalsLines != std::int64_t(periodDays) * generate::linesPerDay)
        fail("the totals did not read the lines of the period");
    goal("period.orders_reload.1M/1k", median(orders[1]) / median(orders[0]), 2);
    goal("period.totals_reload.1M/10k", median(firstDay[1]) / median(firstDay[0]), 2);
    goal("period.totals_31_days/sql.1M", median(totals) / median(sql), 1.5);
    goal("period.orders_reload/plain_sqlite.1M", median(orders[1]) / median(plainOrders), 2.5);
    return 0;
}
