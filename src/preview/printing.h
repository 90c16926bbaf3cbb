#pragma once
// Printing a document's pages: on the process printer chosen with "Установка
// принтера", or, where the system has no printer, into a PDF file the user names. The
// file dialog is opened non-blocking and awaited; tests answer it in advance with
// scriptPdfFileName().
//
// A print never fails silently: the printer is checked before the preview closes
// (checkPrinter), and whatever the print engine or the print system reports afterwards
// is said in a message.

#include "reports/engine/report.h"
#include "reports/pdf_file.h"

#include <QString>
#include <qcoro/qcorotask.h>

class QPrinter;
class QWidget;

namespace lurm {

// Whether the process printer can take `report` now, as Print in the preview asks
// before it closes the preview.
struct PrintCheck {
    enum class Outcome {
        Ready,   // the printer (or the PDF file chosen in the printer setup) takes it
        ToPdf,   // the system has no printer: the pages go into a PDF file instead
        Refused, // the chosen printer cannot take it now; `message` says why
    };
    Outcome outcome = Outcome::Ready;
    QString message; // one line for the user; empty when Ready
};
PrintCheck checkPrinter(const reports::Report& report);

// Shows `message` as a box captioned "Print" and completes when it is closed.
QCoro::Task<void> tellAboutPrinting(QString message);

// Prints every page of `report`: on the process printer, or into a PDF file the user
// names when the system has no printer. True when the pages reached the printer or the
// file; a failure is said in a message first.
QCoro::Task<bool> printReport(const reports::Report& report);

// Prints every page on `printer` (a printer of the system, or a PDF printer with its
// output file set) on A4 in the document's orientation. Empty when the job went out;
// else what went wrong, for the user.
QString printOn(QPrinter& printer, const reports::Report& report);

// Where a PDF named by pdfFileName() is proposed: the user's documents folder, or the home folder
// when there is none.
QString proposedPdfPath(const QString& fileName);

// Asks where to write a PDF file, proposing `fileName` in the folder proposedPdfPath()
// gives; empty when cancelled.
QCoro::Task<QString> askPdfFileName(QWidget* parent, QString fileName);

// Asks where to save a file of the kind `filter` names ("PNG images (*.png)"), proposing
// `fileName` where proposedPdfPath() proposes it; `suffix` is added to a name typed
// without one. Empty when cancelled. The test hook below answers it too.
QCoro::Task<QString> askSaveFileName(QWidget* parent, QString caption, QString fileName,
                                     QString filter, QString suffix);

// Test hook: the next PDF file dialog is answered with `fileName` (empty: cancelled)
// without being shown. Answers are taken in the order given.
void scriptPdfFileName(const QString& fileName);

} // namespace lurm
