// The report run: the progress window, the scan in slices, the outcome of a run that
// finds nothing, that is cancelled or that is printed, and the tables given back on
// every path.

#include "data/filter.h"
#include "data/globals.h"
#include "data/open.h"
#include "data/warnings.h"
#include "pdf_words.h"
#include "preview/print_preview.h"
#include "preview/printing.h"
#include "preview/progress_window.h"
#include "preview/report_run.h"
#include "report_fixtures.h"
#include "shell/message_boxes.h"
#include "shell/printer.h"
#include "work_dir.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

using namespace lurm;
using namespace lurm::reports;
using namespace lurm::test;

namespace {

std::vector<Product> numberedProducts(int count) {
    std::vector<Product> products;
    for (int i = 0; i < count; ++i)
        products.push_back(
            {QStringLiteral("Изделие %1").arg(i, 5, 10, QLatin1Char('0')), "0.50", "1.00"});
    return products;
}

// A document over LURM: one line per product, `perPage` lines a page.
ReportJob productsJob(int perPage = 40) {
    ReportJob job;
    job.tables = {Table::Lurm};
    job.scanned = Table::Lurm;
    job.key = LUR::LUR_KEY;
    job.layout = [perPage] {
        ReportLayout layout;
        layout.module = QStringLiteral("TEST");
        layout.page.bodyTop = 10;
        layout.page.bodyBottom = 10 + 5.0 * perPage;
        layout.detail.height = 5;
        layout.detail.texts = {field(0, 0, recordField(LUR::LURM), QStringLiteral("@s25"))};
        return layout;
    };
    return job;
}

// Records what the progress windows showed when they closed.
class ProgressWatch : public QObject {
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    int opened = 0;
    int closed = 0;
    QString title, below;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* w = qobject_cast<ProgressWindow*>(watched)) {
            if (event->type() == QEvent::Show)
                ++opened;
            else if (event->type() == QEvent::Hide) {
                ++closed;
                title = w->windowTitle();
                below = w->textBelow()->text();
            }
        }
        return false;
    }
};

ProgressWindow* progressWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = top->findChild<ProgressWindow*>(); w && top->isVisible())
            return w;
    return nullptr;
}

} // namespace

TEST(ReportRun, FilterMatchingNothingOpensNoPreview) {
    WorkDir dir;
    installMessageBoxPresenter();
    clearShownBoxes();
    registerStandardVariables();
    storeProducts(numberedProducts(10));
    lastChoices().mag = QStringLiteral("Изделие 00003"); // another window's shop: not the run's
    PreviewSeen seen;
    ReportJob job = productsJob();
    job.filter = QStringLiteral("LUR:LURM=mag");
    job.input.mag = QStringLiteral("Нет такого");
    job.preview = recordingPreview(seen);

    ProgressWatch watch;
    QCoro::Task<int> run = runReport(std::move(job));
    EXPECT_EQ(QCoro::waitFor(std::move(run)), RunResult::NotPrinted);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(watch.opened, 1) << "the progress window opens";
    EXPECT_EQ(watch.closed, 1) << "and closes again";
    EXPECT_EQ(watch.title, QStringLiteral("Generating Report"));
    EXPECT_EQ(watch.below, QStringLiteral("  0% Completed"));
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_TRUE(shownBoxes().empty()) << "no message";
    EXPECT_EQ(useCount(Table::Lurm), 0);
}

// The filter's names read the input the run was started with, whatever other windows
// choose meanwhile.
TEST(ReportRun, TheFilterReadsTheRunsInput) {
    WorkDir dir;
    registerStandardVariables();
    storeProducts(numberedProducts(10));
    lastChoices().mag = QStringLiteral("Изделие 00003");
    PreviewSeen seen;
    ReportJob job = productsJob();
    job.filter = QStringLiteral("LUR:LURM=mag or LUR:LURM=reg");
    job.input.mag = QStringLiteral("Изделие 00005");
    job.input.reg = QStringLiteral("Изделие 00007");
    job.preview = recordingPreview(seen, dir.file(QStringLiteral("run.pdf")));
    QCoro::Task<int> run = runReport(std::move(job));
    lastChoices().mag = QStringLiteral("Изделие 00001");
    QCoro::waitFor(std::move(run));
    ASSERT_EQ(seen.calls, 1);
    const QString text = pdfLayoutText(seen.pdf);
    EXPECT_EQ(text.count(QStringLiteral("Изделие")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Изделие 00005")));
    EXPECT_TRUE(text.contains(QStringLiteral("Изделие 00007")));
}

TEST(ReportRun, AFilterThatCannotBeUsedIsReportedAndIgnored) {
    WorkDir dir;
    installMessageBoxPresenter();
    clearShownBoxes();
    storeProducts(numberedProducts(3));
    scriptAnswer(Button::Ok);
    PreviewSeen seen;
    ReportJob job = productsJob();
    job.filter = QStringLiteral("LUR:NOSUCH = 1");
    job.preview = recordingPreview(seen);
    QCoro::waitFor(runReport(std::move(job)));
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("View Open Error"));
    EXPECT_TRUE(shownBoxes()[0].text.endsWith(
        QStringLiteral("attempting to open the current VIEW. Filter and Range Limits ignored.")));
    EXPECT_EQ(seen.calls, 1) << "the run goes on over every record";
    EXPECT_EQ(useCount(Table::Lurm), 0);
}

TEST(ReportRun, AReadErrorIsReportedAndNothingIsShown) {
    WorkDir dir;
    installMessageBoxPresenter();
    clearShownBoxes();
    storeProducts(numberedProducts(100));
    scriptAnswer(Button::Ok);
    PreviewSeen seen;
    int read = 0;
    ReportJob job = productsJob();
    job.preview = recordingPreview(seen);
    // The table goes away under the scan after 30 records.
    job.perRecord = [&](ReportRow&) {
        if (++read == 30)
            std::ignore = Store::instance().close(Table::Lurm);
    };
    EXPECT_EQ(QCoro::waitFor(runReport(std::move(job))), RunResult::NotPrinted);
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Record Retrieval Error"));
    EXPECT_TRUE(shownBoxes()[0].text.contains(QStringLiteral("record from the lurm file")))
        << shownBoxes()[0].text.toStdString();
    EXPECT_EQ(read, 30) << "the scan stops at the error";
    EXPECT_EQ(seen.calls, 0) << "an incomplete document is not offered for printing";
    EXPECT_EQ(useCount(Table::Lurm), 0);
}

TEST(ReportRun, MoreRecordsThanTheEstimateKeepTheBarAtItsEnd) {
    WorkDir dir;
    storeProducts(numberedProducts(1200));
    PreviewSeen seen;
    ReportJob job = productsJob();
    job.estimate = Estimate::fixed(500);
    job.preview = recordingPreview(seen);

    QCoro::Task<int> run = runReport(std::move(job));
    ProgressWindow* progress = progressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Generating Report"));
    EXPECT_EQ(progress->objectName(), QStringLiteral("P1$PROGRESSWINDOW"));
    EXPECT_EQ(progress->textAbove()->text(), QString());
    EXPECT_EQ(progress->cancelButton()->text(), QStringLiteral("Cancel"));
    QSignalSpy bar(progress->bar(), &QProgressBar::valueChanged);
    std::vector<QString> texts;
    QObject::connect(progress->bar(), &QProgressBar::valueChanged,
                     [&] { texts.push_back(progress->textBelow()->text()); });
    QCoro::waitFor(std::move(run));

    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.pages, 30) << "every record is printed";
    // Every whole percent once, in order, up to 100 and no further.
    ASSERT_EQ(bar.count(), 100);
    for (int i = 0; i < bar.count(); ++i)
        EXPECT_EQ(bar.at(i).at(0).toInt(), i + 1);
    EXPECT_EQ(texts.back(), QStringLiteral("100% Completed"));
    EXPECT_EQ(texts[4], QStringLiteral("  5% Completed"));
    EXPECT_EQ(useCount(Table::Lurm), 0);
}

TEST(ReportRun, CancelEndsTheRunWithoutPreview) {
    WorkDir dir;
    storeProducts(numberedProducts(1200));
    PreviewSeen seen;
    int printed = 0;
    ReportJob job = productsJob();
    job.estimate = Estimate::recordsInTable();
    job.preview = recordingPreview(seen);
    job.perRecord = [&](ReportRow&) { ++printed; };

    QCoro::Task<int> run = runReport(std::move(job));
    ProgressWindow* progress = progressWindow();
    ASSERT_NE(progress, nullptr);
    QObject::connect(progress->bar(), &QProgressBar::valueChanged, [&](int value) {
        if (value == 10)
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(QCoro::waitFor(std::move(run)), RunResult::NotPrinted);
    EXPECT_EQ(seen.calls, 0) << "the pages are dropped, not shown";
    EXPECT_LT(printed, 200) << "the scan stops at the next slice";
    EXPECT_GE(printed, 100);
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_EQ(useCount(Table::Lurm), 0);
}

TEST(ReportRun, PrintSendsEveryPageToTheProcessPrinter) {
    WorkDir dir;
    storeProducts(numberedProducts(7));
    const QString pdf = dir.file(QStringLiteral("printed.pdf"));
    processPrinter().setOutputFormat(QPrinter::PdfFormat);
    processPrinter().setOutputFileName(pdf);

    // Exit prints nothing.
    QCoro::Task<int> run = runReport(productsJob(2));
    PreviewWindow* preview = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if ((preview = top->findChild<PreviewWindow*>()) && top->isVisible())
                return true;
        return false;
    }));
    EXPECT_EQ(preview->totalPages(), 4);
    preview->exitAction()->trigger();
    EXPECT_EQ(QCoro::waitFor(std::move(run)), RunResult::NotPrinted);
    EXPECT_FALSE(QFile::exists(pdf));

    // Print prints all four pages, whichever the preview showed.
    run = runReport(productsJob(2));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if ((preview = top->findChild<PreviewWindow*>()) && top->isVisible())
                return true;
        return false;
    }));
    preview->showPage(3);
    preview->printAction()->trigger();
    EXPECT_EQ(QCoro::waitFor(std::move(run)), RunResult::Printed);
    EXPECT_EQ(pdfPageCount(pdf), 4);
    const QStringList pages = pdfPagesText(pdf);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Изделие 00000")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("Изделие 00006")));
    EXPECT_EQ(useCount(Table::Lurm), 0);
}

TEST(ReportRun, WithoutAPrinterPrintWritesThePdfTheUserNames) {
    WorkDir dir;
    storeProducts(numberedProducts(3));
    processPrinter().setOutputFormat(QPrinter::PdfFormat);
    processPrinter().setOutputFileName(QString());
    const QString pdf = dir.file(QStringLiteral("chosen.pdf"));
    scriptPdfFileName(pdf);
    PreviewSeen seen;
    ReportJob job = productsJob();
    job.preview = recordingPreview(seen, {}, true);
    EXPECT_EQ(QCoro::waitFor(runReport(std::move(job))), RunResult::Printed);
    EXPECT_EQ(pdfPageCount(pdf), 1);

    // Cancelling the question prints nothing.
    scriptPdfFileName(QString());
    ReportJob again = productsJob();
    again.preview = recordingPreview(seen, {}, true);
    EXPECT_EQ(QCoro::waitFor(runReport(std::move(again))), RunResult::NotPrinted);
}

TEST(ReportRun, SeveralRunsAtOnceKeepTheirOwnPages) {
    WorkDir dir;
    storeProducts(numberedProducts(300));
    PreviewSeen first, second;
    ReportJob a = productsJob(10);
    a.preview = recordingPreview(first);
    ReportJob b = productsJob(50);
    b.preview = recordingPreview(second);
    QCoro::Task<int> runA = runReport(std::move(a));
    QCoro::Task<int> runB = runReport(std::move(b));
    EXPECT_EQ(useCount(Table::Lurm), 2);
    QCoro::waitFor(std::move(runA));
    QCoro::waitFor(std::move(runB));
    EXPECT_EQ(first.pages, 30);
    EXPECT_EQ(second.pages, 6);
    EXPECT_EQ(useCount(Table::Lurm), 0);
}

// The per-record step sets a value for one product only: the rows after it show none.
TEST(ReportRun, ARowNeverShowsTheValuesComputedForTheRowBefore) {
    WorkDir dir;
    storeProducts(numberedProducts(6));
    PreviewSeen seen;
    ReportJob job = productsJob();
    job.layout = [] {
        ReportLayout layout;
        layout.detail.height = 5;
        layout.detail.texts = {field(0, 0, recordField(LUR::LURM), QStringLiteral("@s25")),
                               field(60, 0, computedValue(0), QStringLiteral("@n4b"))};
        return layout;
    };
    job.perRecord = [](ReportRow& row) {
        if (row.record.text(LUR::LURM).endsWith(QLatin1Char('2')))
            row.setValue(0, Decimal(77));
    };
    job.preview = recordingPreview(seen, dir.file(QStringLiteral("run.pdf")));
    QCoro::waitFor(runReport(std::move(job)));
    const QString text = pdfLayoutText(seen.pdf);
    EXPECT_EQ(text.count(QStringLiteral("77")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Изделие 00002\\s+77"))));
}
