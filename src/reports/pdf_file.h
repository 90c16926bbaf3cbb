#pragma once
// A document's pages as a PDF: set up on the document's paper, drawn from the corner of
// the sheet, and written to a file only once the whole document is written. The print
// preview's "Save as PDF", the printing into a file and the command-line printing all
// write their PDF here, so the same document gives the same file.

#include "reports/engine/report.h"

#include <QByteArray>
#include <QString>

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

// The pages of `report` as a PDF document; empty when it could not be made.
QByteArray reportPdf(const reports::Report& report);

// Writes the pages of `report` to a PDF file, replacing it only when the whole document
// was written. False when the file cannot be written; it is then as it was.
bool writeReportPdf(const QString& fileName, const reports::Report& report);

// The document's own file name, as a PDF of it is proposed ("Прайс-лист.pdf").
QString pdfFileName(const reports::Report& report);

} // namespace lurm
