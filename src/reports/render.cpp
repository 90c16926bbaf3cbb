#include "reports/render.h"

#include "data/filter.h"
#include "data/open.h"
#include "data/record.h"
#include "data/warnings.h"
#include "reports/pdf_file.h"

#include <tuple>

namespace lurm {

QCoro::Task<std::unique_ptr<View>>
openJobScan(const ReportJob& job, const std::shared_ptr<const reports::ReportInput>& input) {
    Filter filter;
    StoreError failed;
    if (!job.filter.trimmed().isEmpty()) {
        CompiledFilter compiled =
            compileFilter(job.filter, job.scanned, parameterVariables(*input));
        if (compiled.ok())
            filter = std::move(compiled.filter);
        else
            failed = compiled.failure();
    }
    auto view = std::make_unique<View>(job.scanned, job.key, std::move(filter));
    if (!failed.failed())
        failed = view->set();
    if (failed.failed()) {
        co_await warn(Warning::ViewOpenError, failed);
        view->setFilter({});
        // Without a filter the first read tells whether the table can be read at all.
        std::ignore = view->set();
    }
    co_return view;
}

void setJobQuickScan(const ReportJob& job, bool on) {
    for (Table t : job.tables)
        Store::instance().setQuickScan(t, on);
}

void printJobRecord(const ReportJob& job, reports::ReportRow& row, reports::Report& document) {
    row.clearValues();
    if (job.perRecord)
        job.perRecord(row);
    document.printDetail(row);
}

QCoro::Task<RenderedPages> renderPages(ReportJob job,
                                       std::function<void(reports::Report&)> prepare) {
    TableUse tables(job.tables);
    co_await tables.open();
    setJobQuickScan(job, true);

    const auto input = std::make_shared<const reports::ReportInput>(std::move(job.input));
    std::unique_ptr<View> view = co_await openJobScan(job, input);
    RenderedPages rendered;
    reports::ReportRow row(job.scanned, input);
    StoreError code = view->next(row.record);
    if (code == 0) {
        rendered.report = std::make_unique<reports::Report>(job.layout());
        if (prepare)
            prepare(*rendered.report);
        while (code == 0) {
            printJobRecord(job, row, *rendered.report);
            code = view->next(row.record);
        }
    }
    setJobQuickScan(job, false);
    view.reset();
    tables.release();
    if (code != Err::NoRecord) {
        rendered.failure = code;
        rendered.report.reset();
    } else if (rendered.report) {
        rendered.report->finish();
    }
    co_return rendered;
}

QCoro::Task<PdfRendering> renderToPdf(ReportJob job, QString fileName) {
    // The writer is shared with the sink the report keeps. A writer that did not begin
    // takes no page and commits nothing.
    const auto pdf = std::make_shared<PdfPageWriter>(fileName);
    std::function<void(reports::Report&)> toPdf = [pdf](reports::Report& report) {
        pdf->begin(report);
        report.setPageSink([pdf](const reports::Page& page) { return pdf->add(page); });
    };
    const RenderedPages rendered = co_await renderPages(std::move(job), std::move(toPdf));
    PdfRendering result;
    if (rendered.failure.failed()) {
        pdf->cancel();
        result.outcome = PdfRendering::Outcome::ReadFailed;
        result.failure = rendered.failure;
        co_return result;
    }
    if (!rendered.report || rendered.report->pageCount() == 0) {
        pdf->cancel();
        result.outcome = PdfRendering::Outcome::NothingToPrint;
        co_return result;
    }
    result.pages = rendered.report->pageCount();
    const reports::ReportLayout& layout = rendered.report->layout();
    result.title = layout.title.isEmpty() ? layout.module : layout.title;
    if (rendered.report->sinkFailed() || !pdf->commit())
        result.outcome = PdfRendering::Outcome::NotWritten;
    co_return result;
}

} // namespace lurm
