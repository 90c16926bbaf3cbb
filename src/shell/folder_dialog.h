#pragma once
// The choice of a folder (where a backup goes): a folder dialog opened window-modal and
// awaited, never run in a nested event loop.
//
// For tests there is a "next answer" hook, as for the message boxes: folders queued with
// scriptFolder() are taken one per question instead of showing the dialog; an empty one
// stands for a dialog closed without a choice.

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

// Asks for an existing folder, starting in the user's documents folder (or home): the
// folder chosen, or empty when the dialog was closed without a choice.
QCoro::Task<QString> askFolder(QWidget* parent, QString caption);

// Test hook: the next question is answered with `folder` without a dialog.
void scriptFolder(const QString& folder);

} // namespace lurm
