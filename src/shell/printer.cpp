#include "shell/printer.h"

#include "shell/windows.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace lurm {

QPrinter& processPrinter() {
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

QCoro::Task<bool> setupPrinter(QWidget* parent) {
    QPointer<QPrintDialog> dialog = new QPrintDialog(&processPrinter(), parent);
    dialog->setWindowTitle(QStringLiteral("Setup Printer"));
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    const int result = co_await untilFinished(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

} // namespace lurm
