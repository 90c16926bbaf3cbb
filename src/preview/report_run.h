#pragma once
// The run of a document in the application: scan one table through a filtered, ordered
// view while a progress window shows how far it has come, print a detail band per record
// into the pages of a report, show the pages in the print preview (opened at the first
// page, while the rest are made), and print them if the user chooses Print. Every
// document is one ReportJob (reports/report_job.h) handed to runReport().
//
// Each run is a coroutine with its own state, progress window, report and pages, so
// several documents and their previews can be open at once; the scan goes in slices of
// `perCycle` records per timer event, so that the windows keep answering meanwhile.

#include "reports/report_job.h"

#include <qcoro/qcorotask.h>

namespace lurm {

// The outcome of a run, as the global response keeps it.
namespace RunResult {
inline constexpr int Printed = 1;
inline constexpr int NotPrinted = 2; // cancelled, nothing matched, or Exit from the preview
} // namespace RunResult

// Runs the document: opens its tables by the counted open, scans with the progress
// window, shows the preview and prints. The tables are released on every path.
QCoro::Task<int> runReport(ReportJob job);

} // namespace lurm
