#pragma once
// Printing a document's pages: on the process printer chosen with "Установка
// принтера", or, where the system has no printer, into a PDF file the user names. The
// file dialog is opened non-blocking and awaited; tests answer it in advance with
// scriptPdfFileName().

#include "reports/engine/report.h"

#include <QString>
#include <qcoro/qcorotask.h>

class QPrinter;
class QWidget;

namespace lurm {

// Prints every page of `report`. True when the pages reached the printer or the file.
QCoro::Task<bool> printReport(const reports::Report& report);

// Prints every page on `printer`: a printer of the system, or a PDF printer with its
// output file set. False when the printer cannot be painted on.
bool printOn(QPrinter& printer, const reports::Report& report);

// True when `printer` has somewhere to print to: a printer of the system, or a file.
bool canPrint(const QPrinter& printer);

// Asks where to write a PDF file, suggesting `suggestion`; empty when cancelled.
QCoro::Task<QString> askPdfFileName(QWidget* parent, QString suggestion);

// Test hook: the next PDF file dialog is answered with `fileName` (empty: cancelled)
// without being shown. Answers are taken in the order given.
void scriptPdfFileName(const QString& fileName);

} // namespace lurm
