// The four parameter dialogs, opened as child windows of an MDI area and driven with
// the keyboard and the mouse: what they show, what they complete with and leave as the
// last choices, how they refuse a date or a blank number, and what they open and save
// while they run.

#include "data/globals.h"
#include "data/open.h"
#include "data/warnings.h"
#include "layouts/catalogue.h"
#include "screens/parameter_dialogs.h"
#include "shell/access_code.h"
#include "shell/message_boxes.h"
#include "shell/positions.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/dates.h"
#include "text/picture.h"
#include "work_dir.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace lurm;

// Lets googletest print a QString as text in failure messages. It is found through the argument's
// namespace, and QString lives in the global one, so this has to stay outside the unnamed
// namespace below.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Dialog = std::function<QCoro::Task<void>(QWidget*)>;

// Handling one event may post others, such as a deferred close or the resumption of a coroutine,
// so the queue is run several times and not once.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Gives a date the way the fields show it, so expected texts follow the same picture: a day of one
// digit is padded with a blank, as in " 5.03.1999".
QString shownDate(std::int64_t day) {
    return format(*Picture::parse(u"@d6."), day);
}

std::int64_t dayOf(int y, int m, int d) {
    return dates::dayNumber(QDate(y, m, d));
}

// Awaits a dialog and keeps what it completed with in `*into`.
template <typename T>
QCoro::Task<void> keep(QCoro::Task<std::optional<T>> dialog, std::optional<T>* into) {
    *into = co_await std::move(dialog);
}

// ---- What the windows look like -------------------------------------------------------

struct ExpectedControl {
    // The control's number within its window; both the description and the open window are asked
    // for the control by it.
    int number;
    layout::Kind kind;
    QRect rect; // an empty size: only the position is given
    const char* text;
    const char* picture;
    const char* bind;
    // For an entry, the number of the control that labels it; 0 for prompts and buttons.
    int prompt;
    bool hidden;
};

// What one dialog should look like, together with the way to start it, so that one entry checks
// both the stored description and the window built from it.
struct ExpectedDialog {
    lurm::layout::Layout window;
    const char* caption;
    QSize size;
    const char* section;
    Dialog run;
    std::vector<ExpectedControl> controls;
};

using K = layout::Kind;

// Gives each test an MDI area, fresh last choices and a directory of its own. A test starts a
// dialog with open(), acts on its widgets, and reads the outcome from `got` once ended() is true.
class ParameterDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The last choices belong to the process, not to the fixture; what an earlier test
        // confirmed would otherwise show up as starting values here.
        resetLastChoices();
        area.resize(900, 700);
        area.show();
        // Dialogs open inside the area registered here, so it must be set before the first open(),
        // and unset in TearDown before the area is destroyed.
        setMdiArea(&area);
        QApplication::setActiveWindow(&area);
        // Keyboard focus is given only in an active window, and many tests check or rely on the
        // focused field.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    }
    void TearDown() override {
        // A test that fails halfway leaves its dialog open. Closing it here lets its coroutine
        // finish while the results it writes to still exist.
        for (QMdiSubWindow* child : area.subWindowList())
            child->close();
        settle();
        setMdiArea(nullptr);
    }

    // The dialogs as a caller starts them; what each completes with is kept in `got`.
    Dialog dateAndPassword(std::int64_t seed = dates::today()) {
        // The seed is fixed when the factory is called, not when the dialog is started. The
        // returned function keeps a pointer to the fixture and must not outlive it.
        return [this, seed](QWidget* caller) {
            return keep(askDateAndPassword(caller, seed), &got.dateAndPassword);
        };
    }
    Dialog documentNumber() {
        return [this](QWidget* caller) { return keep(askDocumentNumber(caller), &got.number); };
    }
    Dialog date(std::int64_t seed = dates::today()) {
        return [this, seed](QWidget* caller) { return keep(askDate(caller, seed), &got.date); };
    }
    Dialog period() {
        return [this](QWidget* caller) { return keep(askPeriod(caller), &got.period); };
    }

    // Starts `dialog` and gives its window, which it has opened by then.
    LayoutWindow* open(const Dialog& dialog, QWidget* caller = nullptr) {
        // The coroutine starts running at the call; the events processed next let it open its
        // window. The task is kept in a member because ended() asks it later, and the next open()
        // replaces it.
        running = dialog(caller);
        settle();
        // A closed window may stay in the area until it is deleted, so windows already closed are
        // skipped; otherwise a second open() in a test could return the first dialog.
        for (QMdiSubWindow* child : area.subWindowList())
            if (auto* w = qobject_cast<LayoutWindow*>(child->widget()); w && !isClosed(w))
                return w;
        ADD_FAILURE() << "no dialog window opened";
        // The failure is recorded but cannot end the test from here, so callers check for null.
        return nullptr;
    }

    // The dialog's coroutine has completed (its window closed).
    bool ended() const { return running.isReady(); }

    void closeBox(LayoutWindow* w) {
        // Closes the outer frame, which is what the close box acts on, and lets the dialog's
        // coroutine finish.
        outerWindow(w)->close();
        settle();
    }

    // Rectangles are x, y, width and height in layout units, not pixels. In each of the four
    // dialogs "OK" is hidden and "Ввод" is the visible button, so tests confirm with control 7 or
    // 5, depending on the dialog.
    std::vector<ExpectedDialog> expectedDialogs() {
        return {
            {layout::datePasswordDialog,
             "Ввод данных ",
             {131, 58},
             "DataSet",
             dateAndPassword(),
             {{2, K::Entry, {61, 7, 35, 10}, "", "@s7", "parol", 3, false},
              {3, K::Prompt, {12, 9, 0, 0}, "Ввод пароля:", "", "", 0, false},
              {4, K::Entry, {61, 23, 48, 10}, "", "@d6.", "data", 5, false},
              {5, K::Prompt, {11, 24, 0, 0}, "Ввод даты:", "", "", 0, false},
              {6, K::Button, {42, 43, 40, 12}, "OK", "", "", 0, true},
              {7, K::Button, {87, 43, 40, 12}, "Ввод", "", "", 0, false}}},
            {layout::documentNumberDialog,
             "Ввод данных",
             {131, 58},
             "NomSet",
             documentNumber(),
             {{2, K::Entry, {48, 22, 0, 0}, "", "@s7", "nomer", 3, false},
              {3, K::Prompt, {24, 4, 0, 0}, "Ввод номера накладной:", "", "", 0, false},
              {4, K::Button, {42, 43, 40, 12}, "OK", "", "", 0, true},
              {5, K::Button, {87, 43, 40, 12}, "Ввод", "", "", 0, false}}},
            {layout::dateDialog,
             "Ввод даты",
             {131, 44},
             "DatSet",
             date(),
             {{2, K::Entry, {64, 9, 48, 10}, "", "@d6.", "data", 3, false},
              {3, K::Prompt, {14, 9, 0, 0}, "Ввод даты:", "", "", 0, false},
              {4, K::Button, {43, 30, 40, 12}, "OK", "", "", 0, true},
              {5, K::Button, {89, 30, 40, 12}, "Ввод", "", "", 0, false}}},
            {layout::periodDialog,
             "Ввод периода",
             {143, 59},
             "PeriodSet",
             period(),
             {{2, K::Entry, {13, 22, 48, 10}, "", "@d6.", "dn", 3, false},
              {3, K::Prompt, {8, 9, 0, 0}, "Начало периода:", "", "", 0, false},
              {4, K::Entry, {79, 22, 48, 10}, "", "@d6.", "dk", 5, false},
              {5, K::Prompt, {76, 9, 0, 0}, "Конец периода:", "", "", 0, false},
              {6, K::Button, {12, 43, 40, 12}, "OK", "", "", 0, true},
              {7, K::Button, {100, 47, 40, 12}, "Ввод", "", "", 0, false}}},
        };
    }

    // What the dialogs completed with, once they have.
    struct Results {
        std::optional<DateAndPassword> dateAndPassword;
        std::optional<QString> number;
        std::optional<std::int64_t> date;
        std::optional<Period> period;
    };

    // Declared first and so destroyed last: the directory with the tables outlasts the area and
    // the coroutine.
    test::WorkDir work;
    QMdiArea area;
    QCoro::Task<void> running;
    // Written when a dialog completes. One that is closed without a value writes an empty result
    // over the earlier one, so after a second dialog the result is that dialog's own.
    Results got;
};

// Types `text` key by key (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget* widget, const QString& text) {
    // The letter travels as the text of the event, with no key code, which is how Cyrillic such as
    // "Н-17" or "завтра" reaches a field.
    for (QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Gives the field the focus with the mouse, as the user does, and replaces its text.
void typeInto(QLineEdit* edit, const QString& text) {
    // The click moves the focus here, so the field edited before is left, as it is when a user
    // goes on with the mouse. Clearing first makes the typed text the whole content; an empty text
    // simply leaves the field empty.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

// Leaving a field is the moment its text is read and checked, so this is used wherever a test
// needs the value accepted or refused before it goes on.
void leaveByTab(QLineEdit* edit) {
    QTest::keyClick(edit, Qt::Key_Tab);
    settle();
}

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

} // namespace

// Checks each dialog twice: first its stored description against the table above, then the window
// really opened from it, in pixels.
TEST_F(ParameterDialogs, WindowsAreBuiltAsDesigned) {
    for (const ExpectedDialog& expected : expectedDialogs()) {
        SCOPED_TRACE(layout::moduleOf(expected.window).toStdString());
        const layout::Window* d = layout::find(layout::moduleOf(expected.window));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->caption, QString::fromUtf8(expected.caption));
        EXPECT_EQ(d->size, expected.size);
        EXPECT_EQ(d->section, QString::fromLatin1(expected.section));
        EXPECT_EQ(d->position, QPoint(18, 5));
        for (const ExpectedControl& c : expected.controls) {
            SCOPED_TRACE(c.number);
            const layout::Control* control = d->control(c.number);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->kind, c.kind);
            EXPECT_EQ(control->rect.topLeft(), c.rect.topLeft());
            // A height or width of 0 in the table means that the size is left open, so only the
            // position is compared.
            if (c.rect.height() > 0) {
                EXPECT_EQ(control->rect.height(), c.rect.height());
            }
            if (c.rect.width() > 0) {
                EXPECT_EQ(control->rect.width(), c.rect.width());
            }
            EXPECT_EQ(control->text, QString::fromUtf8(c.text));
            EXPECT_EQ(control->picture, QString::fromLatin1(c.picture));
            EXPECT_EQ(control->bind, QString::fromLatin1(c.bind));
            EXPECT_EQ(control->prompt, c.prompt);
            EXPECT_EQ(control->hidden, c.hidden);
        }

        // The open window: at its designed place, no smaller than designed, fields
        // named by their prompts, the fields framed by a panel beneath them.
        LayoutWindow* w = open(expected.run);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(expected.caption));
        // Positions are saved by section when a dialog closes. The four dialogs have four
        // different sections and a new directory, so each opens at its designed place whatever was
        // closed before it.
        EXPECT_EQ(outerWindow(w)->pos(), w->toPixels(QRect(18, 5, 0, 0)).topLeft());
        EXPECT_EQ(w->minimumSize(), w->toPixels(expected.size));
        EXPECT_EQ(w->size(), w->toPixels(expected.size));
        auto* panel = w->findChild<QTabWidget*>();
        ASSERT_NE(panel, nullptr);
        for (const ExpectedControl& c : expected.controls) {
            QWidget* widget = w->control(c.number);
            EXPECT_EQ(widget->isVisible(), !c.hidden) << c.number;
            if (c.kind == K::Entry) {
                auto* prompt = qobject_cast<QLabel*>(w->control(c.prompt));
                ASSERT_NE(prompt, nullptr);
                EXPECT_EQ(widget->accessibleName(), prompt->text());
                // The buddy link and the accessible name tie each field to its label, for the
                // keyboard and for screen readers.
                EXPECT_EQ(prompt->buddy(), widget);
                EXPECT_TRUE(panel->geometry().contains(widget->geometry())) << c.number;
            }
        }
        // Closed before the next turn of the loop, so that open() finds only the new dialog and
        // ended() speaks of this one.
        closeBox(w);
        EXPECT_TRUE(ended());
    }
}

// Blanks after the password are dropped and blanks before it are kept, so the case with a leading
// blank reaches the caller unchanged and does not match.
TEST_F(ParameterDialogs, PasswordIsMaskedAndComparedIgnoringTrailingBlanksOnly) {
    struct Case {
        const char* typed;
        const char* kept;
        bool opensTheList;
    };
    const Case cases[] = {
        {"4759", "4759", true},
        {"4759   ", "4759", true},
        {" 4759", " 4759", false},
        {"4758", "4758", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        LayoutWindow* w = open(dateAndPassword());
        ASSERT_NE(w, nullptr);
        auto* password = w->control<QLineEdit>(2);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(QApplication::focusWidget(), password);
        // Compared after trimming, because a blank field may hold blanks and not be empty.
        EXPECT_EQ(password->text().trimmed(), QString()) << "the password starts blank";
        // The field already has the focus, so the content is selected from the keyboard and
        // replaced by the typing.
        QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
        typeText(password, QString::fromUtf8(c.typed));
        leaveByTab(password);
        click(w->control<QPushButton>(7));
        ASSERT_TRUE(ended());
        ASSERT_TRUE(got.dateAndPassword.has_value());
        EXPECT_EQ(got.dateAndPassword->password, QString::fromUtf8(c.kept));
        EXPECT_EQ(accessCodeMatches(got.dateAndPassword->password), c.opensTheList);
        // The date field was not touched, so the dialog gives back the date it was started with.
        EXPECT_EQ(got.dateAndPassword->date, dates::today());
    }
}

TEST_F(ParameterDialogs, DateAndPasswordShowTheSeedAndInputCountsOnlyByEnterButton) {
    // Differs from today, so the next check can tell the date given by the caller from the last
    // one entered.
    lastChoices().data = dayOf(1999, 1, 1);
    LayoutWindow* w = open(dateAndPassword());
    ASSERT_NE(w, nullptr);
    auto* date = w->control<QLineEdit>(4);
    EXPECT_EQ(date->text(), shownDate(dates::today())) << "the date given, not the last one";
    typeInto(date, QStringLiteral("5.3.99"));
    leaveByTab(date);
    // The field shows the date as it was understood: "5.3.99" becomes 5 March 1999, with a blank
    // in front of the one-digit day.
    EXPECT_EQ(date->text(), QStringLiteral(" 5.03.1999")); // shown as stored
    // Leaving the field accepts the date inside the dialog only; the last choice waits for "Ввод".
    EXPECT_EQ(lastChoices().data, dayOf(1999, 1, 1));

    // The close box: nothing, and the last choice stays.
    closeBox(w);
    EXPECT_TRUE(ended());
    EXPECT_FALSE(got.dateAndPassword.has_value());
    EXPECT_EQ(lastChoices().data, dayOf(1999, 1, 1));

    // "Ввод": the values typed, and the date becomes the last choice.
    w = open(dateAndPassword(dayOf(2010, 6, 1)));
    ASSERT_NE(w, nullptr);
    date = w->control<QLineEdit>(4);
    EXPECT_EQ(date->text(), QStringLiteral(" 1.06.2010"));
    typeInto(w->control<QLineEdit>(2), QStringLiteral("4759"));
    typeInto(date, QStringLiteral("5.3.99"));
    // Clicked straight after typing, with no Tab: the button must also take in the field that is
    // still being edited.
    click(w->control<QPushButton>(7));
    ASSERT_TRUE(ended());
    ASSERT_TRUE(got.dateAndPassword.has_value());
    EXPECT_EQ(got.dateAndPassword->date, dayOf(1999, 3, 5));
    EXPECT_EQ(got.dateAndPassword->password, QStringLiteral("4759"));
    EXPECT_EQ(lastChoices().data, dayOf(1999, 3, 5));
}

// Esc does what the close box does: the dialog closes and gives nothing, whatever the
// fields hold, and the last choice stays.
TEST_F(ParameterDialogs, EscClosesTheDialogAsItsCloseBoxDoes) {
    // The second end date does not exist. Esc has to close the dialog all the same, although
    // leaving the field with such a text would be refused.
    for (const char* end : {"28.02.2001", "31.02.2001"}) {
        SCOPED_TRACE(end);
        LayoutWindow* w = open(period());
        ASSERT_NE(w, nullptr);
        typeInto(w->control<QLineEdit>(2), QStringLiteral("01.02.2001"));
        typeInto(w->control<QLineEdit>(4), QString::fromLatin1(end));
        QTest::keyClick(w->control<QLineEdit>(4), Qt::Key_Escape);
        settle();
        ASSERT_TRUE(ended());
        EXPECT_FALSE(got.period.has_value());
        // The start was a readable date and had already been left for the second field, yet it
        // must not have become a last choice.
        EXPECT_NE(lastChoices().dn, dayOf(2001, 2, 1));
    }
}

TEST_F(ParameterDialogs, OneDateDialogShowsItsSeedNotTheDateEnteredLast) {
    LayoutWindow* w = open(date());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->control<QLineEdit>(2)->text(), shownDate(dates::today()));
    typeInto(w->control<QLineEdit>(2), QStringLiteral("17.11.2003"));
    click(w->control<QPushButton>(5));
    ASSERT_TRUE(ended());
    EXPECT_EQ(got.date, dayOf(2003, 11, 17));
    EXPECT_EQ(lastChoices().data, dayOf(2003, 11, 17));

    w = open(date());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->control<QLineEdit>(2)->text(), shownDate(dates::today()));
    closeBox(w);
    ASSERT_TRUE(ended());
    // The close box replaced the earlier result, 17.11.2003, with an empty one, while the last
    // choice keeps that date.
    EXPECT_EQ(got.date, std::nullopt);
    EXPECT_EQ(lastChoices().data, dayOf(2003, 11, 17));

    w = open(date(dayOf(2012, 12, 31)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->control<QLineEdit>(2)->text(), QStringLiteral("31.12.2012"));
    click(w->control<QPushButton>(5)); // the seed confirmed as it stands
    ASSERT_TRUE(ended());
    EXPECT_EQ(got.date, dayOf(2012, 12, 31));
    // Confirming counts as entering, even when nothing was typed: the seed becomes the last
    // choice.
    EXPECT_EQ(lastChoices().data, dayOf(2012, 12, 31));
}

// Unlike the date dialogs, this one takes no seed and starts from the last choices dn and dk, so
// the test opens it three times to see what each ending leaves for the next.
TEST_F(ParameterDialogs, PeriodDialogShowsThePeriodConfirmedBefore) {
    LayoutWindow* w = open(period());
    ASSERT_NE(w, nullptr);
    auto* start = w->control<QLineEdit>(2);
    auto* end = w->control<QLineEdit>(4);
    EXPECT_EQ(start->text().trimmed(), QString()); // nothing entered since start-up
    // No further check: an end before the start is taken as it is.
    typeInto(start, QStringLiteral("01.02.2001"));
    typeInto(end, QStringLiteral("15.01.2001"));
    click(w->control<QPushButton>(7));
    ASSERT_TRUE(ended());
    ASSERT_TRUE(got.period.has_value());
    EXPECT_EQ(got.period->start, dayOf(2001, 2, 1));
    // The end, 15 January, lies before the start, 1 February; both are passed on as typed, without
    // being swapped or refused.
    EXPECT_EQ(got.period->end, dayOf(2001, 1, 15));
    EXPECT_EQ(lastChoices().dn, dayOf(2001, 2, 1));
    EXPECT_EQ(lastChoices().dk, dayOf(2001, 1, 15));

    // A period typed and closed with the close box is not the next dialog's period.
    w = open(period());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->control<QLineEdit>(2)->text(), QStringLiteral(" 1.02.2001"));
    EXPECT_EQ(w->control<QLineEdit>(4)->text(), QStringLiteral("15.01.2001"));
    typeInto(w->control<QLineEdit>(2), QStringLiteral("1.06.2002"));
    // Tab makes the dialog accept the new start first, so the checks below cover a value that was
    // valid but never confirmed.
    leaveByTab(w->control<QLineEdit>(2));
    closeBox(w);
    ASSERT_TRUE(ended());
    EXPECT_FALSE(got.period.has_value());
    EXPECT_EQ(lastChoices().dn, dayOf(2001, 2, 1));
    EXPECT_EQ(lastChoices().dk, dayOf(2001, 1, 15));

    // The third window shows that the abandoned 1.06.2002 is not offered again.
    w = open(period());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->control<QLineEdit>(2)->text(), QStringLiteral(" 1.02.2001"));
    EXPECT_EQ(w->control<QLineEdit>(4)->text(), QStringLiteral("15.01.2001"));
    closeBox(w);
}

TEST_F(ParameterDialogs, DocumentNumberDialogShowsTheLastNumberAndKeepsTheNewOne) {
    // The dialog takes its starting text from here, so the test sets a number before opening it.
    lastChoices().nomer = QStringLiteral("123");
    LayoutWindow* w = open(documentNumber());
    ASSERT_NE(w, nullptr);
    auto* number = w->control<QLineEdit>(2);
    EXPECT_EQ(number->text(), QStringLiteral("123"));
    // The limit comes from the field's picture, @s7: seven characters.
    EXPECT_EQ(number->maxLength(), 7);
    typeInto(number, QStringLiteral("Н-17"));
    click(w->control<QPushButton>(5));
    ASSERT_TRUE(ended());
    EXPECT_EQ(got.number, QStringLiteral("Н-17"));
    EXPECT_EQ(lastChoices().nomer, QStringLiteral("Н-17"));

    // The next dialog shows it; a number typed and closed with the close box is not kept.
    w = open(documentNumber());
    ASSERT_NE(w, nullptr);
    number = w->control<QLineEdit>(2);
    EXPECT_EQ(number->text(), QStringLiteral("Н-17"));
    typeInto(number, QStringLiteral("99"));
    leaveByTab(number);
    closeBox(w);
    ASSERT_TRUE(ended());
    // Empty now, although the first dialog gave a number; the last choice still holds that number.
    EXPECT_EQ(got.number, std::nullopt);
    EXPECT_EQ(lastChoices().nomer, QStringLiteral("Н-17"));
}

TEST_F(ParameterDialogs, ABlankNumberIsRefusedWithAMessageAndTheDialogStaysOpen) {
    installMessageBoxPresenter();
    clearShownBoxes();
    lastChoices().nomer = QStringLiteral("123");
    LayoutWindow* w = open(documentNumber());
    ASSERT_NE(w, nullptr);
    auto* number = w->control<QLineEdit>(2);
    // Nothing at all and blanks only are both no number.
    for (const char* blank : {"", "   "}) {
        SCOPED_TRACE(blank);
        // The list of shown boxes grows through the test, so it is emptied in each round and the
        // count of 1 below belongs to this round alone.
        clearShownBoxes();
        typeInto(number, QString::fromLatin1(blank));
        // Queued before the click, since the message opens as a result of it.
        scriptAnswer(Button::Ok);
        click(w->control<QPushButton>(5));
        ASSERT_TRUE(QTest::qWaitFor([] { return !shownBoxes().empty(); }, 5000));
        // The box is recorded before the dialog has gone on; the events processed here let it take
        // the answer and return the focus to the field.
        settle();
        ASSERT_EQ(shownBoxes().size(), 1u);
        EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Номер не введен"));
        EXPECT_EQ(shownBoxes()[0].text, QStringLiteral("Введите номер документа."));
        EXPECT_EQ(shownBoxes()[0].buttons, Button::Ok);
        EXPECT_FALSE(ended());
        EXPECT_EQ(QApplication::focusWidget(), number);
        // A refusal leaves the earlier number as it was, and does not blank it.
        EXPECT_EQ(lastChoices().nomer, QStringLiteral("123"));
    }
    // Typed without clearing the field, which last received three blanks; the result must still be
    // "7" alone.
    typeText(number, QStringLiteral("7"));
    click(w->control<QPushButton>(5));
    ASSERT_TRUE(ended());
    EXPECT_EQ(got.number, QStringLiteral("7"));
    EXPECT_EQ(lastChoices().nomer, QStringLiteral("7"));
}

// The texts cover a day the month lacks, a day and a month out of range, a missing year, and a
// word. Each case goes on to correct the date in the same window, so a refusal is shown to leave
// the dialog usable.
TEST_F(ParameterDialogs, UnreadableDateIsRefusedAndItsFieldSelectedAgain) {
    for (const char* typed : {"31.02.1999", "32.01.2000", "12.13.1999", "1.2", "завтра"}) {
        SCOPED_TRACE(typed);
        // Read anew for each case, because the case before has confirmed 2.01.2000.
        const std::int64_t before = lastChoices().data;
        LayoutWindow* w = open(date());
        ASSERT_NE(w, nullptr);
        auto* field = w->control<QLineEdit>(2);
        typeInto(field, QString::fromUtf8(typed));
        leaveByTab(field);
        // Tab would have moved on; the refusal brings the focus back, with the whole text selected
        // so that typing replaces it.
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->selectedText(), QString::fromUtf8(typed));
        EXPECT_EQ(lastChoices().data, before);

        // "Ввод" does not close over a refused date; once corrected, it does.
        click(w->control<QPushButton>(5));
        EXPECT_FALSE(ended());
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(lastChoices().data, before);
        typeText(field, QStringLiteral("2.01.2000")); // replaces the selection
        click(w->control<QPushButton>(5));
        ASSERT_TRUE(ended());
        EXPECT_EQ(got.date, dayOf(2000, 1, 2));
        EXPECT_EQ(lastChoices().data, dayOf(2000, 1, 2));
    }
}

// Enter confirms a dialog from any of its fields, as "Ввод" does: the fields are typed
// (each left by Tab), and Enter is pressed in the field named, right after typing it.
TEST_F(ParameterDialogs, EnterInAnyFieldConfirmsTheDialog) {
    // Taken before the dialogs are prepared below, for the case in which the date is left at its
    // seed.
    const std::int64_t today = dates::today();
    struct Case {
        layout::Layout window;
        Dialog dialog;
        std::vector<std::pair<int, const char*>> typed; // control, text
        // The field where Enter is pressed, always the last one typed in its case.
        int enterIn;
        // Evaluated after the dialog has ended. It reads `got` through a reference, so it sees the
        // result of the case just run.
        std::function<bool()> gaveTheTypedValues;
    };
    const Case cases[] = {
        {layout::datePasswordDialog,
         dateAndPassword(),
         {{2, "4759"}},
         2,
         [&] {
             return got.dateAndPassword && got.dateAndPassword->password == u"4759" &&
                    got.dateAndPassword->date == today;
         }},
        {layout::datePasswordDialog,
         dateAndPassword(),
         {{2, "4759"}, {4, "5.3.99"}},
         4,
         [&] {
             return got.dateAndPassword && got.dateAndPassword->password == u"4759" &&
                    got.dateAndPassword->date == dayOf(1999, 3, 5);
         }},
        {layout::documentNumberDialog,
         documentNumber(),
         {{2, "Н-17"}},
         2,
         [&] { return got.number == u"Н-17"; }},
        {layout::dateDialog,
         date(),
         {{2, "17.11.2003"}},
         2,
         [&] { return got.date == dayOf(2003, 11, 17); }},
        {layout::periodDialog,
         period(),
         {{2, "3.4.2005"}},
         2,
         [&] { return got.period && got.period->start == dayOf(2005, 4, 3); }},
        {layout::periodDialog,
         period(),
         {{2, "3.4.2005"}, {4, "1.03.2005"}},
         4,
         [&] {
             return got.period && got.period->start == dayOf(2005, 4, 3) &&
                    got.period->end == dayOf(2005, 3, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(layout::moduleOf(c.window).toStdString());
        SCOPED_TRACE(c.enterIn);
        // Two cases use the period dialog and two the password dialog, so an earlier result is
        // cleared and cannot pass for the current one.
        got = {};
        LayoutWindow* w = open(c.dialog);
        ASSERT_NE(w, nullptr);
        for (const auto& [control, text] : c.typed) {
            typeInto(w->control<QLineEdit>(control), QString::fromUtf8(text));
            // The field that gets Enter is not left first: Enter itself has to take in the text
            // being edited.
            if (control != c.enterIn)
                leaveByTab(w->control<QLineEdit>(control));
        }
        QTest::keyClick(w->control<QLineEdit>(c.enterIn), Qt::Key_Return);
        settle();
        ASSERT_TRUE(ended()) << "Enter left the dialog open";
        EXPECT_TRUE(c.gaveTheTypedValues());
    }
}

// Enter over a date that cannot be read refuses it and leaves the dialog open; what was
// typed meanwhile counts for nothing when the window is then closed.
TEST_F(ParameterDialogs, EnterOverAnUnreadableDateRefusesItAndLeavesTheDialogOpen) {
    LayoutWindow* w = open(period());
    ASSERT_NE(w, nullptr);
    auto* end = w->control<QLineEdit>(4);
    // February has no 30th, in any year.
    typeInto(end, QStringLiteral("30.02.2005"));
    QTest::keyClick(end, Qt::Key_Return);
    settle();
    EXPECT_EQ(end->selectedText(), QStringLiteral("30.02.2005"));
    EXPECT_EQ(QApplication::focusWidget(), end);
    EXPECT_FALSE(ended());

    // Replaces the selected text with a readable date. Closing must still give nothing: correcting
    // the field does not revive the Enter that was refused.
    typeText(end, QStringLiteral("1.03.2005"));
    closeBox(w);
    EXPECT_TRUE(ended());
    EXPECT_FALSE(got.period.has_value());
    // 0 is the value of a date not entered since the choices were reset.
    EXPECT_EQ(lastChoices().dn, 0);
    EXPECT_EQ(lastChoices().dk, 0);
}

TEST_F(ParameterDialogs, TheCloseBoxGivesNothingAndLeavesEveryLastChoice) {
    // Each last choice gets a value that differs from what the cases type, so one written by
    // mistake would be noticed.
    lastChoices().data = dayOf(1999, 1, 1);
    lastChoices().dn = dayOf(2000, 1, 1);
    lastChoices().dk = dayOf(2000, 1, 31);
    lastChoices().nomer = QStringLiteral("123");
    lastChoices().parol = QStringLiteral("1111");
    // A copy, not a reference: it has to keep the old values to compare with after each dialog.
    const Parameters before = lastChoices();
    struct Case {
        layout::Layout window;
        Dialog dialog;
        std::vector<std::pair<int, const char*>> typed; // control, text; each left by Tab
        std::function<bool()> gaveAValue;
    };
    const Case cases[] = {
        {layout::datePasswordDialog,
         dateAndPassword(),
         {{2, "4759"}, {4, "5.3.99"}},
         [&] { return got.dateAndPassword.has_value(); }},
        {layout::documentNumberDialog,
         documentNumber(),
         {{2, "Н-17"}},
         [&] { return got.number.has_value(); }},
        {layout::dateDialog, date(), {{2, "17.11.2003"}}, [&] { return got.date.has_value(); }},
        {layout::periodDialog,
         period(),
         {{2, "3.4.2005"}, {4, "1.03.2005"}},
         [&] { return got.period.has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(layout::moduleOf(c.window).toStdString());
        LayoutWindow* w = open(c.dialog);
        ASSERT_NE(w, nullptr);
        // Makes sure that the window found is the dialog of this case before anything is typed
        // into it.
        EXPECT_EQ(w->description().module, layout::moduleOf(c.window));
        for (const auto& [control, text] : c.typed) {
            typeInto(w->control<QLineEdit>(control), QString::fromUtf8(text));
            // Every field is left, so all values are accepted by the dialog before it closes and
            // none is lost merely for being half typed.
            leaveByTab(w->control<QLineEdit>(control));
        }
        closeBox(w);
        ASSERT_TRUE(ended());
        EXPECT_FALSE(c.gaveAValue());
        // All five are compared after each dialog, including those that belong to the other
        // dialogs.
        EXPECT_EQ(lastChoices().data, before.data);
        EXPECT_EQ(lastChoices().dn, before.dn);
        EXPECT_EQ(lastChoices().dk, before.dk);
        EXPECT_EQ(lastChoices().nomer, before.nomer);
        EXPECT_EQ(lastChoices().parol, before.parol);
    }
}

// The table's count of users goes from 1 while the dialog is open back to 0 once it has closed. A
// dialog that forgot to release it would leave the next round at 2.
TEST_F(ParameterDialogs, OrderLinesTableIsOpenWhileTheDialogRuns) {
    for (const Dialog& dialog : {dateAndPassword(), documentNumber(), date(), period()}) {
        LayoutWindow* w = open(dialog);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(useCount(Table::Prais), 1);
        closeBox(w);
        EXPECT_TRUE(ended());
        EXPECT_EQ(useCount(Table::Prais), 0);
    }
    // Opening the table for the first time has created its file in the test's own directory.
    EXPECT_TRUE(QFile::exists(work.file(QStringLiteral("PRAIS.db"))));
}

TEST_F(ParameterDialogs, CallerIsDisabledUntilTheDialogCloses) {
    QWidget caller;
    caller.show();
    lastChoices().nomer = QStringLiteral("17"); // a number to confirm
    LayoutWindow* w = open(documentNumber(), &caller);
    ASSERT_NE(w, nullptr);
    // The dialog is an ordinary child window of the area, so disabling the caller is what keeps
    // the user from working in it meanwhile.
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_TRUE(w->isEnabled());
    click(w->control<QPushButton>(5));
    ASSERT_TRUE(ended());
    EXPECT_EQ(got.number, QStringLiteral("17"));
    EXPECT_TRUE(caller.isEnabled());
}

TEST_F(ParameterDialogs, PositionIsSavedAndRestoredInItsSection) {
    LayoutWindow* w = open(period());
    ASSERT_NE(w, nullptr);
    // Chosen in layout units and turned into pixels, because the position is saved in units: 60
    // and 40 are expected in the file below.
    const QPoint moved = w->toPixels(QRect(60, 40, 0, 0)).topLeft();
    outerWindow(w)->move(moved);
    const QSize bigger = w->toPixels(QSize(200, 90));
    // The outer window also has a frame and a title. Adding only the difference between the wanted
    // and the present inner size makes the inside exactly 200 by 90 units.
    outerWindow(w)->resize(outerWindow(w)->size() + (bigger - w->size()));
    settle();
    closeBox(w);
    ASSERT_TRUE(ended());
    // Read after the dialog has closed, since closing is what saves the position and size.
    QSettings ini(positionsFilePath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("PeriodSet/XPosit")).toInt(), 60);
    EXPECT_EQ(ini.value(QStringLiteral("PeriodSet/YPosit")).toInt(), 40);
    EXPECT_EQ(ini.value(QStringLiteral("PeriodSet/Width")).toInt(), 200);

    w = open(period());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(outerWindow(w)->pos(), moved);
    EXPECT_EQ(w->size(), bigger);
    // The controls follow the size: the "Ввод" button keeps its place in proportion.
    EXPECT_GT(w->control(7)->x(), w->toPixels(QRect(100, 0, 0, 0)).x());
    closeBox(w);
}
