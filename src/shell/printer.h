#pragma once
// The one printer of the process: chosen and set up with "Установка принтера" in the
// frame's menu, and used by every print from the print preview.

#include <qcoro/qcorotask.h>

class QPrinter;
class QWidget;

namespace lurm {

// The process-wide printer (the system's default printer until the user chooses
// another). Created on first use; lives until the process ends.
QPrinter& processPrinter();

// Opens the platform's printer setup dialog on processPrinter() (window-modal to
// `parent`, not a nested event loop) and completes when it closes; the printer keeps
// what the user chose if the dialog was accepted. Returns true on acceptance.
QCoro::Task<bool> setupPrinter(QWidget* parent);

} // namespace lurm
