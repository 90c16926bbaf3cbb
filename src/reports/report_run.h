#pragma once
// The run of a document: scan one table through a filtered, ordered view while a
// progress window shows how far it has come, print a detail band per record into the
// pages of a report, show the pages in the print preview, and print them if the user
// chooses Print. Every document is one ReportJob handed to runReport().
//
// Each run is a coroutine with its own state, progress window, report and pages, so
// several documents and their previews can be open at once. A run reads every record
// into a row of its own (a ReportRow) and its bands print from that row and from the
// input the document was started with, so nothing another window does while the run
// waits for its next slice changes what it prints.

#include "data/tables.h"
#include "reports/engine/report.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace lurm {

// How far a scan has come, as the progress bar shows it.
struct Estimate {
    enum class Kind {
        Fixed,   // `count` records
        Records, // the number of records in the scanned table
        Bytes,   // the bytes of the scanned table's records, `recordBytes` per record
    };
    Kind kind = Kind::Fixed;
    std::int64_t count = 500;
    int recordBytes = 0;

    static Estimate fixed(std::int64_t records) { return {Kind::Fixed, records, 0}; }
    static Estimate recordsInTable() { return {Kind::Records, 0, 0}; }
    static Estimate bytesOfTable(int recordBytes) { return {Kind::Bytes, 0, recordBytes}; }
};

struct ReportJob {
    std::vector<Table> tables; // every table the report reads, in the order to open them
    Table scanned = Table::Lurm;
    int key = 0;    // the order of the scan: a key number of the scanned table
    QString filter; // a filter expression; empty for all records
    Estimate estimate;
    int perCycle = 25; // records handled per timer event

    // The parameters the document was started with, filled by whoever starts it from
    // its own window's values at that moment; every row of the run shows this copy.
    reports::ReportInput input;

    // The document's layout, built once the first record has been read.
    std::function<reports::ReportLayout()> layout;
    // The document's work for each record before its detail band is printed: look-ups
    // into the row's joined records and computations into its values. The row's record
    // holds the record just read; its values are all zero again, so no row shows figures
    // computed for the row before it.
    std::function<void(reports::ReportRow&)> perRecord;

    // Shows the pages and tells whether the user chose Print. The print preview unless
    // a test replaces it.
    std::function<QCoro::Task<bool>(const reports::Report&)> preview;
    // Prints the pages. The process printer (or a PDF file) unless a test replaces it.
    std::function<QCoro::Task<bool>(const reports::Report&)> print;
};

// The outcome of a run, as the global response keeps it.
namespace RunResult {
inline constexpr int Printed = 1;
inline constexpr int NotPrinted = 2; // cancelled, nothing matched, or Exit from the preview
} // namespace RunResult

// Runs the document: opens its tables by the counted open, scans with the progress
// window, shows the preview and prints. The tables are released on every path.
QCoro::Task<int> runReport(ReportJob job);

} // namespace lurm
