/*
 * Turns a warning number and a store error into a message box in the clerk's language, shows it
 * and, for fatal warnings, ends the program. composeWarning() translates and shortens the error
 * text and has catalogue() pick the wording, buttons and final text; warn() shows the result
 * through the installed presenter and calls halt() when the answer calls for it. The functions
 * tell() and the ask family skip the catalogue and show texts their callers supply. All boxes go
 * through warningPresenter(), which falls back to the console until a presenter is set.
 */
#include "data/warnings.h"

#include "data/record.h"
#include "data/store_error.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lurm {
namespace {

// The error text of a warning is held in a buffer of this many characters.
constexpr int errorTextLimit = 150;

// Every text of the catalogue is English, translated in the context "Warnings".
QString translated(const char* text) {
    // The lookup happens at run time, so each literal passed here also needs QT_TRANSLATE_NOOP
    // where it is written, or the translation tools do not find it. A text without a translation
    // comes back in English.
    return QCoreApplication::translate("Warnings", text);
}

// The caption comes in as English source text and is translated here, while the text must already
// be translated and filled in. Passing a translated caption would look it up a second time.
WarningBox box(int number, const char* caption, const QString& text) {
    WarningBox b;
    b.number = number;
    b.caption = translated(caption);
    b.text = text;
    return b;
}

// A final text is what marks a box as fatal: endsApplication() looks for it first, and halt()
// shows it last. Boxes without one always return to the caller.
WarningBox ending(WarningBox b, const char* finalText) {
    b.finalText = translated(finalText);
    return b;
}

// `buttons` is a set of Button flags and `defaultButton` one of them. The default is also the
// answer the console presenter gives, so it should be a choice that can stand without a clerk.
WarningBox question(WarningBox b, int buttons, int defaultButton) {
    b.buttons = buttons;
    b.defaultButton = defaultButton;
    return b;
}

WarningBox updateError(const QString& e, int code, const QString& n) {
    const char* const caption = QT_TRANSLATE_NOOP("Warnings", "Update Operation Error");
    // Code 0, meaning that the store reported no error, is treated like RecordChanged: the clerk
    // is told of another station's change and sees no error text. Every other code shows the error
    // and the name given as the probable cause.
    if (code == 0 || code == Err::RecordChanged)
        return box(15, caption,
                   translated(QT_TRANSLATE_NOOP("Warnings",
                                                "This record was changed by another station.")));
    return box(15, caption,
               translated(QT_TRANSLATE_NOOP("Warnings",
                                            "An error (%1) was experienced when attempting to "
                                            "update a record from the file.  Probable Cause: %2."))
                   .arg(e, n));
}

// The operations a transaction is framed for, as the screens name them.
[[maybe_unused]] const char* const operationNames[] = {
    QT_TRANSLATE_NOOP("Warnings", "Insert"),
    QT_TRANSLATE_NOOP("Warnings", "Update"),
    QT_TRANSLATE_NOOP("Warnings", "Delete"),
};

// `o` is the operation's English name, such as "Insert". It is looked up at run time, so
// operationNames exists only to have these words collected for translation; a word not listed
// there is shown untranslated. It appears twice, in lower case inside the first sentence and as it
// is at the start of the second: "...to frame the insert transaction on PRAIS.  Insert transaction
// cancelled."
WarningBox transactionError(const QString& e, const QString& o, const QString& t) {
    const QString operation = translated(o.toUtf8().constData());
    return box(34, QT_TRANSLATE_NOOP("Warnings", "Transaction Framing Error"),
               translated(QT_TRANSLATE_NOOP("Warnings",
                                            "Error: (%1) attempting to frame the %2 transaction "
                                            "on %3.  %4 transaction cancelled."))
                   .arg(e, operation.toLower(), t, operation));
}

// The store reports its errors in English (callers and tests compare those texts); a
// warning shows them in the clerk's language. Whole texts the store makes itself:
const char* const storeTexts[] = {
    QT_TRANSLATE_NOOP("StoreErrors", "Record Not Found"),
    QT_TRANSLATE_NOOP("StoreErrors", "No More Records"),
    QT_TRANSLATE_NOOP("StoreErrors", "Record Changed By Another Station"),
    QT_TRANSLATE_NOOP("StoreErrors", "File Already Open"),
    QT_TRANSLATE_NOOP("StoreErrors", "File Is Locked"),
    QT_TRANSLATE_NOOP("StoreErrors", "File Is Locked By The Removal Of Old Data"),
    QT_TRANSLATE_NOOP("StoreErrors", "File Not Found"),
    QT_TRANSLATE_NOOP("StoreErrors", "Invalid File Layout"),
    QT_TRANSLATE_NOOP("StoreErrors", "Invalid Key File"),
    QT_TRANSLATE_NOOP("StoreErrors", "Damaged File"),
    QT_TRANSLATE_NOOP("StoreErrors", "Not A Table File"),
    QT_TRANSLATE_NOOP("StoreErrors", "Too Many Open Files"),
    QT_TRANSLATE_NOOP("StoreErrors", "File System Error"),
    QT_TRANSLATE_NOOP("StoreErrors", "File deleted or replaced while open"),
    QT_TRANSLATE_NOOP("StoreErrors", "Server Error"),
    QT_TRANSLATE_NOOP("StoreErrors", "Transaction Error: a transaction is already active"),
    QT_TRANSLATE_NOOP("StoreErrors", "Transaction Error: no transaction is active"),
    QT_TRANSLATE_NOOP("StoreErrors",
                      "Transaction Error: a file cannot be opened inside a transaction"),
    QT_TRANSLATE_NOOP("StoreErrors",
                      "Transaction Error: a file cannot be closed inside a transaction"),
    QT_TRANSLATE_NOOP("StoreErrors",
                      "Transaction Error: keys cannot be rebuilt inside a transaction"),
    QT_TRANSLATE_NOOP("StoreErrors", "Transaction Error: an earlier statement of the "
                                     "transaction failed; it can only be rolled back"),
};

// ...and the fixed beginnings of texts that go on with a detail (a name, or the back
// end's own message, which is shown as it is). Longer beginnings come first.
const char* const storePrefixes[] = {
    QT_TRANSLATE_NOOP("StoreErrors", "File Is Locked By "),
    QT_TRANSLATE_NOOP("StoreErrors", "File Is Locked: "),
    QT_TRANSLATE_NOOP("StoreErrors", "File Not Found: "),
    QT_TRANSLATE_NOOP("StoreErrors", "File Not Open: "),
    QT_TRANSLATE_NOOP("StoreErrors", "Duplicate Key: "),
    QT_TRANSLATE_NOOP("StoreErrors", "Duplicate Key "),
    QT_TRANSLATE_NOOP("StoreErrors", "Transaction Error: "),
    QT_TRANSLATE_NOOP("StoreErrors", "Value Does Not Fit "),
    QT_TRANSLATE_NOOP("StoreErrors", "Invalid Filter: "),
    QT_TRANSLATE_NOOP("StoreErrors", "Server Error: "),
    QT_TRANSLATE_NOOP("StoreErrors", "Store Error: "),
    QT_TRANSLATE_NOOP("StoreErrors", "No Right To Add To "),
    QT_TRANSLATE_NOOP("StoreErrors", "No Right To Change "),
    QT_TRANSLATE_NOOP("StoreErrors", "No Right To Delete From "),
    QT_TRANSLATE_NOOP("StoreErrors", "No Right To Remove Old Data From "),
};

// Store messages have a translation context of their own, so a new store text must be marked with
// "StoreErrors", not "Warnings", to be found here.
QString storeText(const char* english) {
    return QCoreApplication::translate("StoreErrors", english);
}

// Whole texts are tried before beginnings. "File Is Locked By The Removal Of Old Data" also starts
// with "File Is Locked By ", and taken as a beginning it would come out half translated. The
// comparison is exact, including case and blanks, so a store message that is reworded must be
// reworded in these lists as well.
QString shownStoreText(const QString& text) {
    for (const char* whole : storeTexts)
        if (text == QLatin1String(whole))
            return storeText(whole);
    for (const char* prefix : storePrefixes)
        if (text.startsWith(QLatin1String(prefix)))
            return storeText(prefix) + text.mid(int(std::strlen(prefix)));
    // A text that no list knows, an empty one included, is shown as it came.
    return text;
}

// A text of the catalogue with the pieces put in.
QString text(const char* english, const QString& first) {
    return translated(english).arg(first);
}

// Both pieces go in with one arg() call. Two calls in a row would let a "%1" or "%2" inside the
// first piece, perhaps from a back end's message, be replaced by the second.
QString text(const char* english, const QString& first, const QString& second) {
    return translated(english).arg(first, second);
}

// The box of one catalogue number, given the composed pieces E, N (or O) and T.
WarningBox catalogue(int number, const QString& e, int code, const QString& n, const QString& t) {
    // Adding the flags equals combining them only because each button is a bit of its own and
    // occurs once in the sum.
    const int yesNo = Button::Yes + Button::No;
    const int yesNoCancel = yesNo + Button::Cancel;
    switch (number) {
    case 1:
        return ending(
            box(1, QT_TRANSLATE_NOOP("Warnings", "Invalid File"),
                text(QT_TRANSLATE_NOOP("Warnings", "Error: (%1) accessing %2.  Press OK to end "
                                                   "this application."),
                     e, n)),
            QT_TRANSLATE_NOOP("Warnings", "Invalid File!"));
    // Only No ends the program here, with "Invalid Key!" as the last text. Yes is returned to the
    // caller of warn() as the go-ahead for the rebuild, and being the default it is also what the
    // console presenter answers.
    case 2: {
        WarningBox b =
            question(box(2, QT_TRANSLATE_NOOP("Warnings", "Invalid Key"),
                         translated(QT_TRANSLATE_NOOP(
                                        "Warnings",
                                        "%1 key file is invalid.  Do you want to rebuild the key?"))
                             .arg(n)),
                     yesNo, Button::Yes);
        b.icon = WarningBox::Icon::Question;
        b.endsOn = Button::No;
        return ending(b, QT_TRANSLATE_NOOP("Warnings", "Invalid Key!"));
    }
    case 3:
        return ending(
            box(3, QT_TRANSLATE_NOOP("Warnings", "Key Rebuild Error"),
                text(QT_TRANSLATE_NOOP("Warnings", "Error: (%1) repairing key for %2.  Press OK "
                                                   "to end this application."),
                     e, n)),
            QT_TRANSLATE_NOOP("Warnings", "Error Rebuilding Key!"));
    case 4:
        return ending(
            box(4, QT_TRANSLATE_NOOP("Warnings", "File Creation Error"),
                text(QT_TRANSLATE_NOOP("Warnings", "Error: (%1) creating %2.  Press OK to end "
                                                   "this application."),
                     e, n)),
            QT_TRANSLATE_NOOP("Warnings", "File Creation Error!"));
    // Differs from case 4 in the step that failed: there the file could not be created, here it
    // was created but did not open.
    case 5:
        return ending(
            box(5, QT_TRANSLATE_NOOP("Warnings", "File Creation Error"),
                text(QT_TRANSLATE_NOOP("Warnings", "Error: (%1) opening created file:%2.  Press "
                                                   "OK to end this application."),
                     e, n)),
            QT_TRANSLATE_NOOP("Warnings", "File Creation Error!"));
    case 14:
        return box(14, QT_TRANSLATE_NOOP("Warnings", "Record Insert Error"),
                   text(QT_TRANSLATE_NOOP("Warnings", "An error was experienced during the "
                                                      "update of record.  Error: %1."),
                        e));
    case 15:
        return updateError(e, code, n);
    // The box has no final text, so whatever the clerk answers goes back to the caller, who has to
    // act on it. Cancel is the default, so a hasty key press or the console presenter does not
    // start another attempt. The error itself is not shown; case 18 does the same for a deletion.
    case 16:
        return question(box(16, QT_TRANSLATE_NOOP("Warnings", "Record Update Error"),
                            translated(QT_TRANSLATE_NOOP(
                                "Warnings", "An error was experienced changing this record.  "
                                            "Do you want to try to save again?"))),
                        yesNoCancel, Button::Cancel);
    case 17:
        return box(17, QT_TRANSLATE_NOOP("Warnings", "Delete Operation Error"),
                   text(QT_TRANSLATE_NOOP("Warnings", "An error (%1) was experienced when "
                                                      "attempting to delete a record from the "
                                                      "file %2."),
                        e, n));
    case 18:
        return question(box(18, QT_TRANSLATE_NOOP("Warnings", "Record Update Error"),
                            translated(QT_TRANSLATE_NOOP(
                                "Warnings", "An error was experienced deleting this record.  "
                                            "Do you want to try to save again?"))),
                        yesNoCancel, Button::Cancel);
    // The name comes first in this text and the error second, the other way round from most of the
    // catalogue.
    case 30:
        return box(30, QT_TRANSLATE_NOOP("Warnings", "File Access Error"),
                   text(QT_TRANSLATE_NOOP("Warnings", "File (%1) could not be opened.  Error: %2."),
                        n, e));
    // This is the one number whose name argument is an operation and not a file; the file comes in
    // as the second name, which the other numbers ignore.
    case 34:
        return transactionError(e, n, t);
    case 35:
        return box(35, QT_TRANSLATE_NOOP("Warnings", "Record Retrieval Error"),
                   text(QT_TRANSLATE_NOOP("Warnings", "Error: (%1) attempting to access a record "
                                                      "from the %2 file.  Returning to previous "
                                                      "window."),
                        e, n));
    case 36:
        return box(36, QT_TRANSLATE_NOOP("Warnings", "View Open Error"),
                   text(QT_TRANSLATE_NOOP("Warnings", "Error: (%1) attempting to open the current "
                                                      "VIEW. Filter and Range Limits ignored."),
                        e));
    case 38:
        // Names the ditto key as the forms and the day sheet bind it (Ctrl with the key
        // left of 1); there is no ditto button.
        return box(38, QT_TRANSLATE_NOOP("Warnings", "Record Was Not Updated"),
                   translated(QT_TRANSLATE_NOOP(
                       "Warnings", "This record was changed by another station. Those changes "
                                   "will now be displayed. Use Ctrl+` to recall your changes.")));
    default:
        // Not a catalogue number: a programming error. Show the error text rather than
        // nothing, so that the failure is at least visible.
        return box(number, QT_TRANSLATE_NOOP("Warnings", "Error"), e);
    }
}

// Used until the shell installs its message boxes: writes each box to the standard
// error stream and answers its default button, so that a program without windows
// never blocks on a warning.
class ConsolePresenter : public WarningPresenter {
public:
    // Finishes without waiting for anything. For a yes-or-no question the caller thus goes on with
    // the default answer as if a clerk had chosen it.
    QCoro::Task<int> show(WarningBox box) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(box.caption), qPrintable(box.text));
        co_return box.defaultButton;
    }
    // Returns after writing the text; the free function halt() is what then ends the process.
    QCoro::Task<void> halt(QString finalText) override {
        std::fprintf(stderr, "Halt: %s\n", qPrintable(finalText));
        co_return;
    }
};

// Not owned: nothing here deletes the presenter, so whoever installs one keeps it alive and
// installs another, or nullptr, before destroying it.
WarningPresenter* installedPresenter = nullptr;

// Three cases: without a final text the program goes on; with one and endsOn 0, any answer ends
// it; otherwise only the button named in endsOn does. For the invalid key box, Yes therefore
// returns and No ends.
bool endsApplication(const WarningBox& box, int button) {
    return !box.finalText.isEmpty() && (box.endsOn == 0 || box.endsOn == button);
}

} // namespace

// Works on a copy, so the caller's error keeps the English texts that other code compares. Both
// the store's text and the file system's are translated before describe() joins them, since the
// joined text would no longer match the lists.
QString describeShown(const StoreError& error) {
    StoreError shown = error;
    shown.text = shownStoreText(error.text);
    shown.fsText = shownStoreText(error.fsText);
    return describe(shown);
}

WarningBox composeWarning(Warning warning, const StoreError& error, const QString& name,
                          const QString& second) {
    // The cut to 150 characters comes after the translation, so it limits what the clerk really
    // sees and cannot spoil the match with the English lists. The error code goes on separately
    // and uncut, because case 15 decides by it.
    const QString e = describeShown(error).left(errorTextLimit);
    // The value of a Warning is its catalogue number, so a new one needs a case in catalogue(), or
    // it ends in the default box. Trailing blanks are cut because a name may come from a blank
    // padded field and would leave a gap within the sentence.
    return catalogue(int(warning), e, error.code, trimmedRight(name), trimmedRight(second));
}

// Passing nullptr brings the console presenter back.
void setWarningPresenter(WarningPresenter* presenter) {
    installedPresenter = presenter;
}

// Asked anew for each box, so a newly installed presenter serves the next warning. The console
// presenter is made at the first call and stays until the program ends.
WarningPresenter& warningPresenter() {
    static ConsolePresenter console;
    return installedPresenter ? *installedPresenter : console;
}

// The parameters are taken by value because this is a coroutine: it can be suspended while the box
// is open, and references to a caller's temporaries might not last that long. The result is the
// button pressed, and it is returned only if the box did not end the application.
QCoro::Task<int> warn(Warning warning, StoreError error, QString name, QString second) {
    WarningBox box = composeWarning(warning, error, name, second);
    // The box is passed as a copy, since its final text is still needed after the answer.
    const int button = co_await warningPresenter().show(box);
    if (endsApplication(box, button))
        co_await halt(box.finalText);
    co_return button;
}

// Never resumes its caller, so code placed after a co_await of it does not run.
QCoro::Task<void> halt(QString finalText) {
    co_await warningPresenter().halt(finalText);
    // The presenter's halt does not normally return; whatever it did, the application
    // ends here, as a failure and without any screen running its own ending.
    std::fflush(nullptr);
    // _Exit() runs neither destructors nor atexit handlers and need not write out buffered
    // streams, which is why the flush comes directly before it. Anything that must be saved has to
    // be saved before halt() is called.
    std::_Exit(failureExitCode);
}

// Caption and text are shown as given, so the caller translates them. The answer is dropped, and
// as no final text is set here, this does not lead to halt().
QCoro::Task<void> tell(QString caption, QString text) {
    WarningBox box;
    box.caption = std::move(caption);
    box.text = std::move(text);
    co_await warningPresenter().show(std::move(box));
}

namespace {

// An overload beside the one for catalogue boxes: this one builds a box from finished texts and
// presets Yes as the default, which a caller may still change before showing it.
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

// Returns the button itself, not a bool, so compare the result with Button::Yes.
QCoro::Task<int> ask(QString caption, QString text) {
    QCoro::Task<int> shown = warningPresenter().show(
        question(std::move(caption), std::move(text), Button::Yes | Button::No));
    co_return co_await shown;
}

QCoro::Task<int> askOrBackUpFirst(QString caption, QString text) {
    WarningBox box = question(std::move(caption), std::move(text),
                              Button::Yes | Button::No | Button::BackUpFirst);
    // Replaces the preset Yes, so that confirming without reading, or running with the console
    // presenter, declines. BackUpFirst is only reported back: the caller makes the backup and
    // decides how to go on.
    box.defaultButton = Button::No;
    QCoro::Task<int> shown = warningPresenter().show(std::move(box));
    co_return co_await shown;
}

// Offers Cancel as an answer distinct from No, and the caller must handle both. Yes stays the
// default, unlike the catalogue's own boxes with these three buttons, which default to Cancel.
QCoro::Task<int> askOrCancel(QString caption, QString text) {
    QCoro::Task<int> shown = warningPresenter().show(
        question(std::move(caption), std::move(text), Button::Yes | Button::No | Button::Cancel));
    co_return co_await shown;
}

} // namespace lurm
