#include "data/warnings.h"

#include "data/record.h"
#include "data/store_error.h"

#include <cstdio>
#include <cstdlib>

namespace lurm {
namespace {

// The error text of a warning is held in a buffer of this many characters.
constexpr int errorTextLimit = 150;

QString qs(const char* latin1) {
    return QString::fromLatin1(latin1);
}

WarningBox box(int number, const char* caption, const QString& text) {
    WarningBox b;
    b.number = number;
    b.caption = qs(caption);
    b.text = text;
    return b;
}

WarningBox ending(WarningBox b, const char* finalText) {
    b.finalText = qs(finalText);
    return b;
}

WarningBox question(WarningBox b, int buttons, int defaultButton) {
    b.buttons = buttons;
    b.defaultButton = defaultButton;
    return b;
}

WarningBox updateError(const QString& e, int code, const QString& n) {
    if (code == 0 || code == Err::RecordChanged)
        return box(15, "Update Operation Error", qs("This record was changed by another station."));
    return box(15, "Update Operation Error",
               "An error (" + e + ") was experienced" +
                   " when attempting to update a record from the file.  Probable Cause: " + n +
                   ".");
}

WarningBox transactionError(const QString& e, const QString& o, const QString& t) {
    return box(34, "Transaction Framing Error",
               "Error: (" + e + ") attempting to frame the " + o.toLower() + " transaction on " +
                   t + ".  " + o + " transaction cancelled.");
}

const char* const endPrompt = ".  Press OK to end this application.";

// The box of one catalogue number, given the composed pieces E, N (or O) and T.
WarningBox catalogue(int number, const QString& e, int code, const QString& n, const QString& t) {
    const int yesNo = Button::Yes + Button::No;
    const int yesNoCancel = yesNo + Button::Cancel;
    switch (number) {
    case 1:
        return ending(box(1, "Invalid File", "Error: (" + e + ") accessing " + n + endPrompt),
                      "Invalid File!");
    case 2: {
        WarningBox b =
            question(box(2, "Invalid Key",
                         n + " key file is invalid.  Do you " + "want to rebuild the key?"),
                     yesNo, Button::Yes);
        b.icon = WarningBox::Icon::Question;
        b.endsOn = Button::No;
        return ending(b, "Invalid Key!");
    }
    case 3:
        return ending(
            box(3, "Key Rebuild Error", "Error: (" + e + ") repairing key for " + n + endPrompt),
            "Error Rebuilding Key!");
    case 4:
        return ending(box(4, "File Creation Error", "Error: (" + e + ") creating " + n + endPrompt),
                      "File Creation Error!");
    case 5:
        return ending(box(5, "File Creation Error",
                          "Error: (" + e + ") opening created " + "file:" + n + endPrompt),
                      "File Creation Error!");
    case 14:
        return box(14, "Record Insert Error",
                   "An error was experienced during the update of record.  Error: " + e + ".");
    case 15:
        return updateError(e, code, n);
    case 16:
        return question(box(16, "Record Update Error",
                            qs("An error was experienced changing this record.  Do you want to "
                               "try to save again?")),
                        yesNoCancel, Button::Cancel);
    case 17:
        return box(17, "Delete Operation Error",
                   "An error (" + e + ") was experienced" +
                       " when attempting to delete a record from the file " + n + ".");
    case 18:
        return question(box(18, "Record Update Error",
                            qs("An error was experienced deleting this record.  Do you want to "
                               "try to save again?")),
                        yesNoCancel, Button::Cancel);
    case 30:
        return box(30, "File Access Error",
                   "File (" + n + ") could not be " + "opened.  Error: " + e + ".");
    case 34:
        return transactionError(e, n, t);
    case 35:
        return box(35, "Record Retrieval Error",
                   "Error: (" + e + ") attempting to access a " + "record from the " + n +
                       " file.  Returning to " + "previous window.");
    case 36:
        return box(36, "View Open Error",
                   "Error: (" + e + ") attempting to open the " +
                       "current VIEW. Filter and Range Limits ignored.");
    case 38:
        // Names the ditto key as the forms and the day sheet bind it (Ctrl with the key
        // left of 1); there is no ditto button.
        return box(38, "Record Was Not Updated",
                   qs("This record was changed by another station. Those changes will now be "
                      "displayed. Use Ctrl+` to recall your changes."));
    default:
        // Not a catalogue number: a programming error. Show the error text rather than
        // nothing, so that the failure is at least visible.
        return box(number, "Error", e);
    }
}

// Used until the shell installs its message boxes: writes each box to the standard
// error stream and answers its default button, so that a program without windows
// never blocks on a warning.
class ConsolePresenter : public WarningPresenter {
public:
    QCoro::Task<int> show(WarningBox box) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(box.caption), qPrintable(box.text));
        co_return box.defaultButton;
    }
    QCoro::Task<void> halt(QString finalText) override {
        std::fprintf(stderr, "Halt: %s\n", qPrintable(finalText));
        co_return;
    }
};

WarningPresenter* installedPresenter = nullptr;

bool endsApplication(const WarningBox& box, int button) {
    return !box.finalText.isEmpty() && (box.endsOn == 0 || box.endsOn == button);
}

} // namespace

WarningBox composeWarning(Warning warning, const StoreError& error, const QString& name,
                          const QString& second) {
    const QString e = describe(error).left(errorTextLimit);
    return catalogue(int(warning), e, error.code, trimmedRight(name), trimmedRight(second));
}

void setWarningPresenter(WarningPresenter* presenter) {
    installedPresenter = presenter;
}

WarningPresenter& warningPresenter() {
    static ConsolePresenter console;
    return installedPresenter ? *installedPresenter : console;
}

QCoro::Task<int> warn(Warning warning, StoreError error, QString name, QString second) {
    WarningBox box = composeWarning(warning, error, name, second);
    const int button = co_await warningPresenter().show(box);
    if (endsApplication(box, button))
        co_await halt(box.finalText);
    co_return button;
}

QCoro::Task<void> halt(QString finalText) {
    co_await warningPresenter().halt(finalText);
    // The presenter's halt does not normally return; whatever it did, the application
    // ends here, as a failure and without any screen running its own ending.
    std::fflush(nullptr);
    std::_Exit(failureExitCode);
}

QCoro::Task<void> tell(QString caption, QString text) {
    WarningBox box;
    box.caption = std::move(caption);
    box.text = std::move(text);
    co_await warningPresenter().show(std::move(box));
}

namespace {

WarningBox question(QString caption, QString text, int buttons) {
    WarningBox box;
    box.caption = std::move(caption);
    box.icon = WarningBox::Icon::Question;
    box.text = std::move(text);
    box.buttons = buttons;
    box.defaultButton = Button::Yes;
    return box;
}

} // namespace

QCoro::Task<int> ask(QString caption, QString text) {
    QCoro::Task<int> shown = warningPresenter().show(
        question(std::move(caption), std::move(text), Button::Yes | Button::No));
    co_return co_await shown;
}

QCoro::Task<int> askOrBackUpFirst(QString caption, QString text) {
    WarningBox box = question(std::move(caption), std::move(text),
                              Button::Yes | Button::No | Button::BackUpFirst);
    box.defaultButton = Button::No;
    QCoro::Task<int> shown = warningPresenter().show(std::move(box));
    co_return co_await shown;
}

QCoro::Task<int> askOrCancel(QString caption, QString text) {
    QCoro::Task<int> shown = warningPresenter().show(
        question(std::move(caption), std::move(text), Button::Yes | Button::No | Button::Cancel));
    co_return co_await shown;
}

} // namespace lurm
