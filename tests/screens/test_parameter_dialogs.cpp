// The four parameter dialogs, opened as child windows of an MDI area and driven with
// the keyboard and the mouse: what they show, what they leave in the process-wide
// variables, how they refuse a date, and what they open and save while they run.

#include "data/dates.h"
#include "data/globals.h"
#include "data/open.h"
#include "engine/text/picture.h"
#include "screens/parameter_dialogs.h"
#include "shell/access_code.h"
#include "shell/positions.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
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

using namespace lurm;

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Dialog = std::function<QCoro::Task<void>(QWidget*)>;

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QString shownDate(std::int64_t day) {
    return format(*Picture::parse(u"@d6."), day);
}

std::int64_t dayOf(int y, int m, int d) {
    return dates::dayNumber(QDate(y, m, d));
}

class ParameterDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        resetGlobals();
        area.resize(900, 700);
        area.show();
        setMdiArea(&area);
        QApplication::setActiveWindow(&area);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    }
    void TearDown() override {
        for (QMdiSubWindow* child : area.subWindowList())
            child->close();
        settle();
        setMdiArea(nullptr);
    }

    // Starts `dialog` and gives its window, which it has opened by then.
    LayoutWindow* open(const Dialog& dialog, QWidget* caller = nullptr) {
        running = dialog(caller);
        settle();
        for (QMdiSubWindow* child : area.subWindowList())
            if (auto* w = qobject_cast<LayoutWindow*>(child->widget()); w && !isClosed(w))
                return w;
        ADD_FAILURE() << "no dialog window opened";
        return nullptr;
    }

    // The dialog's coroutine has completed (its window closed).
    bool ended() const { return running.isReady(); }

    void closeBox(LayoutWindow* w) {
        outerWindow(w)->close();
        settle();
    }

    test::WorkDir work;
    QMdiArea area;
    QCoro::Task<void> running;
};

// Types `text` key by key (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Gives the field the focus with the mouse, as the user does, and replaces its text.
void typeInto(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

void leaveByTab(QLineEdit* edit) {
    QTest::keyClick(edit, Qt::Key_Tab);
    settle();
}

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// ---- What the windows look like -------------------------------------------------------

struct ControlSpec {
    int number;
    layout::Kind kind;
    QRect rect; // an empty size: only the position is given
    const char* text;
    const char* picture;
    const char* bind;
    int prompt;
    bool hidden;
};

struct DialogSpec {
    const char* module;
    const char* caption;
    QSize size;
    const char* section;
    Dialog run;
    std::vector<ControlSpec> controls;
};

using K = layout::Kind;

std::vector<DialogSpec> dialogSpecs() {
    return {
        {"LURM025",
         "Ввод данных ",
         {131, 58},
         "DataSet",
         askDateAndPassword,
         {{2, K::Entry, {61, 7, 35, 10}, "", "@s7", "parol", 3, false},
          {3, K::Prompt, {12, 9, 0, 0}, "Ввод пароля:", "", "", 0, false},
          {4, K::Entry, {61, 23, 48, 10}, "", "@d6.", "data", 5, false},
          {5, K::Prompt, {11, 24, 0, 0}, "Ввод даты:", "", "", 0, false},
          {6, K::Button, {42, 43, 40, 12}, "OK", "", "", 0, true},
          {7, K::Button, {87, 43, 40, 12}, "Ввод", "", "", 0, false}}},
        {"LURM026",
         "Ввод данных",
         {131, 58},
         "NomSet",
         askDocumentNumber,
         {{2, K::Entry, {48, 22, 0, 0}, "", "@s7", "nomer", 3, false},
          {3, K::Prompt, {24, 4, 0, 0}, "Ввод номера накладной:", "", "", 0, false},
          {4, K::Button, {42, 43, 40, 12}, "OK", "", "", 0, true},
          {5, K::Button, {87, 43, 40, 12}, "Ввод", "", "", 0, false}}},
        {"LURM041",
         "Ввод даты",
         {131, 44},
         "DatSet",
         askDate,
         {{2, K::Entry, {64, 9, 48, 10}, "", "@d6.", "data", 3, false},
          {3, K::Prompt, {14, 9, 0, 0}, "Ввод даты:", "", "", 0, false},
          {4, K::Button, {43, 30, 40, 12}, "OK", "", "", 0, true},
          {5, K::Button, {89, 30, 40, 12}, "Ввод", "", "", 0, false}}},
        {"LURM045",
         "Ввод периода",
         {143, 59},
         "PeriodSet",
         askPeriod,
         {{2, K::Entry, {13, 22, 48, 10}, "", "@d6.", "dn", 3, false},
          {3, K::Prompt, {8, 9, 0, 0}, "Начало периода:", "", "", 0, false},
          {4, K::Entry, {79, 22, 48, 10}, "", "@d6.", "dk", 5, false},
          {5, K::Prompt, {76, 9, 0, 0}, "Конец периода:", "", "", 0, false},
          {6, K::Button, {12, 43, 40, 12}, "OK", "", "", 0, true},
          {7, K::Button, {100, 47, 40, 12}, "Ввод", "", "", 0, false}}},
    };
}

} // namespace

TEST_F(ParameterDialogs, WindowsAreBuiltAsDesigned) {
    for (const DialogSpec& spec : dialogSpecs()) {
        SCOPED_TRACE(spec.module);
        const layout::Window* d = layout::find(QString::fromLatin1(spec.module));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->caption, QString::fromUtf8(spec.caption));
        EXPECT_EQ(d->size, spec.size);
        EXPECT_EQ(d->section, QString::fromLatin1(spec.section));
        EXPECT_EQ(d->position, QPoint(18, 5));
        for (const ControlSpec& c : spec.controls) {
            SCOPED_TRACE(c.number);
            const layout::Control* control = d->control(c.number);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->kind, c.kind);
            EXPECT_EQ(control->rect.topLeft(), c.rect.topLeft());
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
        LayoutWindow* w = open(spec.run);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(spec.caption));
        EXPECT_EQ(outerWindow(w)->pos(), w->toPixels(QRect(18, 5, 0, 0)).topLeft());
        EXPECT_EQ(w->minimumSize(), w->toPixels(spec.size));
        EXPECT_EQ(w->size(), w->toPixels(spec.size));
        auto* panel = w->findChild<QTabWidget*>();
        ASSERT_NE(panel, nullptr);
        for (const ControlSpec& c : spec.controls) {
            QWidget* widget = w->control(c.number);
            EXPECT_EQ(widget->isVisible(), !c.hidden) << c.number;
            if (c.kind == K::Entry) {
                auto* prompt = qobject_cast<QLabel*>(w->control(c.prompt));
                ASSERT_NE(prompt, nullptr);
                EXPECT_EQ(widget->accessibleName(), prompt->text());
                EXPECT_EQ(prompt->buddy(), widget);
                EXPECT_TRUE(panel->geometry().contains(widget->geometry())) << c.number;
            }
        }
        closeBox(w);
        EXPECT_TRUE(ended());
    }
}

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
        LayoutWindow* w = open(askDateAndPassword);
        ASSERT_NE(w, nullptr);
        auto* password = w->control<QLineEdit>(2);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(QApplication::focusWidget(), password);
        QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
        typeText(password, QString::fromUtf8(c.typed));
        leaveByTab(password);
        EXPECT_EQ(globals().parol, QString::fromUtf8(c.kept));
        EXPECT_EQ(accessCodeMatches(globals().parol), c.opensTheList);
        click(w->control<QPushButton>(7));
        EXPECT_TRUE(ended());
    }
}

TEST_F(ParameterDialogs, DateLeftStaysInDataAfterTheCloseBox) {
    globals().data = dayOf(1999, 1, 1);
    LayoutWindow* w = open(askDateAndPassword);
    ASSERT_NE(w, nullptr);
    auto* date = w->control<QLineEdit>(4);
    EXPECT_EQ(globals().data, dates::today());
    EXPECT_EQ(date->text(), shownDate(dates::today()));

    typeInto(date, QStringLiteral("5.3.99"));
    leaveByTab(date);
    EXPECT_EQ(globals().data, dayOf(1999, 3, 5));
    EXPECT_EQ(date->text(), QStringLiteral(" 5.03.1999")); // shown as stored

    closeBox(w);
    EXPECT_TRUE(ended());
    EXPECT_EQ(globals().data, dayOf(1999, 3, 5));
}

TEST_F(ParameterDialogs, OneDateDialogShowsTodayNotTheDateEnteredLast) {
    LayoutWindow* w = open(askDate);
    ASSERT_NE(w, nullptr);
    typeInto(w->control<QLineEdit>(2), QStringLiteral("17.11.2003"));
    click(w->control<QPushButton>(5));
    ASSERT_TRUE(ended());
    EXPECT_EQ(globals().data, dayOf(2003, 11, 17));

    w = open(askDate);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->control<QLineEdit>(2)->text(), shownDate(dates::today()));
    EXPECT_EQ(globals().data, dates::today());
    closeBox(w);
}

TEST_F(ParameterDialogs, PeriodDialogShowsThePeriodEnteredBefore) {
    LayoutWindow* w = open(askPeriod);
    ASSERT_NE(w, nullptr);
    auto* start = w->control<QLineEdit>(2);
    auto* end = w->control<QLineEdit>(4);
    EXPECT_EQ(start->text().trimmed(), QString()); // nothing entered since start-up
    // No further check: an end before the start is taken as it is.
    typeInto(start, QStringLiteral("01.02.2001"));
    typeInto(end, QStringLiteral("15.01.2001"));
    click(w->control<QPushButton>(7));
    ASSERT_TRUE(ended());
    EXPECT_EQ(globals().dn, dayOf(2001, 2, 1));
    EXPECT_EQ(globals().dk, dayOf(2001, 1, 15));

    w = open(askPeriod);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->control<QLineEdit>(2)->text(), QStringLiteral(" 1.02.2001"));
    EXPECT_EQ(w->control<QLineEdit>(4)->text(), QStringLiteral("15.01.2001"));
    closeBox(w);
    EXPECT_EQ(globals().dn, dayOf(2001, 2, 1));
    EXPECT_EQ(globals().dk, dayOf(2001, 1, 15));
}

TEST_F(ParameterDialogs, DocumentNumberDialogShowsTheLastNumberAndKeepsTheNewOne) {
    globals().nomer = QStringLiteral("123");
    LayoutWindow* w = open(askDocumentNumber);
    ASSERT_NE(w, nullptr);
    auto* number = w->control<QLineEdit>(2);
    EXPECT_EQ(number->text(), QStringLiteral("123"));
    EXPECT_EQ(number->maxLength(), 7);
    typeInto(number, QStringLiteral("Н-17"));
    click(w->control<QPushButton>(5));
    ASSERT_TRUE(ended());
    EXPECT_EQ(globals().nomer, QStringLiteral("Н-17"));
}

TEST_F(ParameterDialogs, UnreadableDateIsRefusedAndItsFieldSelectedAgain) {
    for (const char* typed : {"31.02.1999", "32.01.2000", "12.13.1999", "1.2", "завтра"}) {
        SCOPED_TRACE(typed);
        LayoutWindow* w = open(askDate);
        ASSERT_NE(w, nullptr);
        auto* date = w->control<QLineEdit>(2);
        typeInto(date, QString::fromUtf8(typed));
        leaveByTab(date);
        EXPECT_EQ(QApplication::focusWidget(), date);
        EXPECT_EQ(date->selectedText(), QString::fromUtf8(typed));
        EXPECT_EQ(globals().data, dates::today());

        // "Ввод" does not close over a refused date; once corrected, it does.
        click(w->control<QPushButton>(5));
        EXPECT_FALSE(ended());
        EXPECT_EQ(QApplication::focusWidget(), date);
        typeText(date, QStringLiteral("2.01.2000")); // replaces the selection
        click(w->control<QPushButton>(5));
        EXPECT_TRUE(ended());
        EXPECT_EQ(globals().data, dayOf(2000, 1, 2));
    }
}

TEST_F(ParameterDialogs, EnterAcceptsTheFieldsAndLeavesTheDialogOpen) {
    LayoutWindow* w = open(askPeriod);
    ASSERT_NE(w, nullptr);
    auto* start = w->control<QLineEdit>(2);
    typeInto(start, QStringLiteral("3.4.2005"));
    QTest::keyClick(start, Qt::Key_Return);
    settle();
    EXPECT_EQ(globals().dn, dayOf(2005, 4, 3));
    EXPECT_EQ(start->text(), QStringLiteral(" 3.04.2005"));
    EXPECT_FALSE(ended());

    // Enter over an unreadable date refuses it and still leaves the dialog open.
    auto* end = w->control<QLineEdit>(4);
    typeInto(end, QStringLiteral("30.02.2005"));
    QTest::keyClick(end, Qt::Key_Return);
    settle();
    EXPECT_EQ(globals().dk, 0);
    EXPECT_EQ(QApplication::focusWidget(), end);
    EXPECT_FALSE(ended());

    // What is typed but not yet left is kept when the window is closed, if it reads.
    typeText(end, QStringLiteral("1.03.2005"));
    closeBox(w);
    EXPECT_TRUE(ended());
    EXPECT_EQ(globals().dk, dayOf(2005, 3, 1));
}

TEST_F(ParameterDialogs, OrderLinesTableIsOpenWhileTheDialogRuns) {
    for (const Dialog& dialog : {Dialog(askDateAndPassword), Dialog(askDocumentNumber),
                                 Dialog(askDate), Dialog(askPeriod)}) {
        LayoutWindow* w = open(dialog);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(useCount(Table::Prais), 1);
        closeBox(w);
        EXPECT_TRUE(ended());
        EXPECT_EQ(useCount(Table::Prais), 0);
    }
    EXPECT_TRUE(QFile::exists(work.file(QStringLiteral("PRAIS.db"))));
}

TEST_F(ParameterDialogs, CallerIsDisabledUntilTheDialogCloses) {
    QWidget caller;
    caller.show();
    LayoutWindow* w = open(askDocumentNumber, &caller);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_TRUE(w->isEnabled());
    click(w->control<QPushButton>(5));
    ASSERT_TRUE(ended());
    EXPECT_TRUE(caller.isEnabled());
}

TEST_F(ParameterDialogs, PositionIsSavedAndRestoredInItsSection) {
    LayoutWindow* w = open(askPeriod);
    ASSERT_NE(w, nullptr);
    const QPoint moved = w->toPixels(QRect(60, 40, 0, 0)).topLeft();
    outerWindow(w)->move(moved);
    const QSize bigger = w->toPixels(QSize(200, 90));
    outerWindow(w)->resize(outerWindow(w)->size() + (bigger - w->size()));
    settle();
    closeBox(w);
    ASSERT_TRUE(ended());
    QSettings ini(positionsFilePath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("PeriodSet/XPosit")).toInt(), 60);
    EXPECT_EQ(ini.value(QStringLiteral("PeriodSet/YPosit")).toInt(), 40);
    EXPECT_EQ(ini.value(QStringLiteral("PeriodSet/Width")).toInt(), 200);

    w = open(askPeriod);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(outerWindow(w)->pos(), moved);
    EXPECT_EQ(w->size(), bigger);
    // The controls follow the size: the "Ввод" button keeps its place in proportion.
    EXPECT_GT(w->control(7)->x(), w->toPixels(QRect(100, 0, 0, 0)).x());
    closeBox(w);
}
