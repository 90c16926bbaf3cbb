// The catalogue of standard warnings: texts, buttons, the error text shown in them and
// the warnings that end the application.

#include "child_process.h"
#include "data/store.h"
#include "data/store_error.h"
#include "data/warnings.h"
#include "fake_presenter.h"
#include "work_dir.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace lurm;
using namespace lurm::test;

namespace {

using Icon = WarningBox::Icon;
constexpr int yesNo = Button::Yes + Button::No;
constexpr int yesNoCancel = Button::Yes + Button::No + Button::Cancel;

struct Case {
    int number;
    const char* name;
    const char* second;
    const char* caption;
    Icon icon;
    const char* text;
    int buttons;
    int defaultButton;
    const char* finalText;
    int endsOn;
};

// The error of every case is {32, "File Is Locked  "}, shown as
// "File Is Locked (32)"; names come padded to show that trailing blanks are removed.
const Case cases[] = {
    {1, "REGION.db  ", "", "Invalid File", Icon::Exclamation,
     "Error: (File Is Locked (32)) accessing REGION.db.  Press OK to end this application.",
     Button::Ok, Button::Ok, "Invalid File!", 0},
    {2, "REGION.db  ", "", "Invalid Key", Icon::Question,
     "REGION.db key file is invalid.  Do you want to rebuild the key?", yesNo, Button::Yes,
     "Invalid Key!", Button::No},
    {3, "REGION.db", "", "Key Rebuild Error", Icon::Exclamation,
     "Error: (File Is Locked (32)) repairing key for REGION.db.  Press OK to end this "
     "application.",
     Button::Ok, Button::Ok, "Error Rebuilding Key!", 0},
    {4, "REGION.db", "", "File Creation Error", Icon::Exclamation,
     "Error: (File Is Locked (32)) creating REGION.db.  Press OK to end this application.",
     Button::Ok, Button::Ok, "File Creation Error!", 0},
    {5, "REGION.db", "", "File Creation Error", Icon::Exclamation,
     "Error: (File Is Locked (32)) opening created file:REGION.db.  Press OK to end this "
     "application.",
     Button::Ok, Button::Ok, "File Creation Error!", 0},
    {14, "", "", "Record Insert Error", Icon::Exclamation,
     "An error was experienced during the update of record.  Error: File Is Locked (32).",
     Button::Ok, Button::Ok, "", 0},
    {15, "magazin ", "", "Update Operation Error", Icon::Exclamation,
     "An error (File Is Locked (32)) was experienced when attempting to update a record from "
     "the file.  Probable Cause: magazin.",
     Button::Ok, Button::Ok, "", 0},
    {16, "", "", "Record Update Error", Icon::Exclamation,
     "An error was experienced changing this record.  Do you want to try to save again?",
     yesNoCancel, Button::Cancel, "", 0},
    {17, "NeRecept", "", "Delete Operation Error", Icon::Exclamation,
     "An error (File Is Locked (32)) was experienced when attempting to delete a record from "
     "the file NeRecept.",
     Button::Ok, Button::Ok, "", 0},
    {18, "", "", "Record Update Error", Icon::Exclamation,
     "An error was experienced deleting this record.  Do you want to try to save again?",
     yesNoCancel, Button::Cancel, "", 0},
    {30, "REGION.db", "", "File Access Error", Icon::Exclamation,
     "File (REGION.db) could not be opened.  Error: File Is Locked (32).", Button::Ok, Button::Ok,
     "", 0},
    {34, "Delete ", "magazin ", "Transaction Framing Error", Icon::Exclamation,
     "Error: (File Is Locked (32)) attempting to frame the delete transaction on magazin.  "
     "Delete transaction cancelled.",
     Button::Ok, Button::Ok, "", 0},
    {35, "prais", "", "Record Retrieval Error", Icon::Exclamation,
     "Error: (File Is Locked (32)) attempting to access a record from the prais file.  "
     "Returning to previous window.",
     Button::Ok, Button::Ok, "", 0},
    {36, "", "", "View Open Error", Icon::Exclamation,
     "Error: (File Is Locked (32)) attempting to open the current VIEW. Filter and Range "
     "Limits ignored.",
     Button::Ok, Button::Ok, "", 0},
    {38, "", "", "Record Was Not Updated", Icon::Exclamation,
     "This record was changed by another station. Those changes will now be displayed. Use "
     "Ctrl+` to recall your changes.",
     Button::Ok, Button::Ok, "", 0},
};

QString qs(const char* s) {
    return QString::fromUtf8(s);
}

// The error as warning 17 shows it, between "An error (" and ") was experienced".
QString shownError(const StoreError& e) {
    const QString text = composeWarning(Warning::DeleteError, e, QStringLiteral("F")).text;
    const auto start = text.indexOf(QLatin1Char('(')) + 1;
    return text.mid(start, text.indexOf(QStringLiteral(") was experienced")) - start);
}

} // namespace

TEST(WarningCatalogue, EveryWarningHasItsCaptionIconTextAndButtons) {
    const StoreError locked{Err::Locked, QStringLiteral("File Is Locked  ")};
    for (const Case& c : cases) {
        const WarningBox b = composeWarning(Warning(c.number), locked, qs(c.name), qs(c.second));
        SCOPED_TRACE(c.number);
        EXPECT_EQ(b.number, c.number);
        EXPECT_EQ(b.caption, qs(c.caption));
        EXPECT_EQ(b.icon, c.icon);
        EXPECT_EQ(b.text, qs(c.text));
        EXPECT_EQ(b.buttons, c.buttons);
        EXPECT_EQ(b.defaultButton, c.defaultButton);
        EXPECT_EQ(b.finalText, qs(c.finalText));
        EXPECT_EQ(b.endsOn, c.endsOn);
    }
}

TEST(WarningCatalogue, UpdateErrorSaysChangedByAnotherStationFor0And89) {
    const QString changed = QStringLiteral("This record was changed by another station.");
    const QString lurm = QStringLiteral("lurm");
    EXPECT_EQ(composeWarning(Warning::UpdateError, {}, lurm).text, changed);
    const StoreError changedElsewhere{Err::RecordChanged,
                                      QStringLiteral("Record Changed By Another Station")};
    EXPECT_EQ(composeWarning(Warning::UpdateError, changedElsewhere, lurm).text, changed);
    const StoreError denied{Err::AccessDenied, QStringLiteral("Access Denied")};
    EXPECT_EQ(composeWarning(Warning::UpdateError, denied, lurm).text,
              QStringLiteral("An error (Access Denied (5)) was experienced when attempting to "
                             "update a record from the file.  Probable Cause: lurm."));
}

// Each warning shows the error it is given, whatever another operation reported meanwhile.
TEST(WarningCatalogue, TheErrorGivenIsTheErrorShown) {
    const StoreError locked{Err::Locked, QStringLiteral("File Is Locked")};
    WorkDir dir;
    Store& store = Store::instance(); // no table open: every operation fails on its own
    EXPECT_EQ(store.close(Table::Region).code, Err::NotOpen);
    EXPECT_EQ(shownError(locked), QStringLiteral("File Is Locked (32)"));
    EXPECT_EQ(shownError({}), QStringLiteral(" (0)"));
}

TEST(WarningCatalogue, FileSystemErrorShowsTheSystemsTextAndCode) {
    EXPECT_EQ(shownError({Err::FileSystem, QStringLiteral("File System Error"), 13,
                          QStringLiteral("Permission denied   ")}),
              QStringLiteral("Permission denied (13)"));
    EXPECT_EQ(shownError({Err::FileSystem, QStringLiteral("File System Error"), 28,
                          QStringLiteral("No space left on device")}),
              QStringLiteral("No space left on device (28)"));
}

TEST(WarningCatalogue, ErrorTextIsCutAt150Characters) {
    const QString full = QString(145, QLatin1Char('x')) + QStringLiteral(" (5)");
    EXPECT_EQ(shownError({Err::AccessDenied, QString(145, QLatin1Char('x'))}),
              full); // 149 characters: whole
    EXPECT_EQ(shownError({Err::AccessDenied, QString(148, QLatin1Char('x'))}),
              QString(148, QLatin1Char('x')) + QStringLiteral(" ("));
    const StoreError longText{Err::AccessDenied, QString(300, QLatin1Char('y'))};
    EXPECT_EQ(composeWarning(Warning::FileAccessError, longText, QStringLiteral("REGION.db")).text,
              QStringLiteral("File (REGION.db) could not be opened.  Error: ") +
                  QString(150, QLatin1Char('y')) + QStringLiteral("."));
}

TEST(WarningCatalogue, WarnReturnsTheButtonPressed) {
    FakePresenter presenter;
    presenter.script({Button::No, Button::Yes, Button::Ok});
    EXPECT_EQ(QCoro::waitFor(warn(Warning::UpdateRetry, {})), Button::No);
    EXPECT_EQ(QCoro::waitFor(warn(Warning::InvalidKey, {}, QStringLiteral("REGION.db"))),
              Button::Yes);
    EXPECT_EQ(QCoro::waitFor(warn(Warning::ChangedElsewhere, {})), Button::Ok);
    EXPECT_EQ(QCoro::waitFor(warn(Warning::DeleteRetry, {})),
              Button::Cancel); // script used up: the default
    ASSERT_EQ(presenter.boxes.size(), 4u);
    EXPECT_EQ(presenter.boxes[1].caption, QStringLiteral("Invalid Key"));
    EXPECT_TRUE(presenter.halts.isEmpty());
}

TEST(WarningCatalogue, WithoutPresenterTheDefaultButtonIsTaken) {
    EXPECT_EQ(QCoro::waitFor(warn(Warning::UpdateRetry, {})), Button::Cancel);
    EXPECT_EQ(QCoro::waitFor(warn(Warning::InvalidKey, {}, QStringLiteral("REGION.db"))),
              Button::Yes);
}

// Each ending warning, in a child process: the box, then the "Halt" box with the final
// text, then the process ends with the failure's exit code.
TEST(WarningCatalogue, EndingWarningsHaltWithTheirFinalText) {
    if (!childRole().isEmpty()) {
        FakePresenter presenter;
        enterChild(presenter);
        QCoro::waitFor(warn(Warning(childRole().toInt()), {}, QStringLiteral("LURM.db")));
        say("RETURNED");
        return;
    }
    struct Ending {
        const char* number;
        const char* answers;
        const char* finalText;
    };
    for (const Ending& e :
         {Ending{"1", "", "Invalid File!"}, Ending{"2", "4", "Invalid Key!"},
          Ending{"3", "", "Error Rebuilding Key!"}, Ending{"4", "", "File Creation Error!"},
          Ending{"5", "", "File Creation Error!"}}) {
        SCOPED_TRACE(e.number);
        const ChildResult r = runChild({qs(e.number), QString(), qs(e.answers)});
        EXPECT_TRUE(r.exitedNormally);
        EXPECT_EQ(r.exitCode, failureExitCode) << qPrintable(r.output);
        ASSERT_EQ(r.boxes.size(), 1u) << qPrintable(r.output);
        EXPECT_EQ(r.boxes[0].number, QString::fromLatin1(e.number).toInt());
        EXPECT_EQ(r.halts, QStringList{qs(e.finalText)});
        EXPECT_FALSE(r.output.contains(QStringLiteral("RETURNED")));
    }
    // Warning 2 answered Yes returns and does not end anything.
    const ChildResult yes = runChild({QStringLiteral("2"), QString(), QStringLiteral("2")});
    EXPECT_EQ(yes.exitCode, 0);
    EXPECT_TRUE(yes.halts.isEmpty());
    EXPECT_TRUE(yes.output.contains(QStringLiteral("RETURNED")));
}
