#include "preview/report_run.h"

#include "data/open.h"
#include "data/record.h"
#include "data/store.h"
#include "data/warnings.h"
#include "preview/print_preview.h"
#include "preview/printing.h"
#include "preview/progress_window.h"
#include "reports/render.h"
#include "shell/coro.h"
#include "shell/windows.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>

namespace lurm {
namespace {

// The run state of one document: how far the scan has come, and its progress window.
struct Scan {
    std::int64_t toProcess = 0;
    std::int64_t processed = 0;
    int recordBytes = 0; // bytes counted per record for a byte-driven estimate; 0 = records
    QPointer<ProgressWindow> progress;

    int percent() const {
        if (toProcess <= 0)
            return 100;
        return int(std::min<std::int64_t>(100, processed * 100 / toProcess));
    }

    // Reads the next record of `view` into `into` and shows the progress: 0,
    // Err::NoRecord at the end, or the error of a read that failed.
    StoreError readNext(View& view, Record& into) {
        StoreError code = view.next(into);
        if (code == 0) {
            processed += recordBytes > 0 ? recordBytes : 1;
            if (progress)
                progress->showPercent(percent());
        }
        return code;
    }

    bool cancelled() const { return !progress || progress->cancelRequested(); }
};

// How many records (or bytes) the run goes through, for its progress: the count's error
// when the scanned table cannot be counted.
StoreError estimateOf(const ReportJob& job, std::int64_t& out) {
    out = 0;
    switch (job.estimate.kind) {
    case Estimate::Kind::Fixed:
        out = job.estimate.count;
        return {};
    case Estimate::Kind::Records:
        return Store::instance().records(job.scanned, out);
    case Estimate::Kind::Bytes: {
        StoreError e = Store::instance().records(job.scanned, out);
        out *= job.estimate.recordBytes;
        return e;
    }
    }
    return {};
}

// What the user chose in a preview: known once it has closed.
struct PreviewAnswer {
    bool closed = false;
    bool print = false;
};

QCoro::Task<void> showPages(const reports::Report& document,
                            std::shared_ptr<PreviewAnswer> answer) {
    answer->print = co_await printPreview(document);
    answer->closed = true;
}

// The print preview of a run, opened as soon as the first page is made, while the scan
// goes on: the clerk sees the first page of a long document at once.
struct LivePreview {
    std::shared_ptr<PreviewAnswer> answer = std::make_shared<PreviewAnswer>();
    std::optional<QCoro::Task<void>> shown;

    void openOnFirstPage(const reports::Report& document) {
        if (!shown && document.pageCount() > 0)
            shown.emplace(showPages(document, answer));
    }
    // Left with Exit before the document was made: the rest need not be made.
    bool leftEarly() const { return answer->closed && !answer->print; }
};

// Prints the details of the records from the one already read on, `perCycle` records
// per timer event, until the scan ends or is cancelled (by the progress window, or by a
// live preview left with Exit). The error of the last read: Err::NoRecord when every
// record was printed.
QCoro::Task<StoreError> printDetails(const ReportJob& job, Scan& scan, View& view,
                                     reports::ReportRow& row, reports::Report& document,
                                     LivePreview* live) {
    QTimer timer;
    timer.setInterval(0);
    timer.start();
    StoreError code;
    while (code == 0) {
        NextTick tick(timer);
        co_await tick;
        if (scan.cancelled() || (live && live->leftEarly()))
            co_return StoreError{};
        for (int i = 0; i < job.perCycle && code == 0; ++i) {
            printJobRecord(job, row, document);
            code = scan.readNext(view, row.record);
        }
        if (live)
            live->openOnFirstPage(document);
    }
    co_return code;
}

// Shows the finished document and prints it if the user asks for it: in the preview
// already open, or in one opened now.
QCoro::Task<int> offer(const ReportJob& job, reports::Report& document, LivePreview* live) {
    document.finish();
    bool printAsked = false;
    if (live) {
        live->openOnFirstPage(document);
        if (!live->shown)
            co_return RunResult::NotPrinted;
        co_await *live->shown;
        printAsked = live->answer->print;
    } else {
        printAsked = co_await job.preview(document);
    }
    if (!printAsked)
        co_return RunResult::NotPrinted;
    const bool printed = co_await job.print(document);
    co_return printed ? RunResult::Printed : RunResult::NotPrinted;
}

} // namespace

QCoro::Task<int> runReport(ReportJob job) {
    // Without a preview of its own the run shows its pages in the print preview as they
    // are made; a preview handed in (a test's) sees the finished document.
    std::optional<LivePreview> live;
    if (!job.preview)
        live.emplace();
    if (!job.print)
        job.print = printReport;

    TableUse tables(job.tables);
    co_await tables.open();

    Scan scan;
    // A table that cannot be counted cannot be read either: reported as a read error.
    const StoreError counted = estimateOf(job, scan.toProcess);
    scan.recordBytes = job.estimate.kind == Estimate::Kind::Bytes ? job.estimate.recordBytes : 0;
    scan.progress = new ProgressWindow;
    openChild(scan.progress);
    scan.progress->setWindowTitle(QCoreApplication::translate("Progress", "Generating Report"));
    setJobQuickScan(job, true);

    const auto input = std::make_shared<const reports::ReportInput>(std::move(job.input));
    std::unique_ptr<View> view = co_await openJobScan(job, input);
    std::unique_ptr<reports::Report> document;
    reports::ReportRow row(job.scanned, input);
    StoreError code = counted.failed() ? counted : scan.readNext(*view, row.record);
    if (code == 0) {
        document = std::make_unique<reports::Report>(job.layout());
        code = co_await printDetails(job, scan, *view, row, *document, live ? &*live : nullptr);
    }
    // A read error ends the run like Cancel: a document that lacks records is not
    // offered for printing.
    if (code != 0 && code != Err::NoRecord)
        co_await warn(Warning::ReadError, code, QString::fromLatin1(tableDef(job.scanned).word));

    setJobQuickScan(job, false);
    if (scan.progress)
        outerWindow(scan.progress)->close();
    view.reset();

    int result = RunResult::NotPrinted;
    if (document && code == Err::NoRecord) {
        result = co_await offer(job, *document, live ? &*live : nullptr);
    } else if (document && live && live->shown) {
        // The pages shown so far will not be completed: the preview lets go of them.
        document->abandon();
        co_await *live->shown;
    }
    if (document)
        document->clearPages();
    tables.release();
    co_return result;
}

} // namespace lurm
