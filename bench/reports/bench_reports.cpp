// Report benchmark: the price list of 29,000 products (1,000 pages of 29 lines) from the
// start of the run to the preview's first page on the screen, then to a written PDF.
//
//   bench_reports [DATA_DIR]
//
// The run scans in slices on a zero-interval timer; it should be limited by reading and
// drawing, not by the timer. Side by side in one run, the same scan and drawing is done
// in a plain loop, and the run's time is compared with it. The page pictures of the
// whole document stay in memory while the preview is open: their peak is measured too.
//
// The floor of the PDF is the same pages drawn once, directly with QPainter into
// QPdfWriter, from the rows read through the plain SQLite C API (pdf_floor.cpp). The
// document's way to a PDF (the run to its last page, then the file written as Save as
// PDF and printing write it) is compared with that floor.
//
// Prints the times and rates, then one line per goal:
//   GOAL reports.run.timer_share <share of the run not spent reading and drawing> <= 0.10
//   GOAL reports.memory.1000_pages_mb <peak resident MB> <= 300
//   GOAL reports.pdf.price_list.29k <(run + PDF) / floor> <= 1.5
//   GOAL reports.pdf.first_page/scan <first page shown / plain loop> <= 1.5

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

// The same reading and drawing as the run, in a plain loop: the time it takes.
double plainLoop() {
    QElapsedTimer clock;
    clock.start();
    if (const StoreError e = Store::instance().open(Table::Lurm); e != 0)
        fail("opening the products", e);
    reports::Report document(priceListLayout(supplier()));
    {
        View view(Table::Lurm, LUR::LUR_KEY);
        if (const StoreError e = view.set(); e != 0)
            fail("reading the products", e);
        reports::ReportRow row(Table::Lurm);
        while (view.next(row.record) == 0)
            document.printDetail(row);
    }
    document.finish();
    const double elapsed = seconds(clock);
    if (document.pageCount() != 1000)
        std::fprintf(stderr, "bench_reports: %d pages instead of 1000\n", document.pageCount());
    std::ignore = Store::instance().close(Table::Lurm);
    return elapsed;
}

struct RunTimes {
    double scanned = 0; // start of the run to the last page
    double shown = 0;   // start of the run to the first page on the screen
    double pdf = 0;     // writing the PDF
    int pages = 0;
    double residentMb = 0; // while the preview shows the whole document
};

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
    std::vector<double> plain, scanned, shown, written, resident, floor, toPdf;
    int pages = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer direct;
        direct.start();
        const int floorPages = drawPriceListDirectly(database, floorPdf);
        floor.push_back(seconds(direct));
        if (floorPages != 1000)
            std::fprintf(stderr, "bench_reports: the floor drew %d pages instead of 1000\n",
                         floorPages);
        plain.push_back(plainLoop());
        const RunTimes run = fullRun(pdf);
        scanned.push_back(run.scanned);
        shown.push_back(run.shown);
        written.push_back(run.pdf);
        toPdf.push_back(run.scanned + run.pdf);
        resident.push_back(run.residentMb);
        pages = run.pages;
    }

    const double scan = median(scanned);
    const double loop = median(plain);
    const double pdfTime = median(written);
    const double timerShare = std::max(0.0, 1.0 - loop / scan);
    const double peakMb = memoryMb("VmHWM:");
    std::printf("products %d, pages %d\n", products, pages);
    std::printf("run to the last page       %7.3f s  (%.0f pages/s)\n", scan, pages / scan);
    std::printf("plain loop, same work      %7.3f s  (%.0f pages/s)\n", loop, pages / loop);
    std::printf("run to first page shown    %7.3f s\n", median(shown));
    std::printf("writing the PDF            %7.3f s  (%.0f pages/s)\n", pdfTime, pages / pdfTime);
    std::printf("memory: at start %.0f MB, with the document %.0f MB, peak %.0f MB\n", baseMb,
                median(resident), peakMb);
    std::printf("run and PDF                %7.3f s\n", median(toPdf));
    std::printf("floor: drawn directly      %7.3f s  (%.0f pages/s)\n", median(floor),
                pages / median(floor));
    std::printf("GOAL reports.run.timer_share %.3f <= 0.10\n", timerShare);
    std::printf("GOAL reports.memory.1000_pages_mb %.0f <= 300\n", peakMb);
    std::printf("GOAL reports.pdf.price_list.29k %.2f <= 1.5\n", median(toPdf) / median(floor));
    std::printf("GOAL reports.pdf.first_page/scan %.2f <= 1.5\n", median(shown) / loop);
    return 0;
}
