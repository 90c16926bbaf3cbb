// Day documents benchmark: the delivery notes of every shop for a day of 300 shops with
// 30 order lines each (600 landscape pages of two copies), through the report run from
// its start to the preview, side by side with the price list of 8,700 products (300
// pages) through the same run. A note's page holds about twice the texts of a price
// list's page and each line looks up its product, so a page may take at most twice as
// long; the pages of the whole day stay in memory while the preview is open.
//
//   bench_day_documents [DATA_DIR]
//
// Prints the times and rates, then one line per goal:
//   GOAL day_documents.notes_time_per_page_vs_price_list <ratio> <= 2
//   GOAL day_documents.memory_mb <peak resident MB> <= 300

#include "bench_support.h"
#include "data/record.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "generate.h"
#include "preview/report_run.h"
#include "reports/delivery_note.h"
#include "reports/price_list.h"
#include "shell/settings.h"
#include "text/dates.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int shops = 300;
constexpr int linesPerShop = 30;
constexpr int priceListProducts = 8700; // 29 lines a page
constexpr int rounds = 3;

// The notes' folder: the thirty products and one day on which every shop orders all of
// them, typed in shop by shop.
void prepareNotes(const QString& dir) {
    SqliteStore& store = useTablesIn(dir);
    if (recordsIn(Table::Lurm) != generate::productCount) {
        QFile::remove(QDir(dir).filePath(store.fileName(Table::Lurm)));
        if (const StoreError e = generate::fillTable(Table::Lurm, generate::productCount); e != 0)
            fail("generating products", e);
    }
    if (recordsIn(Table::Prais) == shops * linesPerShop)
        return;
    QFile::remove(QDir(dir).filePath(store.fileName(Table::Prais)));
    StoreError created = store.create(Table::Prais);
    if (created == 0)
        created = store.open(Table::Prais);
    if (created == 0)
        created = store.begin({Table::Prais}, 2000);
    if (created != 0)
        fail("creating order lines", created);
    Record line(Table::Prais);
    for (int s = 0; s < shops; ++s)
        for (int p = 0; p < linesPerShop; ++p) {
            line.clear();
            line.setNumber(PRA::DATA, generate::dayNumber(0));
            line.setText(PRA::REGION, generate::regionOfShop(s));
            line.setText(PRA::MAGAZIN, generate::shopName(s));
            line.setText(PRA::LURM, generate::productName(p));
            line.setDecimal(PRA::SHTUK, Decimal(1 + (s * 7 + p * 13) % 150));
            if (const StoreError e = store.add(line); e != 0)
                fail("writing order lines", e);
        }
    if (const StoreError e = store.commit(); e != 0)
        fail("committing order lines", e);
    std::ignore = store.close(Table::Prais);
}

void preparePriceList(const QString& dir) {
    SqliteStore& store = useTablesIn(dir);
    if (recordsIn(Table::Lurm) == priceListProducts)
        return;
    QFile::remove(QDir(dir).filePath(store.fileName(Table::Lurm)));
    if (const StoreError e = generate::fillTable(Table::Lurm, priceListProducts); e != 0)
        fail("generating products", e);
}

struct Run {
    double seconds = 0; // start of the run to the preview
    int pages = 0;
};

// Runs `job` to its preview, which answers Exit at once.
Run timeRun(ReportJob job) {
    Run run;
    QElapsedTimer clock;
    job.preview = [&](const reports::Report& report) -> QCoro::Task<bool> {
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.pages = report.pageCount();
        co_return false;
    };
    clock.start();
    QCoro::waitFor(runReport(std::move(job)));
    return run;
}

} // namespace

int main(int argc, char** argv) {
    programName() = "bench_day_documents";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString notesDir = QDir(root).filePath(QStringLiteral("notes"));
    const QString priceDir = QDir(root).filePath(QStringLiteral("price_list"));
    QDir().mkpath(notesDir);
    QDir().mkpath(priceDir);
    prepareNotes(notesDir);
    preparePriceList(priceDir);

    std::vector<double> notePerPage, pricePerPage;
    int notePages = 0, pricePages = 0;
    for (int round = 0; round < rounds; ++round) {
        useTablesIn(notesDir);
        reports::ReportInput input;
        input.data = generate::dayNumber(0);
        input.nomer = QStringLiteral("17");
        const Run notes = timeRun(deliveryNoteJob(ShopScope::AllShops, input, defaultSupplier()));
        useTablesIn(priceDir);
        const Run prices = timeRun(priceListJob(dates::today()));
        if (notes.pages == 0 || prices.pages == 0) {
            std::fprintf(stderr, "bench_day_documents: a document has no pages\n");
            return 1;
        }
        notePerPage.push_back(notes.seconds / notes.pages);
        pricePerPage.push_back(prices.seconds / prices.pages);
        notePages = notes.pages;
        pricePages = prices.pages;
    }

    const double note = median(notePerPage);
    const double price = median(pricePerPage);
    const double peakMb = memoryMb("VmHWM:");
    std::printf("delivery notes: %d shops, %d lines each, %d pages, %.0f pages/s\n", shops,
                linesPerShop, notePages, 1 / note);
    std::printf("price list: %d products, %d pages, %.0f pages/s\n", priceListProducts, pricePages,
                1 / price);
    std::printf("memory: peak %.0f MB\n", peakMb);
    std::printf("GOAL day_documents.notes_time_per_page_vs_price_list %.2f <= 2\n", note / price);
    std::printf("GOAL day_documents.memory_mb %.0f <= 300\n", peakMb);
    return 0;
}
