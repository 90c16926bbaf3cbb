#pragma once
// Rendering a document's job straight through: open its tables, scan the view from the
// first record to the last, print a detail band per record, and finish the pages, with
// no timer slices and no window; the pages, or a PDF of them. The application's run
// (preview/report_run.h) shares the opening of the scan and the printing of a record, so
// both print the same pages from the same tables.

#include "data/store.h"
#include "reports/report_job.h"

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace lurm {

// The view of the job's scan with its filter over `input`, which must outlive the view
// (the filter reads it at every reload). A filter that cannot be compiled, or a view that
// cannot be positioned with it, is warned of and the scan goes on without the filter.
QCoro::Task<std::unique_ptr<View>>
openJobScan(const ReportJob& job, const std::shared_ptr<const reports::ReportInput>& input);

// The fast sequential reading of every table of the job, on or off.
void setJobQuickScan(const ReportJob& job, bool on);

// Prints the detail band of the record in `row.record`, after the document's work for
// the record on a row whose values are cleared.
void printJobRecord(const ReportJob& job, reports::ReportRow& row, reports::Report& document);

struct RenderedPages {
    // The finished report; none when no record matched or a read failed.
    std::unique_ptr<reports::Report> report;
    // The read that failed; no error when the scan ended at the last record.
    StoreError failure;
};

// Renders the job: its tables are opened by the counted open and released on every path.
// `prepare`, when given, sees the report as soon as it is made, before its first page
// (to hand its pages to a sink as they are finished).
QCoro::Task<RenderedPages> renderPages(ReportJob job,
                                       std::function<void(reports::Report&)> prepare = {});

struct PdfRendering {
    enum class Outcome {
        Written,        // the file holds the document
        NothingToPrint, // no record matched: no file was written
        ReadFailed,     // a read failed (`failure`): no file was written
        NotWritten,     // the file could not be written; whatever was there is kept
    };
    Outcome outcome = Outcome::Written;
    StoreError failure;
    int pages = 0;
    QString title; // the document's title, as its print job is named
};

// Renders the job into the PDF file `fileName`, which is replaced only once the whole
// document is written. Every page is drawn into the file as soon as it is finished and
// let go, so that a document of any length holds one page in memory.
QCoro::Task<PdfRendering> renderToPdf(ReportJob job, QString fileName);

} // namespace lurm
