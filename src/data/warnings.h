#pragma once
// The catalogue of numbered standard warnings. Composing a warning (caption, icon,
// text, buttons) needs no window; showing it is the presenter's job, which the shell
// installs (a modal message box that is awaited, never a nested event loop).

#include "data/store_error.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace lurm {

// Button codes as callers test them.
namespace Button {
inline constexpr int Ok = 1;
inline constexpr int Yes = 2;
inline constexpr int No = 4;
inline constexpr int Cancel = 64;
// "Сначала резервная копия": the backup of the tables first, then what was asked.
inline constexpr int BackUpFirst = 128;
} // namespace Button

// The exit code of a process that ends on a failure (a "Halt", a failed start), so that
// the scripts and service managers that start it see that it failed.
inline constexpr int failureExitCode = 1;

struct WarningBox {
    enum class Icon { Exclamation, Question };
    int number = 0;
    QString caption;
    Icon icon = Icon::Exclamation;
    QString text;
    int buttons = Button::Ok; // sum of Button codes
    int defaultButton = Button::Ok;
    // Set for the warnings that end the application: the text of the final "Halt" box,
    // and the button (for warning 2: No) that leads to it; 0 = whatever is pressed.
    QString finalText;
    int endsOn = 0;
};

// The standard warnings of the catalogue, by what they say; each keeps the number it is
// known by (shown nowhere, but recorded with every box for tests and logs).
enum class Warning : int {
    InvalidFile = 1,          // a table cannot be used: the application ends
    InvalidKey = 2,           // a table's keys are damaged: rebuild them?
    KeyRebuildError = 3,      // the rebuild failed: the application ends
    FileCreationError = 4,    // a missing table cannot be created: the application ends
    CreatedFileOpenError = 5, // a created table cannot be opened: the application ends
    InsertError = 14,         // a record could not be added
    UpdateError = 15,         // a record could not be written back
    UpdateRetry = 16,         // ... try to save again?
    DeleteError = 17,         // a record could not be deleted
    DeleteRetry = 18,         // ... try to delete again?
    FileAccessError = 30,     // a table could not be opened
    TransactionError = 34,    // a transaction could not begin
    ReadError = 35,           // a record could not be read: the window closes
    ViewOpenError = 36,       // a filter could not be used: the list goes on without it
    ChangedElsewhere = 38,    // another station changed the record meanwhile
};

// "text (code)" of `error` as a warning shows it: the store's English text in the clerk's
// language, the back end's own detail as it is.
QString describeShown(const StoreError& error);

// Composes a warning with the text of `error`, the store operation that failed (none for
// the warnings that show no error).
WarningBox composeWarning(Warning warning, const StoreError& error, const QString& name = {},
                          const QString& second = {});

class WarningPresenter {
public:
    virtual ~WarningPresenter() = default;
    // Shows the box modally and completes with the button code pressed.
    virtual QCoro::Task<int> show(WarningBox box) = 0;
    // Shows `finalText` in a box captioned "Halt" with OK, then ends the process with
    // failureExitCode. Does not return.
    virtual QCoro::Task<void> halt(QString finalText) = 0;
};

void setWarningPresenter(WarningPresenter* presenter);
WarningPresenter& warningPresenter();

// Composes and shows a warning; ends the application where the catalogue says so.
// Returns the button code.
QCoro::Task<int> warn(Warning warning, StoreError error, QString name = {}, QString second = {});
// A message of the application's own (not a numbered warning) with OK.
QCoro::Task<void> tell(QString caption, QString text);
// A question with Yes and No, Yes the default; completes with Button::Yes or Button::No.
QCoro::Task<int> ask(QString caption, QString text);
// The same with Cancel besides (the Esc key): completes with Button::Yes, Button::No or
// Button::Cancel.
QCoro::Task<int> askOrCancel(QString caption, QString text);
// A question before something that cannot be undone, with Yes, No and "Сначала
// резервная копия" (Button::BackUpFirst) besides; No is the default and the Esc key.
QCoro::Task<int> askOrBackUpFirst(QString caption, QString text);
// Ends the application with a final text (the "Halt" box, then failureExitCode).
QCoro::Task<void> halt(QString finalText);

} // namespace lurm
