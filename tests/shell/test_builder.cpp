// The window builder: controls placed from dialog units, keyboard order, Enter and the
// default button, accessible names, hidden and default controls, option groups, sheets.

#include "layouts/frame.h"
#include "layouts/layout.h"
#include "shell/positions.h"
#include "shell/resizer.h"
#include "shell/window_builder.h"
#include "shell/windows.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace lurm;
using layout::Kind;

namespace {

layout::Control control(int number, Kind kind, QRect rect, const char* text = "") {
    layout::Control c;
    c.number = number;
    c.kind = kind;
    c.rect = rect;
    c.text = QString::fromUtf8(text);
    return c;
}

layout::Control withPrompt(layout::Control c, int prompt) {
    c.prompt = prompt;
    return c;
}

// A form like the product form: a sheet with a titled tab, entries with their prompts
// (numbered after them), an option group with radios, a check box named by a prompt, a
// hidden button and the two buttons "Ввод" (default) and "Отмена".
layout::Window formDescription() {
    layout::Window w;
    w.module = QStringLiteral("TESTFORM");
    w.caption = QStringLiteral("Форма");
    w.size = QSize(213, 180);
    w.section = QStringLiteral("TestUp");
    layout::Control ok = control(14, Kind::Button, QRect(100, 160, 40, 12), "Ввод");
    ok.isDefault = true;
    layout::Control hidden = control(16, Kind::Button, QRect(10, 160, 40, 12), "OK");
    hidden.hidden = true;
    layout::Control sortRadio1 = control(8, Kind::Radio, QRect(20, 70, 30, 10), "1с ");
    sortRadio1.parent = 7;
    layout::Control sortRadio2 = control(9, Kind::Radio, QRect(60, 70, 30, 10), "в/с");
    sortRadio2.parent = 7;
    layout::Control tab = control(2, Kind::Tab, QRect(), "Добавить запись");
    tab.parent = 1;
    layout::Control number = withPrompt(control(3, Kind::Entry, QRect(80, 20, 20, 10)), 4);
    number.picture = QStringLiteral("@n3");
    number.bind = QStringLiteral("LUR:N");
    layout::Control name = withPrompt(control(5, Kind::Entry, QRect(80, 35, 100, 10)), 6);
    name.picture = QStringLiteral("@s25");
    name.bind = QStringLiteral("LUR:LURM");
    w.controls = {
        control(1, Kind::Sheet, QRect(4, 4, 205, 150)),
        tab,
        number,
        control(4, Kind::Prompt, QRect(10, 21, 60, 8), "№ по порядку:"),
        name,
        control(6, Kind::Prompt, QRect(10, 36, 60, 8), "Х/Б изделие:"),
        control(7, Kind::OptionGroup, QRect(10, 60, 100, 25), "Сорт"),
        sortRadio1,
        sortRadio2,
        withPrompt(control(10, Kind::Check, QRect(10, 95, 10, 10)), 11),
        control(11, Kind::Prompt, QRect(22, 96, 40, 8), "Упаковка"),
        control(12, Kind::List, QRect(10, 110, 190, 40)),
        control(13, Kind::Text, QRect(120, 20, 40, 10), "2.75"),
        ok,
        control(15, Kind::Button, QRect(150, 160, 40, 12), "Отмена"),
        hidden,
    };
    return w;
}

} // namespace

TEST(WindowBuilder, PlacesControlsInDialogUnitsOfTheWindowFont) {
    std::unique_ptr<LayoutWindow> w(buildWindow(formDescription()));
    const QSizeF unit = dialogUnit(w.get());
    const QFontMetricsF metrics(w->font());
    EXPECT_DOUBLE_EQ(unit.width(), metrics.averageCharWidth() / 4);
    EXPECT_DOUBLE_EQ(unit.height(), metrics.height() / 8);

    struct Case {
        int number;
        QRect du;
    };
    for (const Case& c : {Case{3, QRect(80, 20, 20, 10)}, Case{14, QRect(100, 160, 40, 12)},
                          Case{12, QRect(10, 110, 190, 40)}}) {
        SCOPED_TRACE(c.number);
        const QRect expected(qRound(c.du.x() * unit.width()), qRound(c.du.y() * unit.height()),
                             qRound(c.du.width() * unit.width()),
                             qRound(c.du.height() * unit.height()));
        EXPECT_EQ(w->control(c.number)->geometry(), expected);
    }
    EXPECT_EQ(w->size(), w->toPixels(QSize(213, 180)));
    EXPECT_EQ(w->minimumSize(), w->toPixels(QSize(213, 180)));
    EXPECT_EQ(w->windowTitle(), "Форма");
}

TEST(WindowBuilder, EveryControlCarriesItsNumberKindAndBinding) {
    std::unique_ptr<LayoutWindow> w(buildWindow(formDescription()));
    for (const auto& [number, widget] : w->controls())
        EXPECT_EQ(widget->property("lurmControl").toInt(), number);
    EXPECT_EQ(LayoutWindow::numberOf(w->control(5)), 5);
    EXPECT_EQ(controlKind(w->control(3)), ControlKind::Entry);
    EXPECT_EQ(controlKind(w->control(4)), ControlKind::Prompt);
    EXPECT_EQ(controlKind(w->control(13)), ControlKind::Text);
    EXPECT_EQ(controlKind(w->control(14)), ControlKind::Button);
    EXPECT_EQ(w->control(5)->property("lurmBind").toString(), "LUR:LURM");
    EXPECT_EQ(w->control(5)->property("lurmPicture").toString(), "@s25");
    EXPECT_EQ(w->control<QLineEdit>(5)->maxLength(), 25);
    EXPECT_NE(w->control<QTableView>(12), nullptr);
    EXPECT_NE(w->control<QTabWidget>(1), nullptr);
}

TEST(WindowBuilder, TabKeyFollowsTheControlOrder) {
    std::unique_ptr<LayoutWindow> w(buildWindow(formDescription()));
    w->show();
    QApplication::setActiveWindow(w.get());
    w->control(3)->setFocus();
    // Prompts, the sheet, the option group, texts and the hidden button take no focus.
    const int expected[] = {3, 5, 8, 10, 12, 14, 15, 3};
    for (int number : expected) {
        EXPECT_EQ(LayoutWindow::numberOf(QApplication::focusWidget()), number);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

TEST(WindowBuilder, EnterPressesTheDefaultButtonOrTheFocusedOne) {
    QMdiArea area;
    area.show();
    setMdiArea(&area);
    LayoutWindow* w = buildWindow(formDescription());
    openChild(w);
    int okPressed = 0;
    int cancelPressed = 0;
    QObject::connect(w->control<QPushButton>(14), &QPushButton::clicked, [&] { ++okPressed; });
    QObject::connect(w->control<QPushButton>(15), &QPushButton::clicked, [&] { ++cancelPressed; });

    w->control(5)->setFocus();
    QTest::keyClick(w->control(5), Qt::Key_Return);
    EXPECT_EQ(okPressed, 1);
    QTest::keyClick(w->control(10), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(okPressed, 2);
    w->control(15)->setFocus();
    QTest::keyClick(w->control(15), Qt::Key_Return);
    EXPECT_EQ(cancelPressed, 1);
    EXPECT_EQ(okPressed, 2);

    // A disabled or hidden default button is not pressed; another can be made default.
    w->control(14)->setEnabled(false);
    w->control(5)->setFocus();
    QTest::keyClick(w->control(5), Qt::Key_Return);
    EXPECT_EQ(okPressed, 2);
    w->setDefaultButton(15);
    QTest::keyClick(w->control(5), Qt::Key_Return);
    EXPECT_EQ(cancelPressed, 2);
    setMdiArea(nullptr);
}

TEST(WindowBuilder, ControlsExposeTheirTextsToAccessibility) {
    QMdiArea area;
    area.show();
    setMdiArea(&area);
    LayoutWindow* w = buildWindow(formDescription());
    QMdiSubWindow* child = openChild(w);

    struct Case {
        int number;
        const char* name;
    };
    for (const Case& c : {Case{3, "№ по порядку:"}, Case{5, "Х/Б изделие:"}, Case{10, "Упаковка"},
                          Case{14, "Ввод"}, Case{15, "Отмена"}, Case{8, "1с "}, Case{7, "Сорт"}}) {
        SCOPED_TRACE(c.number);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w->control(c.number));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(w->control<QLabel>(4)->buddy(), w->control(3));
    EXPECT_EQ(w->control<QLabel>(11)->buddy(), w->control(10));
    EXPECT_EQ(child->windowTitle(), "Форма");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name), "Форма");
    setMdiArea(nullptr);
}

TEST(WindowBuilder, HiddenControlsOptionGroupsAndSheets) {
    std::unique_ptr<LayoutWindow> w(buildWindow(formDescription()));
    w->show();
    EXPECT_FALSE(w->control(16)->isVisible());
    EXPECT_TRUE(w->control(15)->isVisible());

    QButtonGroup* sort = w->optionGroup(7);
    ASSERT_NE(sort, nullptr);
    EXPECT_TRUE(sort->exclusive());
    EXPECT_EQ(sort->button(8), w->control(8));
    w->control<QRadioButton>(8)->setChecked(true);
    w->control<QRadioButton>(9)->setChecked(true);
    EXPECT_FALSE(w->control<QRadioButton>(8)->isChecked());
    EXPECT_EQ(sort->checkedId(), 9);

    auto* sheet = w->control<QTabWidget>(1);
    EXPECT_EQ(sheet->count(), 1);
    EXPECT_EQ(sheet->widget(0), w->control(2));
    EXPECT_EQ(sheet->tabText(0), "Добавить запись");
    EXPECT_TRUE(sheet->tabBar()->isVisible());

    // The sheet frames the controls: they are drawn over it, not hidden beneath it.
    const QWidget* topmost = w->childAt(w->control(3)->geometry().center());
    EXPECT_EQ(topmost, w->control(3));
}

TEST(WindowBuilder, UnknownModuleBuildsNothingAndTheFrameIsDescribed) {
    EXPECT_EQ(buildWindow(QStringLiteral("LURM999")), nullptr);
    // find() takes a module id in either case and with its "lurm$" prefix.
    const layout::Window* frame =
        layout::find(QStringLiteral("lurm$LURM001")); // module id on purpose
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size, QSize(310, 190));
    EXPECT_EQ(frame->section, "Main");
    ASSERT_NE(frame->menuItem(layout::FrameMenu::ArrangeIcons), nullptr);
    EXPECT_EQ(frame->menuItem(layout::FrameMenu::ArrangeIcons)->text, "Выровнить иконы");
    EXPECT_EQ(frame->menuItem(0), nullptr);
}

TEST(WindowBuilder, MnemonicMarksAreNotPartOfTheText) {
    struct Case {
        const char* text;
        const char* plain;
    };
    for (const Case& c : {Case{"&Select", "Select"}, Case{"Закрыть", "Закрыть"},
                          Case{"A&&B", "A&B"}, Case{"end&", "end"}})
        EXPECT_EQ(plainText(QString::fromUtf8(c.text)), QString::fromUtf8(c.plain));
}

TEST(WindowBuilder, OpenedWindowRestoresItsPositionAndScalesItsControls) {
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    setMdiArea(&area);
    // First opening: designed size; saved twice as wide.
    LayoutWindow* first = buildWindow(formDescription());
    openLayoutWindow(first);
    const QRect designedList = first->control(12)->geometry();
    QWidget* firstChild = outerWindow(first);
    firstChild->setGeometry(40, 30, firstChild->width() + first->width(), firstChild->height());
    ASSERT_EQ(first->width(), first->toPixels(QSize(213, 180)).width() * 2);
    outerWindow(first)->close();
    saveLayoutWindowPosition(first);

    LayoutWindow* second = buildWindow(formDescription());
    openLayoutWindow(second);
    EXPECT_NEAR(second->width(), first->width(), 2);
    EXPECT_EQ(outerWindow(second)->pos(), QPoint(40, 30));
    EXPECT_NEAR(second->control(12)->width(), designedList.width() * 2, 3);
    EXPECT_EQ(second->control(12)->y(), designedList.y());
    setMdiArea(nullptr);
}

// Every display of every window (a value shown that cannot be typed into) is read out by
// the value it shows, and its prompt, where it has one, describes it.
TEST(WindowBuilder, EveryDisplayOfEveryWindowIsReadByItsValue) {
    int displays = 0;
    for (const layout::Window& d : layout::all()) {
        std::unique_ptr<LayoutWindow> w(buildWindow(d));
        for (const layout::Control& c : d.controls) {
            if (c.kind != Kind::Text)
                continue;
            SCOPED_TRACE((d.module + QStringLiteral(" control %1").arg(c.number)).toStdString());
            ++displays;
            auto* display = w->control<QLabel>(c.number);
            ASSERT_NE(display, nullptr);
            const QString value = QStringLiteral("4 711,50");
            display->setText(value);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(display);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->text(QAccessible::Name), value);
            const layout::Control* prompt = d.control(c.prompt);
            EXPECT_EQ(a->text(QAccessible::Description),
                      prompt ? plainText(prompt->text) : QString());
        }
    }
    EXPECT_GT(displays, 0);
}
