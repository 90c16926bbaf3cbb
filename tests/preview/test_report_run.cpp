// The report run: the progress window, the scan in slices, the outcome of a run that
// finds nothing, that is cancelled or that is printed, and the tables given back on
// every path.

#include "data/filter.h"
#include "data/globals.h"
#include "data/open.h"
#include "data/warnings.h"
#include "pdf_words.h"
#include "preview/preview_dialogs.h"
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
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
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

// The print preview on the screen, if any.
PreviewWindow* shownPreview() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto* p = qobject_cast<PreviewWindow*>(top))
            return p;
        if (auto* p = top->findChild<PreviewWindow*>(); p && p->isVisible())
            return p;
    }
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

namespace {

// What the run's own print preview was like when it appeared, and a step to take then.
class PreviewWatch : public QObject {
public:
    explicit PreviewWatch(std::function<void(PreviewWindow*)> then = {}) : m_then(std::move(then)) {
        qApp->installEventFilter(this);
    }
    PreviewWindow* preview = nullptr;
    int pagesAtFirst = 0;
    bool completeAtFirst = false;
    bool progressAtFirst = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* p = qobject_cast<PreviewWindow*>(watched);
        if (!p || preview || event->type() != QEvent::Show)
            return false;
        preview = p;
        pagesAtFirst = p->totalPages();
        completeAtFirst = p->savePdfAction()->isEnabled();
        progressAtFirst = progressWindow() != nullptr;
        if (m_then)
            QTimer::singleShot(0, p, [this, p] { m_then(p); });
        return false;
    }

private:
    std::function<void(PreviewWindow*)> m_then;
};

} // namespace

// The preview opens on the first page while the rest are made, and counts them as they
// come: a clerk sees page 1 of a long document at once.
TEST(ReportRun, ThePreviewShowsTheFirstPageWhileTheRestAreMade) {
    WorkDir dir;
    storeProducts(numberedProducts(3000));
    PreviewWatch watch;
    QCoro::Task<int> run = runReport(productsJob(10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.preview != nullptr; }, 10000));
    EXPECT_FALSE(watch.completeAtFirst) << "the preview waited for the whole document";
    EXPECT_TRUE(watch.progressAtFirst) << "the scan goes on beside the preview";
    EXPECT_GE(watch.pagesAtFirst, 1);
    EXPECT_LT(watch.pagesAtFirst, 300);
    EXPECT_EQ(watch.preview->thumbnails()[0]->pageNumber(), 1);

    PreviewWindow* preview = watch.preview;
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->savePdfAction()->isEnabled(); }, 20000));
    EXPECT_EQ(preview->totalPages(), 300);
    EXPECT_EQ(preview->pagesText(), QStringLiteral("Page 1 of 300"));
    EXPECT_EQ(preview->pageField()->maximum(), 300);
    EXPECT_EQ(progressWindow(), nullptr);
    preview->exitAction()->trigger();
    EXPECT_EQ(QCoro::waitFor(std::move(run)), RunResult::NotPrinted);
    EXPECT_EQ(useCount(Table::Lurm), 0);
}

// Leaving the preview, or cancelling the run, before the last page is made ends the run
// there: the rest is not made, the preview does not stay, nothing is printed.
TEST(ReportRun, ExitOrCancelWhileThePagesAreMadeEndsTheRun) {
    const struct {
        const char* name;
        std::function<void(PreviewWindow*)> step;
    } cases[] = {
        {"Exit in the preview", [](PreviewWindow* p) { p->exitAction()->trigger(); }},
        {"Cancel in the progress window",
         [](PreviewWindow*) {
             if (ProgressWindow* progress = progressWindow())
                 QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        storeProducts(numberedProducts(3000));
        const QString pdf = dir.file(QStringLiteral("printed.pdf"));
        processPrinter().setOutputFormat(QPrinter::PdfFormat);
        processPrinter().setOutputFileName(pdf);
        int printed = 0;
        ReportJob job = productsJob(10);
        job.perRecord = [&](ReportRow&) { ++printed; };
        PreviewWatch watch(c.step);
        EXPECT_EQ(QCoro::waitFor(runReport(std::move(job))), RunResult::NotPrinted);
        ASSERT_NE(watch.preview, nullptr);
        EXPECT_LT(printed, 3000) << "the rest of the document was made all the same";
        EXPECT_EQ(shownPreview(), nullptr);
        EXPECT_EQ(progressWindow(), nullptr);
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(useCount(Table::Lurm), 0);
    }
}

// Print chosen on the first page prints the whole document once it is made.
TEST(ReportRun, PrintChosenWhileThePagesAreMadePrintsEveryPage) {
    WorkDir dir;
    storeProducts(numberedProducts(3000));
    const QString pdf = dir.file(QStringLiteral("printed.pdf"));
    processPrinter().setOutputFormat(QPrinter::PdfFormat);
    processPrinter().setOutputFileName(pdf);
    PreviewWatch watch([](PreviewWindow* p) { p->printAction()->trigger(); });
    EXPECT_EQ(QCoro::waitFor(runReport(productsJob(10))), RunResult::Printed);
    EXPECT_FALSE(watch.completeAtFirst);
    EXPECT_EQ(pdfPageCount(pdf), 300);
    const QStringList pages = pdfPagesText(pdf);
    ASSERT_EQ(pages.size(), 300);
    EXPECT_TRUE(pages.back().contains(QStringLiteral("Изделие 02999")));
    EXPECT_EQ(useCount(Table::Lurm), 0);
}
