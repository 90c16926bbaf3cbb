// History benchmark:
//   - an order of 30 places changed through the order services, which write its 30 rows
//     of history and check the cut-off in the save's transaction, against the same save
//     without either (the order and its lines in one transaction over NEZAJ and PRAIS, as
//     the services wrote it before there was a history); the two alternate save by save,
//     on the same files, so that the disk's stalls fall on both;
//   - the history window's read of a day of 15,000 rows, among 10,000,000 rows of other
//     days against 10,000, and against the plain SQLite C API reading the same day's rows
//     by the same index on the big file.
// The filler rows are written with the SQLite C API in one bulk transaction (the files
// are the store's own: created by it, checked by it at every open), so that 10M rows are
// ready in seconds; they stay in the data folder for later runs.
//
//   bench_history [DATA_DIR]

#include "bench_support.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/warnings.h"
#include "generate.h"
#include "orders/history.h"
#include "orders/orders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <tuple>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int saveRounds = 61;
constexpr int readRounds = 9;
constexpr std::int64_t dayRows = 15000;
constexpr std::int64_t rowsPerFillerDay = 3000;
constexpr std::int64_t firstDay = 2460000;
// The day the window reads: among the filler days of the big set, after those of the small.
constexpr std::int64_t readDay = firstDay + 1500;

// ---- saving -------------------------------------------------------------------------------

Parameters places(std::int64_t day) {
    Parameters p;
    p.data = day;
    for (int i = 1; i <= placeCount; ++i)
        p.izd[i] = generate::productName(i - 1);
    return p;
}

// The save as it was before the history: the shop's other order looked for, the order
// written back, its lines replaced, all in one transaction over NEZAJ and PRAIS.
void saveWithoutHistory(Record& order, const Parameters& window) {
    Store& store = Store::instance();
    if (StoreError e = store.begin({Table::Nezaj, Table::Prais}, transactionWaitMs))
        fail("beginning the plain save", e);
    Record other(Table::Nezaj);
    bool found = false;
    StoreError e = orders::findOrder(order.text(NEZ::MAGAZIN), order.number(NEZ::DATA), other,
                                     found, order.rowId());
    Record before(Table::Nezaj);
    if (!e)
        e = store.reget(before, order.rowId());
    if (!e)
        e = store.put(order);
    if (!e)
        e = deleteDependentRows(before);
    for (Record& line : orders::linesOf(order, window))
        if (!e)
            e = store.add(line);
    if (!e)
        e = store.commit();
    if (e || found)
        fail("the plain save", e);
}

// Each round changes every place of two orders, one through the services and one
// without the history, in turn.
void orderSaves(const QString& dir) {
    QDir().mkpath(dir);
    useTablesIn(dir);
    if (recordsIn(Table::Prais) != 10000) {
        for (Table t : {Table::Prais, Table::Nezaj, Table::Istorija, Table::Nastroj})
            QFile::remove(QDir(dir).filePath(SqliteStore::instance().fileName(t)));
        if (StoreError e = generate::fillTable(Table::Prais, 10000))
            fail("generating the lines", e);
    }
    // The tables an order window holds open.
    TableUse tables({Table::Nezaj, Table::Prais, Table::Istorija, Table::Nastroj});
    QCoro::waitFor(tables.open());
    const Parameters window = places(firstDay + 100000);
    Record withHistory(Table::Nezaj), without(Table::Nezaj);
    for (auto [order, shop] : {std::pair{&withHistory, 1}, std::pair{&without, 2}}) {
        order->setNumber(NEZ::DATA, window.data);
        order->setText(NEZ::MAGAZIN, generate::shopName(shop) + QStringLiteral(" история"));
        for (int i = 1; i <= placeCount; ++i)
            order->setDecimal(NEZ::SHTUK, Decimal(i), i);
        if (!orders::saveOrder(*order, window).saved())
            fail("adding an order");
    }
    std::vector<double> timesWith, timesWithout;
    for (int r = 0; r < saveRounds; ++r) {
        for (Record* order : {&withHistory, &without})
            for (int i = 1; i <= placeCount; ++i)
                order->setDecimal(NEZ::SHTUK, Decimal(i + r + 1), i);
        timesWith.push_back(timeMs([&] {
            if (const orders::OrderSave saved = orders::saveOrder(withHistory, window);
                !saved.saved())
                fail("saving with the history", saved.error);
        }));
        timesWithout.push_back(timeMs([&] { saveWithoutHistory(without, window); }));
    }
    tables.release();
    std::printf("order save: with history %.2f ms, without %.2f ms (medians of %d)\n",
                median(timesWith), median(timesWithout), saveRounds);
    goal("history.order_save/without_history", median(timesWith) / median(timesWithout), 1.3);
}

// ---- reading a day ------------------------------------------------------------------------

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Appends `rows` rows of history on `day` (order numbers from `firstOrder` on), four rows
// an order, as a day's typing leaves them.
void insertRows(sqlite3_stmt* insert, std::int64_t day, std::int64_t rows,
                std::int64_t firstOrder) {
    static const QByteArray shops[] = {QStringLiteral("Магазин 001").toUtf8(),
                                       QStringLiteral("Ромашка").toUtf8(),
                                       QStringLiteral("Колосок").toUtf8()};
    static const QByteArray product = QStringLiteral("Батон нарезной").toUtf8();
    for (std::int64_t i = 0; i < rows; ++i) {
        sqlite3_bind_int64(insert, 1, firstOrder + i / 4);
        sqlite3_bind_int64(insert, 2, day);
        const QByteArray& shop = shops[i % 3];
        sqlite3_bind_text(insert, 3, shop.constData(), int(shop.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 4, 1798761600000LL + day * 1000 + i);
        sqlite3_bind_text(insert, 5, "user3", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, "station1", -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 7, i % 4 == 0 ? 1 : 2);
        sqlite3_bind_int64(insert, 8, 1 + i % placeCount);
        sqlite3_bind_text(insert, 9, product.constData(), int(product.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 10, i % 60);
        sqlite3_bind_int64(insert, 11, (i + 7) % 60);
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail("inserting history rows");
        sqlite3_reset(insert);
    }
}

// A history table of `filler` rows on other days and the day read: created by the store,
// filled in one bulk transaction through the C API.
void prepareHistory(const QString& dir, std::int64_t filler) {
    QDir().mkpath(dir);
    SqliteStore& store = useTablesIn(dir);
    if (recordsIn(Table::Istorija) == filler + dayRows)
        return;
    const QString file = QDir(dir).filePath(store.fileName(Table::Istorija));
    QFile::remove(file);
    if (StoreError e = store.create(Table::Istorija))
        fail("creating the history", e);
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        fail("opening the history file");
    // Generated data: no journal while it is written.
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-400000");
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO istorija (zajavka, data, magazin, vremja, kto, stancija, "
                       "dejstvie, mesto, lurm, bylo, stalo) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    std::int64_t order = 1, written = 0;
    for (std::int64_t day = firstDay; written < filler; ++day) {
        const std::int64_t rows =
            day == readDay ? dayRows : std::min(rowsPerFillerDay, filler - written);
        insertRows(insert, day, rows, order);
        order += rows / 4 + 1;
        if (day != readDay)
            written += rows;
    }
    if (readDay >= firstDay + (filler + rowsPerFillerDay - 1) / rowsPerFillerDay)
        insertRows(insert, readDay, dayRows, order); // after the small set's days
    sqlite3_finalize(insert);
    if (exec(db, "COMMIT") != SQLITE_OK)
        fail(sqlite3_errmsg(db));
    // The statistics the store keeps after a bulk load, bounded as its own analysis is.
    exec(db, "PRAGMA analysis_limit=1000; ANALYZE");
    sqlite3_close(db);
    std::printf("history of %lld rows written in %.1f s\n", (long long)(filler + dayRows),
                double(clock.elapsed()) / 1000.0);
}

// The window's read: every row of the day, of every user, through the order services.
double dayThroughTheStore(const QString& dir) {
    useTablesIn(dir);
    TableUse tables({Table::Istorija});
    QCoro::waitFor(tables.open());
    std::vector<orders::HistoryEntry> rows;
    const double ms = timeMs([&] {
        if (StoreError e = orders::historyOfDay(readDay, std::nullopt, rows))
            fail("reading the day", e);
    });
    if (std::int64_t(rows.size()) != dayRows)
        fail("the day's rows");
    tables.release();
    return ms;
}

// The same rows by the plain C API, each made into the entry the window shows, in the
// same order: the same work without the store.
double dayByPlainSqlite(const QString& dir) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(dir).filePath(QStringLiteral("ISTORIJA.db")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, ver, zajavka, data, magazin, vremja, kto, sajt, stancija, "
                       "dejstvie, pozdno, mesto, lurm, bylo, stalo FROM istorija WHERE data = ? "
                       "ORDER BY data, id",
                       -1, &st, nullptr);
    std::vector<orders::HistoryEntry> entries;
    const auto text = [st](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
    };
    const double ms = timeMs([&] {
        sqlite3_bind_int64(st, 1, readDay);
        while (sqlite3_step(st) == SQLITE_ROW)
            entries.push_back(
                {.order = sqlite3_column_int64(st, 2),
                 .day = sqlite3_column_int64(st, 3),
                 .shop = text(4),
                 .at = sqlite3_column_int64(st, 5),
                 .login = text(6),
                 .web = sqlite3_column_int64(st, 7) != 0,
                 .station = text(8),
                 .what = static_cast<orders::HistoryAction>(sqlite3_column_int64(st, 9)),
                 .late = sqlite3_column_int64(st, 10) != 0,
                 .place = int(sqlite3_column_int64(st, 11)),
                 .product = text(12),
                 .before = sqlite3_column_int64(st, 13),
                 .after = sqlite3_column_int64(st, 14)});
        sqlite3_reset(st);
    });
    const std::int64_t rows = std::int64_t(entries.size());
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rows != dayRows)
        fail("the plain day's rows");
    return ms;
}

void dayReads(const QString& root) {
    const QString big = root + QStringLiteral("/10M"), small = root + QStringLiteral("/10k");
    prepareHistory(small, 10000);
    prepareHistory(big, 10000000);
    std::vector<double> onBig, onSmall, plain;
    for (int r = 0; r < readRounds; ++r) {
        onSmall.push_back(dayThroughTheStore(small));
        onBig.push_back(dayThroughTheStore(big));
        plain.push_back(dayByPlainSqlite(big));
    }
    useTablesIn(root);
    std::printf("day of %lld rows: 10M %.2f ms, 10k %.2f ms, plain on 10M %.2f ms\n",
                (long long)dayRows, median(onBig), median(onSmall), median(plain));
    goal("history.day_open.10M/10k", median(onBig) / median(onSmall), 1.5);
    goal("history.day_open/plain_sqlite", median(onBig) / median(plain), 1.5);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    programName() = "bench_history";
    NoBoxes presenter;
    setWarningPresenter(&presenter);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    orderSaves(root + QStringLiteral("/save"));
    dayReads(root);
    return 0;
}
