#include "reports/printing.h"

#include "shell/printer.h"
#include "shell/windows.h"

#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <deque>

namespace lurm {
namespace {

std::deque<QString>& scriptedNames() {
    static std::deque<QString> names;
    return names;
}

} // namespace

void scriptPdfFileName(const QString& fileName) {
    scriptedNames().push_back(fileName);
}

bool canPrint(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() || !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool printOn(QPrinter& printer, const reports::Report& report) {
    const auto& page = report.layout().page;
    printer.setDocName(report.layout().module);
    return reports::printPages(printer, report.pages(), page.paper, page.orientation);
}

QCoro::Task<QString> askPdfFileName(QWidget* parent, QString suggestion) {
    if (!scriptedNames().empty()) {
        QString answer = scriptedNames().front();
        scriptedNames().pop_front();
        co_return answer;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, QStringLiteral("Save the Report as PDF"),
                        QDir(folder).filePath(suggestion), QStringLiteral("PDF files (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    const int result = co_await untilFinished(dialog);
    QString fileName;
    if (dialog) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            fileName = dialog->selectedFiles().front();
        dialog->deleteLater();
    }
    co_return fileName;
}

QCoro::Task<bool> printReport(const reports::Report& report) {
    QPrinter& printer = processPrinter();
    if (canPrint(printer))
        co_return printOn(printer, report);

    // No printer on this system: the pages go into a PDF file of the user's choice.
    const QString suggestion = report.layout().module.toLower() + QStringLiteral(".pdf");
    const QString fileName = co_await askPdfFileName(mdiArea(), suggestion);
    if (fileName.isEmpty())
        co_return false;
    const auto& page = report.layout().page;
    co_return reports::writePdf(fileName, report.pages(), page.paper, page.orientation);
}

} // namespace lurm
