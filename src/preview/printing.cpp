#include "preview/printing.h"

#include "data/warnings.h"
#include "reports/pdf_file.h"
#include "shell/printer.h"
#include "shell/windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibrary>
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

// The few answers of the system's CUPS library that Qt's printing does not pass on:
// whether a queue accepts jobs, and what the scheduler answered to the last request of
// this thread (Qt submits a job and drops that answer). The library is loaded at run
// time, so the application builds without its headers and runs where it is missing;
// these declarations are its stable public C interface.
class Cups {
public:
    static Cups& instance() {
        static Cups cups;
        return cups;
    }

    bool loaded() const { return m_getNamedDest && m_getOption && m_freeDests; }

    // A queue option as the scheduler reports it ("printer-is-accepting-jobs"), or
    // empty when the queue or the scheduler cannot be reached.
    QString option(const QString& queue, const char* name) const {
        if (!loaded())
            return {};
        Dest* dest = m_getNamedDest(nullptr, queue.toUtf8().constData(), nullptr);
        if (!dest)
            return {};
        const QString value = QString::fromUtf8(m_getOption(name, dest->numOptions, dest->options));
        m_freeDests(1, dest);
        return value;
    }

    // The status of the last request to the scheduler; 0 when unknown.
    int lastError() const { return m_lastError ? m_lastError() : 0; }
    QString lastErrorText() const {
        return m_lastErrorString ? QString::fromUtf8(m_lastErrorString()) : QString();
    }

private:
    struct Option {
        char* name;
        char* value;
    };
    struct Dest {
        char* name;
        char* instance;
        int isDefault;
        int numOptions;
        Option* options;
    };

    Cups() : m_library(QStringLiteral("cups"), 2) {
        if (!m_library.load())
            return;
        m_getNamedDest = reinterpret_cast<Dest* (*)(void*, const char*, const char*)>(
            m_library.resolve("cupsGetNamedDest"));
        m_getOption = reinterpret_cast<const char* (*)(const char*, int, Option*)>(
            m_library.resolve("cupsGetOption"));
        m_freeDests = reinterpret_cast<void (*)(int, Dest*)>(m_library.resolve("cupsFreeDests"));
        m_lastError = reinterpret_cast<int (*)()>(m_library.resolve("cupsLastError"));
        m_lastErrorString =
            reinterpret_cast<const char* (*)()>(m_library.resolve("cupsLastErrorString"));
    }

    QLibrary m_library;
    Dest* (*m_getNamedDest)(void*, const char*, const char*) = nullptr;
    const char* (*m_getOption)(const char*, int, Option*) = nullptr;
    void (*m_freeDests)(int, Dest*) = nullptr;
    int (*m_lastError)() = nullptr;
    const char* (*m_lastErrorString)() = nullptr;
};

// Statuses of a scheduler request from this value on are errors.
constexpr int cupsFirstError = 0x0400;

bool toFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat;
}

QString orientationName(QPageLayout::Orientation orientation) {
    return orientation == QPageLayout::Landscape
               ? QCoreApplication::translate("Printing", "landscape")
               : QCoreApplication::translate("Printing", "portrait");
}

QString paperName(const reports::Report& report) {
    return QPageSize(report.layout().page.paper).name();
}

// Whether the printer named `name` has the paper: among its sizes, or as a size of its
// own where it takes any. Qt would otherwise send a size the printer does not have.
bool hasPaper(const QString& name, QPageSize::PageSizeId paper) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull() || info.supportsCustomPageSizes())
        return true;
    const QPageSize wanted(paper);
    for (const QPageSize& size : info.supportedPageSizes())
        if (size.isEquivalentTo(wanted))
            return true;
    return false;
}

// Why the printer named `name` cannot take a job now; empty when it can.
QString unavailableReason(const QString& name) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return QCoreApplication::translate("Printing", "it cannot be reached");
    if (info.state() == QPrinter::Error || info.state() == QPrinter::Aborted)
        return QCoreApplication::translate("Printing", "it is stopped");
    if (Cups::instance().option(name, "printer-is-accepting-jobs") == QLatin1String("false"))
        return QCoreApplication::translate("Printing", "it does not accept jobs");
    return {};
}

QString unavailableMessage(const QString& name, const QString& reason) {
    return QCoreApplication::translate(
               "Printing", "The printer \"%1\" is not available: %2. Choose another printer "
                           "or save the report as PDF.")
        .arg(name, reason);
}

QString paperRefusedMessage(const QString& name, const reports::Report& report) {
    return QCoreApplication::translate(
               "Printing", "The printer \"%1\" cannot print on %2 paper in %3 orientation. "
                           "Choose another printer or save the report as PDF.")
        .arg(name, paperName(report), orientationName(report.layout().page.orientation));
}

QString noPrinterMessage() {
    return QCoreApplication::translate(
        "Printing", "There is no printer on this system: the report can be saved as PDF.");
}

} // namespace

void scriptPdfFileName(const QString& fileName) {
    scriptedNames().push_back(fileName);
}

QCoro::Task<void> tellAboutPrinting(QString message) {
    WarningBox box;
    box.caption = QCoreApplication::translate("Printing", "Print");
    box.text = std::move(message);
    co_await warningPresenter().show(std::move(box));
}

PrintCheck checkPrinter(const reports::Report& report) {
    QPrinter& printer = processPrinter();
    if (toFile(printer)) {
        if (!printer.outputFileName().isEmpty())
            return {};
        return {PrintCheck::Outcome::ToPdf, noPrinterMessage()};
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty() && printer.printerName().isEmpty())
        return {PrintCheck::Outcome::ToPdf, noPrinterMessage()};
    const QString name = printer.printerName();
    if (name.isEmpty())
        return {PrintCheck::Outcome::Refused,
                QCoreApplication::translate(
                    "Printing", "No printer is chosen. Choose one with \"Установка принтера\" "
                                "or save the report as PDF.")};
    if (const QString reason = unavailableReason(name); !reason.isEmpty())
        return {PrintCheck::Outcome::Refused, unavailableMessage(name, reason)};
    // The printer keeps the paper it is set to until printing, so the check is done on
    // a printer of its own.
    QPrinter probe(QPrinter::HighResolution);
    probe.setPrinterName(name);
    if (!hasPaper(name, report.layout().page.paper) || !setUpPage(probe, report))
        return {PrintCheck::Outcome::Refused, paperRefusedMessage(name, report)};
    return {};
}

QString printOn(QPrinter& printer, const reports::Report& report) {
    const QString name = toFile(printer) ? QDir::toNativeSeparators(printer.outputFileName())
                                         : printer.printerName();
    if ((!toFile(printer) && !hasPaper(name, report.layout().page.paper)) ||
        !setUpPage(printer, report))
        return toFile(printer)
                   ? QCoreApplication::translate("Printing", "The PDF file cannot take %1 paper.")
                         .arg(paperName(report))
                   : paperRefusedMessage(name, report);
    printer.setDocName(report.layout().title.isEmpty() ? report.layout().module
                                                       : report.layout().title);
    if (!drawPages(printer, report.pages()))
        return QCoreApplication::translate("Printing",
                                           "Printing on \"%1\" failed: it could not be opened.")
            .arg(name);
    // Qt hands the finished job to the print system without telling whether it was
    // taken; the answer is still the last one of this thread.
    if (!toFile(printer) && Cups::instance().lastError() >= cupsFirstError)
        return QCoreApplication::translate("Printing", "Printing on \"%1\" failed: %2.")
            .arg(name, Cups::instance().lastErrorText());
    return {};
}

QString proposedPdfPath(const QString& fileName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileName);
}

QCoro::Task<QString> askPdfFileName(QWidget* parent, QString fileName) {
    QString caption = QCoreApplication::translate("Printing", "Save the Report as PDF");
    QString filter = QCoreApplication::translate("Printing", "PDF files (*.pdf)");
    QString suffix = QStringLiteral("pdf");
    QCoro::Task<QString> asked = askSaveFileName(parent, caption, fileName, filter, suffix);
    co_return co_await asked;
}

QCoro::Task<QString> askSaveFileName(QWidget* parent, QString caption, QString fileName,
                                     QString filter, QString suffix) {
    if (!scriptedNames().empty()) {
        QString answer = scriptedNames().front();
        scriptedNames().pop_front();
        co_return answer;
    }
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, caption, proposedPdfPath(fileName), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(suffix);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    const int result = co_await untilFinished(dialog);
    QString chosen;
    if (dialog) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().front();
        dialog->deleteLater();
    }
    co_return chosen;
}

QCoro::Task<bool> printReport(const reports::Report& report) {
    const PrintCheck check = checkPrinter(report);
    if (check.outcome == PrintCheck::Outcome::Refused) {
        co_await tellAboutPrinting(check.message);
        co_return false;
    }
    if (check.outcome == PrintCheck::Outcome::Ready) {
        const QString failure = printOn(processPrinter(), report);
        if (!failure.isEmpty())
            co_await tellAboutPrinting(failure);
        co_return failure.isEmpty();
    }

    // No printer on this system: the pages go into a PDF file of the user's choice.
    const QString proposed = pdfFileName(report);
    QCoro::Task<QString> asked = askPdfFileName(mdiArea(), proposed);
    const QString fileName = co_await asked;
    if (fileName.isEmpty())
        co_return false;
    if (writeReportPdf(fileName, report))
        co_return true;
    const QString failure =
        QCoreApplication::translate("Printing", "Could not write %1.").arg(fileName);
    QCoro::Task<void> told = tellAboutPrinting(failure);
    co_await told;
    co_return false;
}

} // namespace lurm
