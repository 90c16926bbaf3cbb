// Returns benchmark, on generated order lines shaped like the bakery's (300 shops, each
// ordering 10 products every day: 3,000 lines a day) and return lines (two products of
// every shop's day: 600 a day), 1,000,000 order lines and 200,000 return lines:
//   - the reload of the totals for a period with the returns beside them, as the totals
//     window does it: the order lines of every shop over 31 days totalled by product at
//     the places, and the return lines of the same days likewise;
//   - against the same two aggregates in plain SQL through the SQLite C API, on the same
//     files, warm, with the cache the store gives its tables. The lines and returns both
//     count must be the same, or the run fails.
//
//   bench_returns [DATA_DIR]      DATA_DIR keeps the generated files between runs

#include "bench_support.h"
#include "data/filter.h"
#include "data/open.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/warnings.h"
#include "generate.h"
#include "orders/orders.h"
#include "orders/returns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int rounds = 9;
constexpr int periodDays = 31;
constexpr std::int64_t orderLines = 1000000;
// The return lines of the same 333 days.
constexpr std::int64_t returnLines =
    orderLines / generate::linesPerDay * generate::returnLinesPerDay;
// The page cache the store gives each table file (KiB), for the plain connection too.
constexpr int cacheKiB = 65536;

void prepare(const QString& dir) {
    QDir().mkpath(dir);
    SqliteStore& store = useTablesIn(dir);
    if (recordsIn(Table::Prais) == orderLines && recordsIn(Table::Vozvrat) == returnLines)
        return;
    for (Table t : {Table::Prais, Table::Vozvrat, Table::Lurm})
        QFile::remove(QDir(dir).filePath(store.fileName(t)));
    StoreError e = generate::fillTable(Table::Prais, orderLines);
    if (!e)
        e = generate::fillTable(Table::Vozvrat, returnLines);
    if (!e)
        e = generate::fillTable(Table::Lurm, generate::productCount);
    if (e)
        fail("generating", e);
}

// The totals window's parameters: the places of the generated products (place i is
// product i - 1) and the 31 days from day 100 of the data on.
Parameters window() {
    Parameters p;
    for (int i = 1; i <= placeCount; ++i)
        p.izd[i] = generate::productName(i - 1);
    p.dn = generate::dayNumber(100);
    p.dk = generate::dayNumber(100 + periodDays - 1);
    return p;
}

struct Counted {
    std::int64_t lines = 0;
    std::int64_t returned = 0;
    Decimal delivered;
    Decimal back;
};

// The reload of the totals for a period with its returns, as the window does it.
double totalsReload(Parameters& w, Counted& c) {
    return timeMs([&] {
        const CompiledFilter f = compileFilter(orders::periodLines(orders::PeriodScope::AllShops),
                                               Table::Prais, parameterVariables(w));
        orders::PlaceTotals totals;
        if (const StoreError e = orders::totalLines(f.filter, w, totals); e != 0)
            fail("totalling", e);
        for (int i = 1; i <= placeCount; ++i)
            w.kol[i] = totals.quantity[i];
        c.lines = totals.lines;
        if (const StoreError e = orders::totalPeriodReturns(orders::PeriodScope::AllShops, w);
            e != 0)
            fail("totalling the returns", e);
        c.delivered = c.back = Decimal();
        for (int i = 1; i <= placeCount; ++i) {
            c.delivered += w.kol[i];
            c.back += w.returned[i];
        }
    });
}

// One table's aggregate by product over the period, through a plain connection.
class PlainAggregate {
public:
    PlainAggregate(const QString& file, const char* table) {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(m_db, QByteArray("PRAGMA cache_size=" + QByteArray::number(-cacheKiB)),
                     nullptr, nullptr, nullptr);
        const QByteArray sql = QByteArray("SELECT lurm, sum(shtuk), count(*) FROM ") + table +
                               " WHERE data BETWEEN ? AND ? GROUP BY lurm";
        sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_st, nullptr);
    }
    ~PlainAggregate() {
        sqlite3_finalize(m_st);
        sqlite3_close(m_db);
    }
    PlainAggregate(const PlainAggregate&) = delete;
    PlainAggregate& operator=(const PlainAggregate&) = delete;

    // The records counted and their quantities' sum.
    void run(const Parameters& w, std::int64_t& records, std::int64_t& sum) {
        records = sum = 0;
        sqlite3_bind_int64(m_st, 1, w.dn);
        sqlite3_bind_int64(m_st, 2, w.dk);
        while (sqlite3_step(m_st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(m_st, 1);
            records += sqlite3_column_int64(m_st, 2);
        }
        sqlite3_reset(m_st);
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    programName() = "bench_returns";
    NoBoxes presenter;
    setWarningPresenter(&presenter);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString dir = root + QStringLiteral("/1M");
    prepare(dir);

    useTablesIn(dir);
    TableUse tables({Table::Prais, Table::Vozvrat});
    QCoro::waitFor(tables.open());
    PlainAggregate plainLines(QDir(dir).filePath(QStringLiteral("PRAIS.db")), "prais");
    PlainAggregate plainReturns(QDir(dir).filePath(QStringLiteral("VOZVRAT.db")), "vozvrat");
    Parameters w = window();
    std::vector<double> store, sql;
    Counted counted;
    std::int64_t sqlLines = 0, sqlReturned = 0, sqlDelivered = 0, sqlBack = 0;
    // One warming round of each first, then the rounds side by side.
    for (int r = 0; r <= rounds; ++r) {
        const double s = totalsReload(w, counted);
        const double p = timeMs([&] {
            plainLines.run(w, sqlLines, sqlDelivered);
            plainReturns.run(w, sqlReturned, sqlBack);
        });
        if (r == 0)
            continue;
        store.push_back(s);
        sql.push_back(p);
    }
    // The returns the store counted: their number is not kept by the totals, their sum is.
    std::printf("totals of %d days with returns: %lld lines, %s delivered, %s returned "
                "(SQL %lld lines, %lld returns: %lld and %lld); %.2f ms, plain SQL %.2f ms\n",
                periodDays, static_cast<long long>(counted.lines),
                qPrintable(counted.delivered.toString()), qPrintable(counted.back.toString()),
                static_cast<long long>(sqlLines), static_cast<long long>(sqlReturned),
                static_cast<long long>(sqlDelivered), static_cast<long long>(sqlBack),
                median(store), median(sql));
    if (counted.lines != sqlLines ||
        counted.lines != std::int64_t(periodDays) * generate::linesPerDay)
        fail("the totals did not read the order lines of the period");
    if (counted.delivered != Decimal(sqlDelivered) || counted.back != Decimal(sqlBack) ||
        sqlReturned != std::int64_t(periodDays) * generate::returnLinesPerDay)
        fail("the totals did not add up the lines and returns of the period");
    goal("returns.period_totals/sql.1M", median(store) / median(sql), 1.3);
    return 0;
}
