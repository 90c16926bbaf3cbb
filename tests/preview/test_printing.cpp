// Printing through a real CUPS scheduler that each test starts in a folder of its own,
// with the kinds of queue a bakery meets: a virtual PDF printer without hardware margins,
// a generic office printer with 12 pt hardware margins and Letter as its default paper,
// and one that has no A4 at all. What the scheduler spooled is read back: the job's
// title and queue from its control file, its pages through pdfinfo.
//
// The scheduler is the tests' shared one (cups_scheduler.h); without Debian's cups and
// printer-driver-cups-pdf the tests are skipped.

#include "cups_scheduler.h"
#include "data/warnings.h"
#include "pdf_words.h"
#include "preview/print_preview.h"
#include "preview/printing.h"
#include "preview/report_run.h"
#include "report_fixtures.h"
#include "reports/price_list.h"
#include "shell/message_boxes.h"
#include "shell/printer.h"
#include "text/dates.h"
#include "work_dir.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace lurm;
using namespace lurm::reports;
using namespace lurm::test;

namespace {

// The size of every page of a PDF in points, rounded, as pdfinfo reads it.
std::vector<QSize> pageSizes(const QString& pdf) {
    const QString info = QString::fromUtf8(
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                            QStringLiteral("-l"), QStringLiteral("100000"), pdf}));
    std::vector<QSize> sizes;
    static const QRegularExpression line(
        QStringLiteral(R"(^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression rotation(QStringLiteral(R"(^Page\s+\d+ rot:\s+(\d+))"),
                                             QRegularExpression::MultilineOption);
    auto rotations = rotation.globalMatch(info);
    for (auto m = line.globalMatch(info); m.hasNext();) {
        const auto match = m.next();
        QSize size(qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble()));
        if (rotations.hasNext() && rotations.next().captured(1).toInt() % 180 == 90)
            size.transpose();
        sizes.push_back(size);
    }
    return sizes;
}

const QSize a4Portrait(595, 842);
const QSize a4Landscape(842, 595);

// A landscape document of `pages` pages, one detail each, with the title of a delivery
// note and a line of text along the far right edge of the sheet.
std::unique_ptr<Report> landscapeDocument(int pages) {
    ReportLayout layout;
    layout.module = QStringLiteral("TEST");
    layout.title = QStringLiteral("Накладная № 17 от 18.12.26");
    layout.page.orientation = QPageLayout::Landscape;
    layout.detail.height = 150;
    layout.detail.texts = {label(10, 10, QStringLiteral("Накладная")).size(20),
                           label(250, 10, QStringLiteral("Итого")).size(20)};
    auto report = std::make_unique<Report>(layout);
    const ReportRow row(Table::Prais);
    for (int i = 0; i < pages; ++i)
        report->printDetail(row);
    report->finish();
    return report;
}

PreviewWindow* openPreview() {
    PreviewWindow* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                if (auto* own = qobject_cast<PreviewWindow*>(top))
                    found = own;
                else if (auto* p = top->findChild<PreviewWindow*>(); p && p->isVisible())
                    found = p;
            }
            return found != nullptr;
        },
        10000));
    return found;
}

// Clicks the preview's Print button, as the clerk does.
void clickPrint(PreviewWindow* preview) {
    QToolBar* bar = preview->findChild<QToolBar*>();
    QTest::mouseClick(bar->widgetForAction(bar->actions().at(0)), Qt::LeftButton);
}

class Printing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qputenv("CUPS_SERVER", schedulerSocket().toLocal8Bit()); }

    void SetUp() override {
        if (const QString missing = missingPrintingPackages(); !missing.isEmpty())
            GTEST_SKIP() << "printing on a CUPS scheduler of the test's own needs the Debian "
                            "packages "
                         << missing.toStdString() << " (tools/dev.sh test installs them)";
        ASSERT_TRUE(m_scheduler.start()) << "cupsd did not start";
        ASSERT_TRUE(m_scheduler.addQueues());
        installMessageBoxPresenter();
        clearShownBoxes();
    }

    void TearDown() override { m_scheduler.stop(); }

    // Chooses `queue` as "Установка принтера" leaves it: the printer's own default paper.
    static void choosePrinter(const QString& queue) {
        QPrinter& printer = processPrinter();
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(queue);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
    }

    CupsScheduler m_scheduler;
};

class OnEveryQueue : public Printing, public ::testing::WithParamInterface<const char*> {};

TEST_P(OnEveryQueue, PriceListComesOutOnA4PortraitWithEveryPageUnderItsTitle) {
    WorkDir dir;
    std::vector<Product> products;
    for (int i = 0; i < 70; ++i)
        products.push_back({QStringLiteral("Батон %1").arg(i, 3, 10, QLatin1Char('0')), "0.40",
                            "5.10", QStringLiteral("в/с"), QStringLiteral("ГОСТ 27844-88")});
    storeProducts(products);
    choosePrinter(QString::fromLatin1(GetParam()));

    int pages = 0;
    ReportJob job = priceListJob(dates::today());
    job.preview = [&pages](const Report& report) -> QCoro::Task<bool> {
        pages = report.pageCount();
        co_return co_await printPreview(report);
    };
    QCoro::Task<int> run = runReport(std::move(job));
    clickPrint(openPreview());
    EXPECT_EQ(QCoro::waitFor(std::move(run)), RunResult::Printed);
    EXPECT_TRUE(shownBoxes().empty());

    const std::vector<SpooledJob> jobs = m_scheduler.jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].queue, QString::fromLatin1(GetParam()));
    EXPECT_EQ(jobs[0].title, QStringLiteral("Прайс-лист"));
    ASSERT_EQ(pages, 3);
    EXPECT_EQ(pageSizes(jobs[0].document), std::vector<QSize>(3, a4Portrait))
        << jobs[0].document.toStdString() << " " << QFileInfo(jobs[0].document).size();
}

TEST_P(OnEveryQueue, LandscapeDocumentComesOutOnA4LandscapeWithItsRightEdge) {
    choosePrinter(QString::fromLatin1(GetParam()));
    auto report = landscapeDocument(2);
    QCoro::Task<bool> shown = printPreview(*report);
    clickPrint(openPreview());
    ASSERT_TRUE(QCoro::waitFor(std::move(shown)));
    EXPECT_TRUE(QCoro::waitFor(printReport(*report)));

    const std::vector<SpooledJob> jobs = m_scheduler.jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, QStringLiteral("Накладная № 17 от 18.12.26"));
    EXPECT_EQ(pageSizes(jobs[0].document), std::vector<QSize>(2, a4Landscape));
    // The text 260 mm from the sheet's left edge is on the sheet, where the layout puts it.
    bool found = false;
    for (const PdfWord& w : pdfWords(jobs[0].document))
        if (w.text == QStringLiteral("Итого")) {
            found = true;
            EXPECT_NEAR(w.xMin, 260, 1.5);
            EXPECT_LT(w.xMax, 297);
        }
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Queues, OnEveryQueue, ::testing::Values("pdf", "generic"));

// The ways a chosen printer cannot take the document now: each is said with the
// printer's name before anything is sent, and the preview stays open for another choice.
struct RefusalCase {
    const char* name;
    const char* queue;
    std::function<void(CupsScheduler&)> breakIt;
    const char* said;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class Refusal : public Printing, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, IsSaidWithThePrinterNameAndThePreviewStaysOpen) {
    const RefusalCase& c = GetParam();
    choosePrinter(QString::fromLatin1(c.queue));
    c.breakIt(m_scheduler);
    auto report = landscapeDocument(2);
    QCoro::Task<bool> shown = printPreview(*report);
    PreviewWindow* preview = openPreview();
    scriptAnswer(Button::Ok);
    clickPrint(preview);

    ASSERT_TRUE(QTest::qWaitFor([] { return !shownBoxes().empty(); }, 10000));
    EXPECT_EQ(shownBoxes().size(), 1u);
    EXPECT_TRUE(shownBoxes().front().text.contains(QStringLiteral("\"%1\"").arg(c.queue)))
        << shownBoxes().front().text.toStdString();
    EXPECT_TRUE(shownBoxes().front().text.contains(QString::fromUtf8(c.said)))
        << shownBoxes().front().text.toStdString();
    QTest::qWait(50);
    ASSERT_EQ(openPreview(), preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->window()->isEnabled());
    preview->exitAction()->trigger();
    EXPECT_FALSE(QCoro::waitFor(std::move(shown)));
    EXPECT_TRUE(m_scheduler.jobs().empty());
}

const RefusalCase refusalCases[] = {
    {"SchedulerStopped", "generic", [](CupsScheduler& s) { s.stop(); }, "not available"},
    {"QueueStopped", "generic",
     [](CupsScheduler& s) { s.admin(QStringLiteral("cupsdisable"), {QStringLiteral("generic")}); },
     "stopped"},
    {"QueueRejectsJobs", "pdf",
     [](CupsScheduler& s) { s.admin(QStringLiteral("cupsreject"), {QStringLiteral("pdf")}); },
     "does not accept jobs"},
    {"NoA4", "letter", [](CupsScheduler&) {}, "cannot print on A4 paper in landscape orientation"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Refusal, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A job the queue refuses after the preview has closed is said, never lost silently.
TEST_F(Printing, AJobTheSchedulerRefusesIsSaid) {
    choosePrinter(QStringLiteral("pdf"));
    auto report = landscapeDocument(1);
    // Accepted by the check, refused by the scheduler when the job comes.
    const PrintCheck check = checkPrinter(*report);
    ASSERT_EQ(check.outcome, PrintCheck::Outcome::Ready) << check.message.toStdString();
    m_scheduler.admin(QStringLiteral("cupsreject"), {QStringLiteral("pdf")});
    EXPECT_FALSE(printOn(processPrinter(), *report).isEmpty());
    EXPECT_TRUE(m_scheduler.jobs().empty());
}

// Takes every queue away, as on a system without any printer.
void removeEveryQueue(CupsScheduler& scheduler) {
    for (const char* queue : {"pdf", "generic", "letter"})
        scheduler.admin(QStringLiteral("lpadmin"),
                        {QStringLiteral("-x"), QString::fromLatin1(queue)});
    processPrinter().setPrinterName(QString());
}

TEST_F(Printing, WithoutAnyPrinterPrintSaysSoInOneLineThenOffersAPdf) {
    removeEveryQueue(m_scheduler);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chosen.pdf"));
    auto report = landscapeDocument(3);
    QCoro::Task<bool> shown = printPreview(*report);
    PreviewWindow* preview = openPreview();
    scriptAnswer(Button::Ok);
    scriptPdfFileName(file);
    clickPrint(preview);
    EXPECT_TRUE(QCoro::waitFor(std::move(shown)));
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_TRUE(shownBoxes().front().text.contains(QStringLiteral("no printer")));
    EXPECT_FALSE(shownBoxes().front().text.contains(QLatin1Char('\n')));

    EXPECT_TRUE(QCoro::waitFor(printReport(*report)));
    EXPECT_EQ(pageSizes(file), std::vector<QSize>(3, a4Landscape));
}

// A PDF file that cannot be written is said, with its name.
TEST_F(Printing, APdfFileThatCannotBeWrittenIsSaid) {
    removeEveryQueue(m_scheduler);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("no such folder/chosen.pdf"));
    auto report = landscapeDocument(1);
    scriptAnswer(Button::Ok);
    scriptPdfFileName(file);
    EXPECT_FALSE(QCoro::waitFor(printReport(*report)));
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_EQ(shownBoxes().front().text, QStringLiteral("Could not write %1.").arg(file));
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
