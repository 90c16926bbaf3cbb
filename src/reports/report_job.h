#pragma once
// A document's job: which tables it reads, which table it scans through a filtered,
// ordered view, the input it was started with, its layout and its work per record. Every
// document is one ReportJob; it is rendered straight through by renderPages() (in
// reports/render.h), or run with a progress window and shown in the print preview by the
// application (preview/report_run.h).
//
// A run reads every record into a row of its own (a ReportRow) and its bands print from
// that row and from the input the document was started with, so nothing another window
// does while the run goes on changes what it prints.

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
    // How the application's progress window counts the scan, and how many records it
    // handles per timer event; a straight rendering reads them not.
    Estimate estimate;
    int perCycle = 25;

    // The parameters the document was started with, filled by whoever starts it from
    // its own window's values (or a command line's options) at that moment; every row
    // of the run shows this copy.
    reports::ReportInput input;

    // The document's layout, built once the first record has been read.
    std::function<reports::ReportLayout()> layout;
    // The document's work for each record before its detail band is printed: look-ups
    // into the row's joined records and computations into its values. The row's record
    // holds the record just read; its values are all zero again, so no row shows figures
    // computed for the row before it.
    std::function<void(reports::ReportRow&)> perRecord;

    // Used by the application's run only: shows the pages and tells whether the user
    // chose Print, and prints the pages (the process printer unless a test replaces it).
    // Unless a test replaces the preview, the run opens the print preview as soon as the
    // first page is made and hands it the pages as they come; a replaced preview is
    // called with the finished document.
    std::function<QCoro::Task<bool>(const reports::Report&)> preview;
    std::function<QCoro::Task<bool>(const reports::Report&)> print;
};

} // namespace lurm
