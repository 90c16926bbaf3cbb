#pragma once
// The warning presenter of the application: every standard warning is a QMessageBox
// opened modal and awaited, never run in a nested event loop.
//
// For tests there is a "next answer" hook: answers queued with scriptAnswer() are taken
// one per box instead of showing it, so a test never blocks on a modal; every box asked
// for (scripted or shown) is recorded in shownBoxes().

#include "data/warnings.h"

#include <QString>
#include <vector>

namespace lurm {

class MessageBoxPresenter : public WarningPresenter {
public:
    QCoro::Task<int> show(WarningBox box) override;
    // The "Halt" box with the final text and OK, then the process ends with
    // failureExitCode (no window position is saved).
    QCoro::Task<void> halt(QString finalText) override;
};

// The presenter the frame installs at start-up.
MessageBoxPresenter& messageBoxPresenter();
// Installs messageBoxPresenter() as the warning presenter.
void installMessageBoxPresenter();

// Test hook.
struct ShownBox {
    QString caption;
    QString text;
    int buttons = 0;
    int defaultButton = 0;
};
// The next box is answered with `button` (a Button:: code) without being shown.
void scriptAnswer(int button);
// Boxes asked for since the start (or the last clearShownBoxes()), oldest first.
const std::vector<ShownBox>& shownBoxes();
void clearShownBoxes();
// Drops the answers queued with scriptAnswer() that no box has taken.
void clearScriptedAnswers();

} // namespace lurm
