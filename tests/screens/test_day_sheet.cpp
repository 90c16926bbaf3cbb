// The day's orders as one sheet, over real table files: typed, pasted and blanked from
// the keyboard as a clerk does, checked in the order and line tables.

#include "../data/child_process.h"
#include "app/app.h"
#include "data/actor.h"
#include "data/globals.h"
#include "data/integrity.h"
#include "data/places.h"
#include "data/table_changes.h"
#include "demo_bakery.h"
#include "engine/list_engine.h"
#include "failing_store.h"
#include "layouts/frame.h"
#include "orders/cut_off.h"
#include "orders/orders.h"
#include "screen_fixtures.h"
#include "screens/daily_orders.h"
#include "screens/day_sheet.h"
#include "screens/day_sheet_model.h"
#include "screens/order_history.h"
#include "shell/screen_registry.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSysInfo>
#include <QTableWidget>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr int passwordEntry = 2, dateEntry = 4, enterButton = 7; // layout::datePasswordDialog

const QDate day(2026, 12, 18);

DaySheet* openSheetWindow() {
    if (QMdiArea* area = mdiArea())
        for (QMdiSubWindow* sub : area->subWindowList())
            if (auto* sheet = qobject_cast<DaySheet*>(sub->widget()); sheet && !isClosed(sheet))
                return sheet;
    return nullptr;
}

// "Выход" in the "Файл" menu of the application's frame, while it is open.
QAction* exitItem() {
    constexpr int exitNumber = -3;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->isVisible())
            for (QAction* action : frame->findChildren<QAction*>())
                if (action->data().isValid() && action->data().toInt() == exitNumber)
                    return action;
    return nullptr;
}

struct SheetTest : ::testing::Test {
    WorkDir dir;
    Frame frame;

    SheetTest() {
        resetLastChoices();
        seedProducts({"Батон нарезной", "Хлеб Дарницкий", "Бублик", "Плюшка", "Сушки", "Рогалик"});
        for (const char* region : {"Север", "Центр"})
            seed(Table::Region, [&](Record& r) { r.setText(REG::REGION, qs(region)); });
        seedShop("Весна", "Центр", 1);
        seedShop("Заря", "Север", 0);
        seedShop("Колос", "Центр", 0);
    }

    // Starts the sheet from its menu item, through its dialog.
    DaySheet* openSheet(const QString& password = QStringLiteral("4759")) {
        registerMenuScreens();
        EXPECT_TRUE(startMenuScreen(layout::FrameMenu::DaySheet));
        LayoutWindow* dialog = waitForWindow(layout::datePasswordDialog);
        if (!dialog)
            return nullptr;
        typeInto(dialog, passwordEntry, password);
        typeInto(dialog, dateEntry, dayText(day));
        click(dialog, enterButton);
        waitForClosed(layout::datePasswordDialog);
        eventually([] { return openSheetWindow() != nullptr || runningScreens() == 0; });
        settle();
        DaySheet* sheet = openSheetWindow();
        if (sheet)
            for (QAbstractItemModel* model :
                 {static_cast<QAbstractItemModel*>(sheet->model()), sheet->totals()->model()})
                new QAbstractItemModelTester(
                    model, QAbstractItemModelTester::FailureReportingMode::Fatal, sheet);
        return sheet;
    }

    static QTableView* view(DaySheet* s) { return s->sheet(); }

    static int columnOf(DaySheet* s, int place) {
        for (int c = 0; c < s->model()->placeColumns(); ++c)
            if (s->model()->placeOf(c) == place)
                return c;
        return -1;
    }

    static void goTo(DaySheet* s, int row, int place) {
        view(s)->setCurrentIndex(s->model()->index(row, columnOf(s, place)));
        settle(2);
    }

    static void key(DaySheet* s, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(view(s), k, m);
        settle(2);
    }

    static void type(DaySheet* s, const char* text) {
        QTest::keyClicks(view(s), QString::fromLatin1(text));
        settle(2);
    }

    static QString cell(DaySheet* s, int row, int place) {
        return s->model()->index(row, columnOf(s, place)).data().toString();
    }

    static QString shopOf(DaySheet* s, int row) {
        return s->model()->headerData(row, Qt::Vertical).toString();
    }

    // The totals row and the total column add up what the sheet shows.
    static void expectTotalsAgree(DaySheet* s) {
        const DaySheetModel* m = s->model();
        QAbstractItemModel* totals = s->totals()->model();
        std::int64_t all = 0;
        for (int c = 0; c <= m->totalColumn(); ++c) {
            std::int64_t sum = 0;
            for (int r = 0; r < m->rowCount(); ++r)
                sum += m->index(r, c).data(Qt::EditRole).toLongLong();
            if (c < m->totalColumn())
                all += sum;
            EXPECT_EQ(totals->index(0, c).data(Qt::EditRole).toLongLong(), sum) << "column " << c;
        }
        EXPECT_EQ(totals->index(0, m->totalColumn()).data(Qt::EditRole).toLongLong(), all);
        for (int r = 0; r < m->rowCount(); ++r) {
            std::int64_t sum = 0;
            for (int c = 0; c < m->totalColumn(); ++c)
                sum += m->quantity(r, c);
            EXPECT_EQ(m->index(r, m->totalColumn()).data(Qt::EditRole).toLongLong(), sum);
        }
    }

    // The order lines as "shop|region|date|product|quantity".
    static QStringList lines() {
        QStringList out;
        for (const Record& r : records(Table::Prais, PRA::MAG_KEY))
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(r.text(PRA::MAGAZIN), r.text(PRA::REGION),
                            dayText(QDate::fromJulianDay(r.number(PRA::DATA))), r.text(PRA::LURM),
                            r.decimal(PRA::SHTUK).toString());
        return out;
    }

    static void closeSheet(DaySheet* s) {
        QPointer<DaySheet> sheet = s;
        outerWindow(s)->close();
        eventually([&] { return !sheet || isClosed(sheet); });
        settle();
    }

    // Stores an order of the day with its lines, as another station's order form would.
    static void seedOrder(const char* shop, const char* region, std::map<int, int> quantities,
                          const QDate& date = day) {
        Parameters places;
        QCoro::waitFor(loadProductPlaces(places));
        withTable(Table::Nezaj, [&] {
            withTable(Table::Prais, [&] {
                Record order(Table::Nezaj);
                order.setText(NEZ::MAGAZIN, qs(shop));
                order.setText(NEZ::REGION, qs(region));
                order.setNumber(NEZ::DATA, date.toJulianDay());
                for (const auto& [place, q] : quantities)
                    order.setNumber(NEZ::SHTUK, q, place);
                ASSERT_TRUE(orders::saveOrder(order, places).saved());
            });
        });
    }
};

QString line(const char* shop, const char* region, const char* product, int quantity) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(qs(shop), qs(region), dayText(day), qs(product))
        .arg(quantity);
}

} // namespace

TEST_F(SheetTest, TheAccessCodeOpensTheSheetAndNothingElseDoes) {
    for (const auto& [typed, opens] : {std::pair{"4758", false}, std::pair{"4759", true}}) {
        DaySheet* sheet = openSheet(qs(typed));
        EXPECT_EQ(sheet != nullptr, opens) << typed;
        if (sheet) {
            EXPECT_TRUE(outerWindow(sheet)->windowTitle().contains(dayText(day).left(6)));
            // Every shop a row, in key order, also without an order; every product a column.
            EXPECT_EQ(sheet->model()->rowCount(), 3);
            EXPECT_EQ(shopOf(sheet, 0), qs("Весна"));
            EXPECT_EQ(shopOf(sheet, 2), qs("Колос"));
            EXPECT_EQ(sheet->model()->placeColumns(), 6);
            EXPECT_EQ(sheet->model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
                      qs("Бублик"));
            // The window is opened where the user left it last time.
            outerWindow(sheet)->move(40, 30);
            closeSheet(sheet);
            sheet = openSheet();
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(outerWindow(sheet)->pos(), QPoint(40, 30));
            closeSheet(sheet);
        }
    }
}

// A user who may not write orders opens the sheet after the date alone (the login guards
// it) and reads it: typing, blanking and pasting change nothing, and "Как в прошлый раз"
// is disabled; an operator's typing is saved as usual.
TEST_F(SheetTest, AViewerReadsTheSheetAndChangesNothing) {
    seedOrder("Весна", "Центр", {{3, 10}});
    for (const Role role : {Role::Viewer, Role::Operator}) {
        SCOPED_TRACE(int(role));
        setCurrentActor({QStringLiteral("someone"), QSysInfo::machineHostName(), role, false});
        registerMenuScreens();
        ASSERT_TRUE(startMenuScreen(layout::FrameMenu::DaySheet));
        LayoutWindow* dialog = waitForWindow(layout::dateDialog);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, 2, dayText(day));
        click(dialog, 5);
        ASSERT_TRUE(eventually([] { return openSheetWindow() != nullptr; }));
        settle();
        DaySheet* sheet = openSheetWindow();
        QPushButton* asLastTime = nullptr;
        for (QPushButton* b : sheet->findChildren<QPushButton*>())
            if (b->text() == qs("&Как в прошлый раз"))
                asLastTime = b;
        ASSERT_NE(asLastTime, nullptr);
        const bool writes = role == Role::Operator;
        EXPECT_EQ(asLastTime->isEnabled(), writes);
        if (!writes) {
            goTo(sheet, 0, 3);
            key(sheet, Qt::Key_Delete);
        }
        goTo(sheet, 1, 3);
        type(sheet, "15");
        key(sheet, Qt::Key_Up);
        if (!writes) {
            settle();
            EXPECT_EQ(cell(sheet, 0, 3), QStringLiteral("10"));
            EXPECT_EQ(cell(sheet, 1, 3), QString());
            EXPECT_EQ(lines(), QStringList{line("Весна", "Центр", "Бублик", 10)});
        } else {
            ASSERT_TRUE(eventually([] {
                return lines() == QStringList{line("Весна", "Центр", "Бублик", 10),
                                              line("Заря", "Север", "Бублик", 15)};
            }));
        }
        closeSheet(sheet);
    }
}

// Typing, moving off a row, changing a quantity: the orders and lines follow each row,
// and the totals follow every edit.
TEST_F(SheetTest, EachRowLeftIsOneOrderWithItsLines) {
    DaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    goTo(sheet, 0, 3);
    type(sheet, "10");
    expectTotalsAgree(sheet);
    EXPECT_TRUE(records(Table::Nezaj).empty()); // the row is not left yet
    key(sheet, Qt::Key_Return);                 // down to Заря: Весна is saved
    type(sheet, "15");
    expectTotalsAgree(sheet);
    key(sheet, Qt::Key_Up);
    ASSERT_TRUE(eventually([] { return records(Table::Nezaj).size() == 2; }));
    EXPECT_EQ(lines(), (QStringList{line("Весна", "Центр", "Бублик", 10),
                                    line("Заря", "Север", "Бублик", 15)}));
    const std::vector<Record> orders = records(Table::Nezaj);
    EXPECT_EQ(orders[0].text(NEZ::MAGAZIN), qs("Весна"));
    EXPECT_EQ(orders[0].number(NEZ::UPAKOVKA), 1);
    EXPECT_EQ(orders[0].number(NEZ::DATA), day.toJulianDay());
    EXPECT_EQ(orders[1].number(NEZ::UPAKOVKA), 0);
    EXPECT_EQ(sheet->totals()->model()->index(0, columnOf(sheet, 3)).data().toString(),
              QStringLiteral("25"));

    // 10 becomes 12 over the old value; Tab moves right and Esc gives a cell back.
    EXPECT_EQ(view(sheet)->currentIndex().row(), 0);
    type(sheet, "12");
    key(sheet, Qt::Key_Tab);
    EXPECT_EQ(view(sheet)->currentIndex().column(), columnOf(sheet, 4));
    type(sheet, "7");
    expectTotalsAgree(sheet);
    key(sheet, Qt::Key_Escape);
    EXPECT_EQ(cell(sheet, 0, 4), QString());
    expectTotalsAgree(sheet);
    key(sheet, Qt::Key_Down);
    ASSERT_TRUE(eventually([] { return lines().contains(line("Весна", "Центр", "Бублик", 12)); }));
    EXPECT_EQ(lines(), (QStringList{line("Весна", "Центр", "Бублик", 12),
                                    line("Заря", "Север", "Бублик", 15)}));
    EXPECT_EQ(records(Table::Nezaj).size(), 2u);
    // A letter is no quantity.
    type(sheet, "x");
    EXPECT_EQ(cell(sheet, 1, 4), QString());

    // The daily orders list shows what the sheet wrote.
    Parameters window;
    window.data = day.toJulianDay();
    QCoro::waitFor(loadProductPlaces(window));
    std::optional<QCoro::Task<std::optional<Record>>> list;
    list.emplace(runList(dailyOrdersList(window)));
    LayoutWindow* orders38 = waitForWindow(layout::dailyOrdersList);
    ASSERT_NE(orders38, nullptr);
    EXPECT_EQ(listRows(orders38, 1), (QStringList{qs("Весна"), qs("Заря")}));
    EXPECT_EQ(listRows(orders38, 4), (QStringList{QStringLiteral("12"), QStringLiteral("15")}));
    click(orders38, lastControl(orders38));
    waitForClosed(layout::dailyOrdersList);
    closeSheet(sheet);
}

TEST_F(SheetTest, ABlankedRowDeletesTheOrderAfterOneQuestion) {
    seedOrder("Весна", "Центр", {{1, 5}, {3, 10}});
    seedOrder("Заря", "Север", {{2, 4}});
    DaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(cell(sheet, 0, 3), QStringLiteral("10"));
    for (const int answer : {Button::No, Button::Yes}) {
        SCOPED_TRACE(answer);
        // The whole row selected and blanked, then left.
        goTo(sheet, 0, 1);
        key(sheet, Qt::Key_End, Qt::ShiftModifier);
        key(sheet, Qt::Key_Delete);
        EXPECT_EQ(cell(sheet, 0, 3), QString());
        expectTotalsAgree(sheet);
        clearShownBoxes();
        scriptAnswer(answer);
        key(sheet, Qt::Key_Down);
        ASSERT_TRUE(eventually([&] { return !sheet->isSaving(); }));
        ASSERT_EQ(shownBoxes().size(), 1u);
        EXPECT_TRUE(shownBoxes()[0].text.contains(qs("Весна")));
        expectTotalsAgree(sheet);
    }
    EXPECT_EQ(records(Table::Nezaj).size(), 1u);
    EXPECT_EQ(lines(), QStringList{line("Заря", "Север", "Хлеб Дарницкий", 4)});
    EXPECT_EQ(cell(sheet, 0, 1), QString());
    closeSheet(sheet);
}

TEST_F(SheetTest, ABlockFromASpreadsheetIsPastedWholeOrNotAtAll) {
    DaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    struct Refused {
        const char* text;
        int row, place;
    };
    const Refused refused[] = {{"1\t2\tx\n4\t5\t6\n", 0, 1}, // a letter
                               {"10000\n", 0, 1},            // five digits
                               {"-1\t2\n", 0, 1},            // below zero
                               {"1,5\n", 0, 1},              // a fraction
                               {"1\t2\n3\t4\n", 2, 5},       // below the last shop
                               {"1\t2\t3\n", 0, 5}};         // past the last product
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.text);
        goTo(sheet, r.row, r.place);
        QApplication::clipboard()->setText(QString::fromLatin1(r.text));
        clearShownBoxes();
        scriptAnswer(Button::Ok);
        key(sheet, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(sheet->model()->row(row).isBlank());
    }
    EXPECT_TRUE(records(Table::Nezaj).empty());

    // Two shops × three products, with the line ends a spreadsheet on Windows writes.
    goTo(sheet, 0, 2);
    QApplication::clipboard()->setText(QStringLiteral("1\t2\t3\r\n4\t\t6\r\n"));
    clearShownBoxes();
    key(sheet, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(shownBoxes().empty());
    expectTotalsAgree(sheet);
    key(sheet, Qt::Key_Right); // the current row is saved as it is left
    key(sheet, Qt::Key_Down);
    ASSERT_TRUE(eventually([] { return records(Table::Nezaj).size() == 2; }));
    EXPECT_EQ(lines(),
              (QStringList{line("Весна", "Центр", "Хлеб Дарницкий", 1),
                           line("Весна", "Центр", "Бублик", 2), line("Весна", "Центр", "Плюшка", 3),
                           line("Заря", "Север", "Хлеб Дарницкий", 4),
                           line("Заря", "Север", "Плюшка", 6)}));

    // What is copied is the block as a spreadsheet takes it.
    goTo(sheet, 0, 2);
    key(sheet, Qt::Key_Down, Qt::ShiftModifier);
    key(sheet, Qt::Key_Right, Qt::ShiftModifier);
    key(sheet, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\t2\n4\t\n"));
    closeSheet(sheet);
}

// Another station (a second process) changes Весна's order after the sheet read it.
TEST_F(SheetTest, ARowChangedByAnotherStationIsNotOverwritten) {
    if (childRole() == QLatin1String("station")) {
        FakePresenter presenter;
        enterChild(presenter);
        Parameters places;
        QCoro::waitFor(loadProductPlaces(places));
        TableUse tables({Table::Nezaj, Table::Prais});
        QCoro::waitFor(tables.open());
        Record order(Table::Nezaj);
        order.setText(NEZ::MAGAZIN, qs("Весна"));
        order.setNumber(NEZ::DATA, day.toJulianDay());
        ASSERT_EQ(Store::instance().get(order, NEZ::MAG_KEY), 0);
        EXPECT_EQ(Store::instance().watch(order), 0);
        order.setNumber(NEZ::SHTUK, 40, 2);
        ASSERT_TRUE(orders::saveOrder(order, places).saved());
        seedOrder("Заря", "Север", {{3, 6}}); // and takes Заря's order of the day
        say("SAVED");
        return;
    }
    seedOrder("Весна", "Центр", {{1, 5}});
    DaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    goTo(sheet, 0, 1);
    type(sheet, "8");

    const ChildResult other = runChild({QStringLiteral("station"), dir.path()});
    ASSERT_TRUE(other.output.contains(QStringLiteral("SAVED"))) << qPrintable(other.output);

    clearShownBoxes();
    scriptAnswer(Button::Ok);
    key(sheet, Qt::Key_Down);
    ASSERT_TRUE(eventually([&] { return !sheet->isSaving() && !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Record Was Not Updated"));
    EXPECT_TRUE(shownBoxes()[0].text.contains(QStringLiteral("Use Ctrl+` to recall")))
        << "the warning names the key that brings the typing back";
    // The row shows the other station's order, which stays as it wrote it.
    EXPECT_EQ(cell(sheet, 0, 1), QStringLiteral("5"));
    EXPECT_EQ(cell(sheet, 0, 2), QStringLiteral("40"));
    EXPECT_FALSE(sheet->model()->isChanged(0));
    EXPECT_EQ(lines(), (QStringList{line("Весна", "Центр", "Батон нарезной", 5),
                                    line("Весна", "Центр", "Хлеб Дарницкий", 40),
                                    line("Заря", "Север", "Бублик", 6)}));
    expectTotalsAgree(sheet);

    // The key the warning names, Ctrl with the key left of 1 (` on a Latin layout, Ё on a
    // Russian one), brings the typing back; saved now, it is written over the version shown.
    goTo(sheet, 0, 1);
    QTest::sendKeyEvent(QTest::Click, view(sheet), Qt::Key(0x0401), qs("ё"), Qt::ControlModifier);
    settle(2);
    EXPECT_EQ(cell(sheet, 0, 1), QStringLiteral("8"));
    key(sheet, Qt::Key_Down);
    ASSERT_TRUE(eventually([] {
        return lines() == QStringList{line("Весна", "Центр", "Батон нарезной", 8),
                                      line("Заря", "Север", "Бублик", 6)};
    }));

    // Заря had no order when the sheet read it; the order the other station added since
    // is not taken over by a second one.
    goTo(sheet, 1, 1);
    type(sheet, "2");
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    key(sheet, Qt::Key_Up);
    ASSERT_TRUE(eventually([&] { return !sheet->isSaving() && !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Record Was Not Updated"));
    EXPECT_EQ(cell(sheet, 1, 1), QString());
    EXPECT_EQ(cell(sheet, 1, 3), QStringLiteral("6"));
    EXPECT_EQ(records(Table::Nezaj).size(), 2u);
    EXPECT_EQ(lines().size(), 2);
    closeSheet(sheet);
}

// A line the store refuses saves neither the order nor any line; the row keeps what was
// typed, and closing the window asks about it.
TEST_F(SheetTest, ARowThatCannotBeSavedKeepsItsTypingAndWarns) {
    StoreFault fault({StoreCall::Add, Table::Prais, 2}); // the line of 7
    DaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    goTo(sheet, 0, 1);
    type(sheet, "5");
    key(sheet, Qt::Key_Tab);
    type(sheet, "7");
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    key(sheet, Qt::Key_Down);
    ASSERT_TRUE(eventually([&] { return !sheet->isSaving() && !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Record Insert Error"));
    EXPECT_TRUE(records(Table::Nezaj).empty());
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(sheet->model()->isChanged(0));
    EXPECT_EQ(cell(sheet, 0, 2), QStringLiteral("7"));

    clearShownBoxes();
    scriptAnswer(Button::No);
    closeSheet(sheet);
    EXPECT_EQ(shownBoxes().size(), 1u);
    EXPECT_EQ(openSheetWindow(), nullptr);
}

// "Как в прошлый раз" fills the current row from the shop's latest earlier order; the
// row is saved as it is left.
TEST_F(SheetTest, AsLastTimeFillsTheRowFromTheShopsPreviousOrder) {
    seedOrder("Заря", "Север", {{2, 4}, {5, 9}}, day.addDays(-3));
    seedOrder("Заря", "Север", {{1, 1}}, day.addDays(-9));
    DaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    auto* button = sheet->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), qs("&Как в прошлый раз"));

    goTo(sheet, 0, 1); // Весна has no earlier order: said so, nothing changes
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_TRUE(shownBoxes()[0].text.contains(qs("Весна")));
    EXPECT_FALSE(sheet->model()->isChanged(0));

    goTo(sheet, 1, 1);
    clearShownBoxes();
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(shownBoxes().empty());
    EXPECT_EQ(cell(sheet, 1, 2), QStringLiteral("4"));
    EXPECT_EQ(cell(sheet, 1, 5), QStringLiteral("9"));
    EXPECT_EQ(cell(sheet, 1, 1), QString());
    expectTotalsAgree(sheet);
    EXPECT_EQ(focused(), view(sheet));
    key(sheet, Qt::Key_Down);
    ASSERT_TRUE(eventually([] { return records(Table::Nezaj).size() == 3; }));
    EXPECT_TRUE(lines().contains(line("Заря", "Север", "Хлеб Дарницкий", 4)));
    EXPECT_TRUE(lines().contains(line("Заря", "Север", "Сушки", 9)));
    closeSheet(sheet);
}

// A product of the earlier order that is no longer among the products is named, and its
// quantity left out of the row.
TEST_F(SheetTest, AsLastTimeNamesTheProductsTheListNoLongerHolds) {
    const QDate earlier = day.addDays(-2);
    seedOrder("Заря", "Север", {{2, 4}}, earlier);
    withTable(Table::Prais, [&] {
        Record gone(Table::Prais);
        gone.setText(PRA::MAGAZIN, qs("Заря"));
        gone.setText(PRA::REGION, qs("Север"));
        gone.setNumber(PRA::DATA, earlier.toJulianDay());
        gone.setText(PRA::LURM, qs("Пряник мятный"));
        gone.setNumber(PRA::SHTUK, 7);
        ASSERT_EQ(Store::instance().add(gone), 0);
    });
    DaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    goTo(sheet, 1, 1);
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    QTest::mouseClick(sheet->findChild<QPushButton*>(), Qt::LeftButton);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes()[0].text,
              qs("Количества взяты из заявки за %1. Изделий, которых больше нет в списке "
                 "изделий, в таблице нет: Пряник мятный.")
                  .arg(dayText(earlier)));
    EXPECT_EQ(cell(sheet, 1, 2), QStringLiteral("4"));
    settle();
    EXPECT_EQ(focused(), view(sheet));
    scriptAnswer(Button::No); // the filled row is not kept
    closeSheet(sheet);
}

TEST_F(SheetTest, ClosingWithAnUnsavedRowAsksWhetherToSaveIt) {
    for (const int answer : {Button::No, Button::Yes}) {
        SCOPED_TRACE(answer);
        DaySheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        goTo(sheet, 1, 6);
        type(sheet, "3");
        clearShownBoxes();
        scriptAnswer(answer);
        closeSheet(sheet);
        EXPECT_EQ(openSheetWindow(), nullptr);
        ASSERT_EQ(shownBoxes().size(), 1u);
        EXPECT_TRUE(shownBoxes()[0].text.contains(qs("Заря")));
        EXPECT_EQ(lines().size(), answer == Button::Yes ? 1 : 0);
    }
    EXPECT_EQ(lines(), QStringList{line("Заря", "Север", "Рогалик", 3)});
}

// "Выход" with an unsaved row asks once: "Да" saves the row and "Нет" gives up its typing,
// and the application ends either way; "Отмена" goes back to the row, typing kept, and
// the application stays until the next "Выход".
TEST_F(SheetTest, ExitWithAnUnsavedRowAsksOnceAndEndsUnlessCancelled) {
    struct Case {
        int answer;
        const char* typed;
        bool ends;
    };
    for (const Case c : {Case{Button::Yes, "3", true}, Case{Button::No, "5", true},
                         Case{Button::Cancel, "7", false}}) {
        SCOPED_TRACE(c.answer);
        QCoro::Task<void> application = runFrame();
        QPointer<DaySheet> sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        goTo(sheet, 1, 6);
        type(sheet, c.typed);
        clearShownBoxes();
        scriptAnswer(c.answer);
        QAction* exit = exitItem();
        ASSERT_NE(exit, nullptr);
        exit->trigger();
        if (c.ends)
            eventually([&] { return application.isReady(); });
        else
            eventually([&] { return !shownBoxes().empty() && !sheet->isSaving(); });
        settle();
        EXPECT_EQ(application.isReady(), c.ends);
        ASSERT_EQ(shownBoxes().size(), 1u);
        EXPECT_EQ(shownBoxes()[0].buttons, Button::Yes | Button::No | Button::Cancel);
        EXPECT_EQ(lines(), QStringList{line("Заря", "Север", "Рогалик", 3)});
        if (c.ends) {
            EXPECT_TRUE(!sheet || isClosed(sheet));
            continue;
        }
        ASSERT_TRUE(sheet && !isClosed(sheet));
        EXPECT_EQ(cell(sheet, 1, 6), qs(c.typed));
        scriptAnswer(Button::No);
        exitItem()->trigger();
        EXPECT_TRUE(eventually([&] { return application.isReady(); }));
    }
}

// The sheet reads again when it is activated, and shows the shops of the region chosen.
TEST_F(SheetTest, TheSheetReadsAgainWhenActivatedAndShowsTheRegionChosen) {
    DaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    auto* other = new QWidget;
    other->setWindowTitle(QStringLiteral("другое окно"));
    QMdiSubWindow* otherChild = openChild(other);
    mdiArea()->setActiveSubWindow(otherChild);
    settle();
    seedOrder("Колос", "Центр", {{6, 9}});
    mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(outerWindow(sheet)));
    ASSERT_TRUE(eventually([&] { return cell(sheet, 2, 6) == QStringLiteral("9"); }));
    expectTotalsAgree(sheet);

    QComboBox* regions = sheet->regionChoice();
    EXPECT_EQ(regions->itemText(0), qs("Все районы"));
    regions->setFocus();
    QTest::keyClick(regions, Qt::Key_Down); // Север
    settle();
    ASSERT_TRUE(eventually([&] { return sheet->model()->rowCount() == 1; }));
    EXPECT_EQ(shopOf(sheet, 0), qs("Заря"));
    expectTotalsAgree(sheet);
    QTest::keyClick(regions, Qt::Key_Down); // Центр
    ASSERT_TRUE(eventually([&] { return sheet->model()->rowCount() == 2; }));
    EXPECT_EQ(shopOf(sheet, 1), qs("Колос"));
    EXPECT_EQ(cell(sheet, 1, 6), QStringLiteral("9"));
    closeSheet(sheet);
}

// Another station's orders and shops show within a second of their announcement, while
// the digits being typed into a cell stay and go on being typed; Esc still gives back
// what the cell held before them.
TEST_F(SheetTest, AnotherStationsChangeShowsWithinASecondKeepingTheTyping) {
    DaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    goTo(sheet, 0, 1);
    type(sheet, "12");
    ASSERT_EQ(cell(sheet, 0, 1), QStringLiteral("12"));

    seedOrder("Колос", "Центр", {{6, 9}});
    seedShop("Янтарь", "Север");
    TableChanges::instance().announce(Table::Nezaj);
    TableChanges::instance().announce(Table::Magazin);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sheet->model()->rowCount() == 4 && cell(sheet, 2, 6) == QStringLiteral("9"); },
        1000));
    EXPECT_EQ(shopOf(sheet, 3), qs("Янтарь"));
    expectTotalsAgree(sheet);
    EXPECT_EQ(cell(sheet, 0, 1), QStringLiteral("12"));
    EXPECT_TRUE(sheet->model()->isChanged(0));
    EXPECT_EQ(view(sheet)->currentIndex(), sheet->model()->index(0, columnOf(sheet, 1)));
    EXPECT_FALSE(lines().join(QLatin1Char(' ')).contains(qs("Весна"))); // not saved by it

    type(sheet, "3");
    EXPECT_EQ(cell(sheet, 0, 1), QStringLiteral("123"));
    key(sheet, Qt::Key_Escape);
    EXPECT_EQ(cell(sheet, 0, 1), QString());
    EXPECT_FALSE(sheet->model()->isChanged(0));
    closeSheet(sheet);
}

// The demo bakery: every product's name can be read whole in its turned header, the
// shop names in theirs, and the totals row stays in view when the sheet scrolls. With
// LURM_SCREENSHOT set, the sheet is saved as a picture there (docs/day_sheet.png).
TEST(DaySheetLooks, EveryHeaderIsReadableOnTheDemoBakery) {
    WorkDir dir;
    Frame frame;
    const QDate lastDay = QDate::currentDate();
    ASSERT_EQ(generate::writeDemoBakery(dir.path(), lastDay), 0);
    Parameters window;
    window.data = lastDay.toJulianDay();
    QCoro::waitFor(loadProductPlaces(window));
    startScreen([window] { return runDaySheet(window); });
    ASSERT_TRUE(eventually([] { return openSheetWindow() != nullptr; }));
    DaySheet* sheet = openSheetWindow();
    if (QWidget* outer = outerWindow(sheet))
        outer->resize(1400, 720);
    settle();
    QHeaderView* header = sheet->sheet()->horizontalHeader();
    ASSERT_GE(sheet->model()->placeColumns(), 20);
    for (int c = 0; c <= sheet->model()->totalColumn(); ++c) {
        const QString name = sheet->model()->headerData(c, Qt::Horizontal).toString();
        // The name is drawn along the header with a margin of 6 at either end.
        EXPECT_LE(header->fontMetrics().horizontalAdvance(name) + 12, header->height())
            << qPrintable(name);
    }
    QHeaderView* shops = sheet->sheet()->verticalHeader();
    for (int r = 0; r < sheet->model()->rowCount(); ++r)
        EXPECT_LE(shops->fontMetrics().horizontalAdvance(
                      sheet->model()->headerData(r, Qt::Vertical).toString()),
                  shops->width())
            << r;
    EXPECT_GT(sheet->model()->columnTotal(sheet->model()->totalColumn()), 0);
    if (const QString path = qEnvironmentVariable("LURM_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(outerWindow(sheet)->grab().save(path));
    }

    const QRect totalsBefore = sheet->totals()->geometry();
    sheet->sheet()->verticalScrollBar()->setValue(sheet->sheet()->verticalScrollBar()->maximum());
    sheet->sheet()->horizontalScrollBar()->setValue(
        sheet->sheet()->horizontalScrollBar()->maximum());
    settle();
    EXPECT_EQ(sheet->totals()->geometry(), totalsBefore);
    EXPECT_TRUE(sheet->totals()->isVisible());
    EXPECT_TRUE(shops->isVisible());
    EXPECT_EQ(sheet->totals()->horizontalScrollBar()->value(),
              sheet->sheet()->horizontalScrollBar()->value());
    outerWindow(sheet)->close();
    ASSERT_TRUE(eventually([] { return openSheetWindow() == nullptr; }));
}

// A closed day in the sheet: an operator's change of a row is refused with a message, a
// senior operator's is asked and saved; "История" shows the row's order with the late
// change marked.
TEST_F(SheetTest, AClosedDayTakesARowOnlyFromASeniorOperatorAndItsHistoryShowsIt) {
    DaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    goTo(sheet, 0, 3);
    type(sheet, "10");
    key(sheet, Qt::Key_Down);
    ASSERT_TRUE(eventually([] { return records(Table::Nezaj).size() == 1; }));
    ASSERT_EQ(orders::closeDay(day.toJulianDay()), 0);

    const Actor station = currentActor();
    setCurrentActor({qs("anna"), qs("касса-1"), Role::Operator});
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    goTo(sheet, 0, 3);
    type(sheet, "12");
    key(sheet, Qt::Key_Down);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_TRUE(shownBoxes().back().text.startsWith(qs("Приём заявок на")));
    settle();
    EXPECT_EQ(records(Table::Nezaj).front().number(NEZ::SHTUK, 3), 10);

    setCurrentActor({qs("boris"), qs("склад"), Role::SeniorOperator});
    clearShownBoxes();
    scriptAnswer(Button::Yes);
    goTo(sheet, 0, 3);
    type(sheet, "12");
    key(sheet, Qt::Key_Down);
    ASSERT_TRUE(
        eventually([] { return records(Table::Nezaj).front().number(NEZ::SHTUK, 3) == 12; }));
    setCurrentActor(station);

    goTo(sheet, 0, 1);
    QPushButton* history = nullptr;
    for (QPushButton* b : sheet->findChildren<QPushButton*>())
        if (b->text() == qs("&История"))
            history = b;
    ASSERT_NE(history, nullptr);
    QTest::mouseClick(history, Qt::LeftButton);
    QTableWidget* rows = nullptr;
    ASSERT_TRUE(eventually([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String(history_window::tableName) && w->isVisible())
                rows = static_cast<QTableWidget*>(w);
        return rows && rows->rowCount() == 2;
    }));
    EXPECT_EQ(rows->item(0, 1)->text(), qs("(без входа)"));
    EXPECT_EQ(rows->item(1, 1)->text(), qs("boris"));
    EXPECT_EQ(rows->item(1, 7)->text(), QStringLiteral("12"));
    EXPECT_EQ(rows->item(1, 8)->text(), qs("после закрытия"));
    outerWindow(rows->parentWidget())->close();
    settle();
    closeSheet(sheet);
}
