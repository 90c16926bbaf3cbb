#pragma once
// A document's pages as a PDF: set up on the document's paper, drawn from the corner of
// the sheet, and written to a file only once the whole document is written. The print
// preview's "Save as PDF", the printing into a file and the command-line printing all
// write their PDF here, so the same document gives the same file.

#include "reports/engine/report.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QPagedPaintDevice;

namespace lurm {

// Sets `device` to the paper and orientation of `report` with the smallest margins the
// device allows, each on its own so that a printer with hardware margins keeps the paper.
// False when the device did not take the paper or the orientation.
bool setUpPage(QPagedPaintDevice& device, const reports::Report& report);

// Draws every page on `device`, already set up, with the pages' positions measured from
// the corner of the sheet whatever the margins. False when the device cannot be painted
// on or a new page could not be started.
bool drawPages(QPagedPaintDevice& device, const reports::PageList& pages);

// A PDF file written page by page, as a report finishes its pages, so that no more than
// the page being drawn is held in memory; it takes the place of the file only once the
// whole document is written.
class PdfPageWriter {
public:
    explicit PdfPageWriter(const QString& fileName);
    ~PdfPageWriter();
    PdfPageWriter(const PdfPageWriter&) = delete;
    PdfPageWriter& operator=(const PdfPageWriter&) = delete;

    // Begins the document on the paper of `report`, titled as it is; false when the file
    // cannot be written.
    bool begin(const reports::Report& report);
    // Draws `page` as the document's next page; false when it could not be drawn.
    bool add(const reports::Page& page);
    // Ends the document and puts it in the place of the file; false when it could not be
    // written, and the file is then as it was.
    bool commit();
    // Leaves the file as it was.
    void cancel();

private:
    struct Writing;
    std::unique_ptr<Writing> m_writing;
};

// The pages of `report` as a PDF document; empty when it could not be made.
QByteArray reportPdf(const reports::Report& report);

// Writes the pages of `report` to a PDF file, replacing it only when the whole document
// was written. False when the file cannot be written; it is then as it was.
bool writeReportPdf(const QString& fileName, const reports::Report& report);

// The document's own file name, as a PDF of it is proposed ("Прайс-лист.pdf").
QString pdfFileName(const reports::Report& report);

} // namespace lurm
