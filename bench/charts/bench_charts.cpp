// Charts benchmark, on 1,000,000 generated order lines shaped like the bakery's (300
// shops, each ordering 10 of the 30 products every day: 333 days, about a year): the
// weekly series of each of the 30 products over the whole year, as the charts window
// reads them (one totals-by-group query per product), against the same GROUP BY in
// plain SQL through the SQLite C API on a warm connection with the store's cache size and
// the best index for it (a product's lines; SQLite's own choice, the days' index, reads
// three times as long), its rows put into the same weeks. Both must find the same quantities, or
// the run fails.
//
//   bench_charts [DATA_DIR]      DATA_DIR keeps the generated files between runs

#include "bench_support.h"
#include "data/open.h"
#include "data/record.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/warnings.h"
#include "generate.h"
#include "orders/order_charts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int rounds = 7;
constexpr std::int64_t lineCount = 1000000;
constexpr int days = 333;
// The store's page cache of a table, which the plain connection gets too.
constexpr int cacheKiB = 65536;

void prepare(const QString& dir) {
    QDir().mkpath(dir);
    SqliteStore& store = useTablesIn(dir);
    if (recordsIn(Table::Prais) == lineCount)
        return;
    for (Table t : {Table::Prais, Table::Lurm})
        QFile::remove(QDir(dir).filePath(store.fileName(t)));
    StoreError e = generate::fillTable(Table::Prais, lineCount);
    if (!e)
        e = generate::fillTable(Table::Lurm, generate::productCount);
    if (e)
        fail("generating", e);
}

const std::int64_t first = generate::dayNumber(0), last = generate::dayNumber(days - 1);

// Every product's weekly series through the store; the sum of all its points.
double storeSeries(double& total) {
    return timeMs([&] {
        total = 0;
        for (int p = 0; p < generate::productCount; ++p) {
            std::vector<orders::ChartPoint> points;
            if (StoreError e = orders::productSeries(generate::productName(p), first, last,
                                                     orders::ChartStep::Week, points))
                fail("charting", e);
            for (const orders::ChartPoint& point : points)
                total += point.quantity.toDouble();
        }
    });
}

struct PlainSql {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    explicit PlainSql(const QString& dir) {
        sqlite3_open_v2(QDir(dir).filePath(QStringLiteral("PRAIS.db")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db, QStringLiteral("PRAGMA cache_size=%1").arg(-cacheKiB).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
        if (sqlite3_prepare_v2(
                db,
                "SELECT data, sum(shtuk), count(*) FROM prais INDEXED BY pra_lur_key "
                "WHERE lurm_fold = ? "
                "AND data BETWEEN ? AND ? GROUP BY data",
                -1, &st, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(db));
    }
    ~PlainSql() {
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    // The same series: each product's days grouped by SQL, put into their weeks here.
    double series(double& total) {
        return timeMs([&] {
            total = 0;
            for (int p = 0; p < generate::productCount; ++p) {
                const QByteArray name = foldKey(generate::productName(p)).toUtf8();
                sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_STATIC);
                sqlite3_bind_int64(st, 2, first);
                sqlite3_bind_int64(st, 3, last);
                std::map<std::int64_t, double> weeks;
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const std::int64_t day = sqlite3_column_int64(st, 0);
                    weeks[orders::stepStart(day, orders::ChartStep::Week)] +=
                        double(sqlite3_column_int64(st, 1));
                }
                sqlite3_reset(st);
                for (const auto& [week, quantity] : weeks)
                    total += quantity;
            }
        });
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    programName() = "bench_charts";
    NoBoxes presenter;
    setWarningPresenter(&presenter);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString dir = root + QStringLiteral("/1M");
    prepare(dir);
    QCoro::waitFor(openCounted(Table::Prais));
    PlainSql plain(dir);

    // Once each before the timed rounds: both read from a warm cache.
    double storeTotal = 0, sqlTotal = 0;
    storeSeries(storeTotal);
    plain.series(sqlTotal);
    if (storeTotal != sqlTotal || storeTotal == 0)
        fail("the store's series and the plain SQL differ");
    std::vector<double> store, sql;
    for (int r = 0; r < rounds; ++r) {
        store.push_back(storeSeries(storeTotal));
        sql.push_back(plain.series(sqlTotal));
    }
    std::printf(
        "charts: 30 weekly series over %d days of %lld lines: store %.2f ms, plain SQL %.2f ms\n",
        days, static_cast<long long>(lineCount), median(store), median(sql));
    releaseCounted(Table::Prais);
    goal("charts.year_weekly/sql.1M", median(store) / median(sql), 1.5);
    return 0;
}
