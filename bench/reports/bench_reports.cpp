// Report benchmark: the price list of 29,000 products (1,000 pages of 29 lines) from the
// start of the run in the application to its last page and on to a written PDF, side by
// side with the same pages drawn directly.
//
//   bench_reports [DATA_DIR]
//
// The floor is the same products read through the plain SQLite C API and the same pages
// drawn once, directly with QPainter into QPdfWriter (pdf_floor.cpp). The document's way
// to a PDF in the application (the run to its last page, in slices on a zero-interval
// timer with its progress window, then the file written as Save as PDF and printing
// write it) is compared with that floor. The page pictures of the whole document stay in
// memory while the preview is open: their peak is measured too.
//
// The moments the run prints its records tell how much of its scan lies between the
// slices: printed, not a goal, as it compares the product with itself.
//
// Prints the times and rates, then one line per goal:
//   GOAL reports.memory.1000_pages_mb <peak resident MB> <= 300
//   GOAL reports.pdf.price_list.29k <(run + PDF) / floor> <= 1.2

#include "bench_support.h"
#include "data/open.h"
#include "data/record.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "generate.h"
#include "pdf_floor.h"
#include "preview/preview_dialogs.h"
#include "preview/print_preview.h"
#include "preview/printing.h"
#include "preview/report_run.h"
#include "reports/price_list.h"
#include "shell/settings.h"
#include "text/dates.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int products = 29000; // 29 lines a page
constexpr int rounds = 3;

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

void prepare(const QString& dir) {
    SqliteStore& store = useTablesIn(dir);
    const std::int64_t stored = recordsIn(Table::Lurm);
    if (stored == products)
        return;
    if (stored >= 0)
        QFile::remove(QDir(dir).filePath(store.fileName(Table::Lurm)));
    if (const StoreError e = generate::fillTable(Table::Lurm, products); e != 0)
        fail("generating products", e);
}

struct RunTimes {
    double scanned = 0; // start of the run to the last page
    double shown = 0;   // start of the run to the first page on the screen
    double pdf = 0;     // writing the PDF
    int pages = 0;
    double residentMb = 0;    // while the preview shows the whole document
    double betweenSlices = 0; // the share of the scan spent between its slices
};

// The share of the scan that lies between its slices, from the moments the records were
// printed: within a slice one record follows the other at once; between two slices the
// event loop runs. Each gap at a slice's first record, less an ordinary gap, is time
// between slices.
double shareBetweenSlices(const std::vector<qint64>& printedAt, int perSlice) {
    if (printedAt.size() < 2 * std::size_t(perSlice))
        return 0;
    std::vector<double> within;
    double between = 0;
    for (std::size_t i = 1; i < printedAt.size(); ++i)
        if (i % std::size_t(perSlice) != 0)
            within.push_back(double(printedAt[i] - printedAt[i - 1]));
    const double ordinary = median(within);
    for (std::size_t i = std::size_t(perSlice); i < printedAt.size(); i += std::size_t(perSlice))
        between += std::max(0.0, double(printedAt[i] - printedAt[i - 1]) - ordinary);
    return between / double(printedAt.back() - printedAt.front());
}

// Notes when a page of the preview is first painted.
class FirstPaint : public QObject {
public:
    bool seen = false;
    std::function<void()> then;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen && event->type() == QEvent::Paint && qobject_cast<PageView*>(watched)) {
            seen = true;
            if (then)
                QTimer::singleShot(0, then);
        }
        return false;
    }
};

RunTimes fullRun(const QString& pdf) {
    RunTimes times;
    QElapsedTimer clock;
    FirstPaint paint;
    qApp->installEventFilter(&paint);

    ReportJob job = priceListJob(dates::today());
    auto printedAt = std::make_shared<std::vector<qint64>>();
    printedAt->reserve(products);
    job.perRecord = [printedAt, step = job.perRecord, &clock](reports::ReportRow& row) {
        printedAt->push_back(clock.nsecsElapsed());
        if (step)
            step(row);
    };
    const int perSlice = job.perCycle;
    job.preview = [&](const reports::Report& report) -> QCoro::Task<bool> {
        times.scanned = seconds(clock);
        times.pages = report.pageCount();
        times.residentMb = memoryMb("VmRSS:");
        paint.then = [&] {
            times.shown = seconds(clock);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* preview = top->findChild<PreviewWindow*>())
                    preview->printAction()->trigger();
        };
        co_return co_await printPreview(report);
    };
    job.print = [&](const reports::Report& report) -> QCoro::Task<bool> {
        QElapsedTimer writing;
        writing.start();
        const bool ok = writeReportPdf(pdf, report);
        times.pdf = seconds(writing);
        co_return ok;
    };
    clock.start();
    QCoro::waitFor(runReport(std::move(job)));
    qApp->removeEventFilter(&paint);
    times.betweenSlices = shareBetweenSlices(*printedAt, perSlice);
    return times;
}

} // namespace

int main(int argc, char** argv) {
    programName() = "bench_reports";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(dir);
    prepare(dir);
    const QString pdf = QDir(temporary.path()).filePath(QStringLiteral("price_list.pdf"));

    const double baseMb = memoryMb("VmRSS:");
    const QString database = QDir(dir).filePath(SqliteStore::instance().fileName(Table::Lurm));
    const QString floorPdf = QDir(temporary.path()).filePath(QStringLiteral("floor.pdf"));
    std::vector<double> scanned, shown, written, resident, floor, toPdf, between;
    int pages = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer direct;
        direct.start();
        const int floorPages = drawPriceListDirectly(database, floorPdf);
        floor.push_back(seconds(direct));
        if (floorPages != 1000)
            std::fprintf(stderr, "bench_reports: the floor drew %d pages instead of 1000\n",
                         floorPages);
        const RunTimes run = fullRun(pdf);
        scanned.push_back(run.scanned);
        shown.push_back(run.shown);
        written.push_back(run.pdf);
        toPdf.push_back(run.scanned + run.pdf);
        resident.push_back(run.residentMb);
        between.push_back(run.betweenSlices);
        pages = run.pages;
    }

    const double scan = median(scanned);
    const double pdfTime = median(written);
    const double peakMb = memoryMb("VmHWM:");
    std::printf("products %d, pages %d\n", products, pages);
    std::printf("run to the last page       %7.3f s  (%.0f pages/s)\n", scan, pages / scan);
    std::printf("finished run in the preview %6.3f s\n", median(shown));
    std::printf("writing the PDF            %7.3f s  (%.0f pages/s)\n", pdfTime, pages / pdfTime);
    std::printf("memory: at start %.0f MB, with the document %.0f MB, peak %.0f MB\n", baseMb,
                median(resident), peakMb);
    std::printf("run and PDF                %7.3f s\n", median(toPdf));
    std::printf("floor: drawn directly      %7.3f s  (%.0f pages/s)\n", median(floor),
                pages / median(floor));
    std::printf("time between the run's slices: %.1f %% of its scan\n", 100 * median(between));
    std::printf("GOAL reports.memory.1000_pages_mb %.0f <= 300\n", peakMb);
    std::printf("GOAL reports.pdf.price_list.29k %.2f <= 1.2\n", median(toPdf) / median(floor));
    return 0;
}
