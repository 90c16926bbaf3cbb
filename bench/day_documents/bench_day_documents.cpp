// Day documents benchmark: the delivery notes of every shop for a day of 500 shops with
// 30 order lines each (1,000 landscape pages of two copies, every line looking up its
// product), and the invoices of the same day (1,000 pages, every line looking up its
// product and its shop), side by side with their floors: the same pages drawn once,
// directly with QPainter into QPdfWriter, from the same lines read through the plain
// SQLite C API (notes_floor.cpp, invoices_floor.cpp).
//
//   bench_day_documents [DATA_DIR]
//   bench_day_documents --peak product|floor DATA_DIR    (one side, run by the benchmark)
//
// Measured:
// - the notes and the invoices written to a PDF as lurm-print writes them (straight
//   through, no window), each against its floor, in alternating rounds;
// - the peak memory of each, each side in a process of its own (the benchmark runs
//   itself with --peak), so that neither side's peak hides the other's;
// - the notes through the application's run with its print preview: the time until the
//   preview shows its first page, against the time until the run has made the last page.
//
// Prints the times, then one line per goal:
//   GOAL reports.pdf.day_notes/direct <product / floor time> <= 1.2
//   GOAL reports.pdf.day_invoices/direct <product / floor time> <= 1.2
//   GOAL reports.memory.day_notes/direct <product / floor peak memory> <= 2
//   GOAL reports.preview.first_page/whole <first page shown / last page made> <= 0.2
//   GOAL day_documents.memory_mb <peak resident MB with the preview open> <= 300

#include "bench_support.h"
#include "data/bakery_settings.h"
#include "data/record.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "generate.h"
#include "invoices_floor.h"
#include "notes_floor.h"
#include "preview/preview_dialogs.h"
#include "preview/print_preview.h"
#include "preview/report_run.h"
#include "reports/delivery_note.h"
#include "reports/invoice.h"
#include "reports/render.h"
#include "shell/settings.h"
#include "text/picture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int shops = 500;
constexpr int linesPerShop = 30;
constexpr int pdfRounds = 5;
constexpr int peakRounds = 3;
constexpr int previewRounds = 3;
const QString noteNumber = QStringLiteral("17");

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

// The products, the shops with their requisites, and one day on which every shop orders
// all thirty products, typed in shop by shop.
void prepare(const QString& dir) {
    SqliteStore& store = useTablesIn(dir);
    if (recordsIn(Table::Lurm) != generate::productCount) {
        QFile::remove(QDir(dir).filePath(store.fileName(Table::Lurm)));
        if (const StoreError e = generate::fillTable(Table::Lurm, generate::productCount); e != 0)
            fail("generating products", e);
    }
    if (recordsIn(Table::Magazin) != shops) {
        QFile::remove(QDir(dir).filePath(store.fileName(Table::Magazin)));
        if (const StoreError e = generate::fillTable(Table::Magazin, shops); e != 0)
            fail("generating shops", e);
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

enum class Document { Notes, Invoices };

ReportJob dayJob(Document document) {
    reports::ReportInput input;
    input.data = generate::dayNumber(0);
    input.nomer = noteNumber;
    return document == Document::Notes
               ? deliveryNoteJob(ShopScope::AllShops, input, defaultSupplier())
               : invoiceJob(ShopScope::AllShops, input, defaultSupplier());
}

ReportJob notesJob() {
    return dayJob(Document::Notes);
}

// The day's document to `pdf` as lurm-print writes it: the number of pages.
int productPdf(const QString& pdf, Document document = Document::Notes) {
    const PdfRendering written = QCoro::waitFor(renderToPdf(dayJob(document), pdf));
    if (written.outcome != PdfRendering::Outcome::Written)
        fail("the document was not written");
    return written.pages;
}

QString dateText() {
    return format(*Picture::parse(u"@d6."), generate::dayNumber(0)).trimmed();
}

int floorPdf(const QString& dir, const QString& pdf) {
    const SupplierRequisites supplier = defaultSupplier();
    NotesFloorInput input;
    input.linesFile = QDir(dir).filePath(SqliteStore::instance().fileName(Table::Prais));
    input.productsFile = QDir(dir).filePath(SqliteStore::instance().fileName(Table::Lurm));
    input.pdf = pdf;
    input.day = generate::dayNumber(0);
    input.number = noteNumber;
    input.date = dateText();
    input.company = supplier.name;
    input.address = supplier.postalAddress();
    input.phone = QStringLiteral("тел. ") + supplier.phoneFax;
    const int pages = drawDayNotesDirectly(input);
    if (pages <= 0)
        fail("the floor could not read the lines");
    return pages;
}

int invoicesFloorPdf(const QString& dir, const QString& pdf) {
    InvoicesFloorInput input;
    input.linesFile = QDir(dir).filePath(SqliteStore::instance().fileName(Table::Prais));
    input.productsFile = QDir(dir).filePath(SqliteStore::instance().fileName(Table::Lurm));
    input.shopsFile = QDir(dir).filePath(SqliteStore::instance().fileName(Table::Magazin));
    input.pdf = pdf;
    input.day = generate::dayNumber(0);
    input.number = noteNumber;
    input.date = dateText();
    input.supplier = invoiceSupplierLines(defaultSupplier());
    const int pages = drawDayInvoicesDirectly(input);
    if (pages <= 0)
        fail("the invoices' floor could not read the lines");
    return pages;
}

// One side once, in this process of its own: its peak resident memory in MB.
int peakOfOneSide(const char* side, const QString& dir) {
    useTablesIn(dir);
    QTemporaryDir temporary;
    const QString pdf = QDir(temporary.path()).filePath(QStringLiteral("notes.pdf"));
    if (std::strcmp(side, "floor") == 0)
        floorPdf(dir, pdf);
    else
        productPdf(pdf);
    std::printf("peak %.1f\n", memoryMb("VmHWM:"));
    return 0;
}

// The peak memory of one side, run in a child process.
double peakInChild(const QString& self, const char* side, const QString& dir) {
    QProcess child;
    child.start(self, {QStringLiteral("--peak"), QString::fromLatin1(side), dir});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        fail("a child measuring the peak memory failed");
    const QList<QByteArray> words =
        child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (words.size() != 2 || words.front() != "peak")
        fail("a child measuring the peak memory said nothing of it");
    return words.back().toDouble();
}

struct PreviewTimes {
    double firstPage = 0; // start of the run to the first page on the screen
    double lastPage = 0;  // start of the run to its last page made
};

PreviewWindow* shownPreview() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<PreviewWindow*>(top))
            return preview;
        if (auto* preview = top->findChild<PreviewWindow*>())
            return preview;
    }
    return nullptr;
}

// Notes when a page of the preview is first painted, and when the preview has the whole
// document (its Save as PDF is offered once the last page is made), then leaves it.
class Watch : public QObject {
public:
    QElapsedTimer clock;
    PreviewTimes times;
    bool painted = false;

    void whole() {
        times.lastPage = seconds(clock);
        if (PreviewWindow* preview = shownPreview())
            QTimer::singleShot(0, preview->exitAction(), &QAction::trigger);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (painted || event->type() != QEvent::Paint || !qobject_cast<PageView*>(watched))
            return false;
        painted = true;
        times.firstPage = seconds(clock);
        PreviewWindow* preview = shownPreview();
        if (!preview)
            fail("a page was painted without a preview");
        if (preview->savePdfAction()->isEnabled()) {
            whole();
        } else {
            connect(preview->savePdfAction(), &QAction::changed, this, [this, preview] {
                if (preview->savePdfAction()->isEnabled() && times.lastPage == 0)
                    whole();
            });
        }
        return false;
    }
};

PreviewTimes previewRun() {
    Watch watch;
    qApp->installEventFilter(&watch);
    watch.clock.start();
    QCoro::waitFor(runReport(notesJob()));
    qApp->removeEventFilter(&watch);
    if (watch.times.firstPage == 0 || watch.times.lastPage == 0)
        fail("the preview did not show the notes");
    return watch.times;
}

} // namespace

int main(int argc, char** argv) {
    programName() = "bench_day_documents";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
        QGuiApplication app(argc, argv);
        return peakOfOneSide(argv[2], QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    static NoBoxes boxes;
    setWarningPresenter(&boxes);
    QTemporaryDir temporary;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString dir = QDir(root).filePath(QStringLiteral("notes"));
    QDir().mkpath(dir);
    prepare(dir);
    useTablesIn(dir);

    const QString productFile = QDir(temporary.path()).filePath(QStringLiteral("notes.pdf"));
    const QString floorFile = QDir(temporary.path()).filePath(QStringLiteral("floor.pdf"));
    std::vector<double> product, floor;
    int productPages = 0, floorPages = 0;
    for (int round = 0; round < pdfRounds; ++round) {
        // Alternating which goes first, so that neither always meets a warm or cold cache.
        for (int side = 0; side < 2; ++side) {
            QElapsedTimer clock;
            clock.start();
            if ((side + round) % 2 == 0) {
                productPages = productPdf(productFile);
                product.push_back(seconds(clock));
            } else {
                floorPages = floorPdf(dir, floorFile);
                floor.push_back(seconds(clock));
            }
        }
    }
    if (productPages != floorPages) {
        std::fprintf(stderr, "bench_day_documents: the notes have %d pages, the floor %d\n",
                     productPages, floorPages);
        return 1;
    }
    std::vector<double> invoices, invoicesFloor;
    int invoicePages = 0, invoiceFloorPages = 0;
    for (int round = 0; round < pdfRounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            QElapsedTimer clock;
            clock.start();
            if ((side + round) % 2 == 0) {
                invoicePages = productPdf(productFile, Document::Invoices);
                invoices.push_back(seconds(clock));
            } else {
                invoiceFloorPages = invoicesFloorPdf(dir, floorFile);
                invoicesFloor.push_back(seconds(clock));
            }
        }
    }
    if (invoicePages != invoiceFloorPages) {
        std::fprintf(stderr, "bench_day_documents: the invoices have %d pages, the floor %d\n",
                     invoicePages, invoiceFloorPages);
        return 1;
    }

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> productPeak, floorPeak;
    for (int round = 0; round < peakRounds; ++round) {
        productPeak.push_back(peakInChild(self, "product", dir));
        floorPeak.push_back(peakInChild(self, "floor", dir));
    }

    std::vector<double> firstPage, lastPage, share;
    for (int round = 0; round < previewRounds; ++round) {
        const PreviewTimes run = previewRun();
        firstPage.push_back(run.firstPage);
        lastPage.push_back(run.lastPage);
        share.push_back(run.firstPage / run.lastPage);
    }

    const double peakMb = memoryMb("VmHWM:");
    std::printf("delivery notes: %d shops, %d lines each, %d pages\n", shops, linesPerShop,
                productPages);
    std::printf("to PDF straight through   %7.3f s  (%.0f pages/s)\n", median(product),
                productPages / median(product));
    std::printf("floor: drawn directly     %7.3f s  (%.0f pages/s)\n", median(floor),
                floorPages / median(floor));
    std::printf("invoices: %d pages\n", invoicePages);
    std::printf("to PDF straight through   %7.3f s  (%.0f pages/s)\n", median(invoices),
                invoicePages / median(invoices));
    std::printf("floor: drawn directly     %7.3f s  (%.0f pages/s)\n", median(invoicesFloor),
                invoiceFloorPages / median(invoicesFloor));
    std::printf("peak memory: to PDF %.0f MB, floor %.0f MB\n", median(productPeak),
                median(floorPeak));
    std::printf("preview: first page shown %7.3f s, last page made %7.3f s\n", median(firstPage),
                median(lastPage));
    std::printf("memory: peak %.0f MB\n", peakMb);
    std::printf("GOAL reports.pdf.day_notes/direct %.2f <= 1.2\n", median(product) / median(floor));
    std::printf("GOAL reports.pdf.day_invoices/direct %.2f <= 1.2\n",
                median(invoices) / median(invoicesFloor));
    std::printf("GOAL reports.memory.day_notes/direct %.2f <= 2\n",
                median(productPeak) / median(floorPeak));
    std::printf("GOAL reports.preview.first_page/whole %.2f <= 0.2\n", median(share));
    std::printf("GOAL day_documents.memory_mb %.0f <= 300\n", peakMb);
    return 0;
}
