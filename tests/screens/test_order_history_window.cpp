// "История" of the orders list and the day sheet, over real tables: the rows of an
// order changed three times by two users, the day filtered by user, the window following
// another station's change on the server, and the printed history read back from its PDF.

#include "../data/child_process.h"
#include "data/actor.h"
#include "data/open.h"
#include "data/places.h"
#include "layouts/daily_orders_list.h"
#include "layouts/order_form.h"
#include "orders/cut_off.h"
#include "orders/history.h"
#include "orders/orders.h"
#include "pdf_words.h"
#include "report_fixtures.h"
#include "screen_fixtures.h"
#include "screens/daily_orders.h"
#include "screens/order_history.h"
#include "shell/message_boxes.h"
#include "shell/windows.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QTableWidget>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr int passwordEntry = 2, dateEntry = 4, enterButton = 7; // layout::datePasswordDialog
constexpr int insertButton = 3;                                  // layout::dailyOrdersList
// The form's confirming button has the number right after the quantity field of place 30, so it is
// derived from that field's number and follows it if the fields are renumbered.
const int okButton = layout::orderFormQuantityControl(30) + 1;

// One fixed day serves the whole suite: typed into the date dialog, passed to the order functions
// as a Julian day number, and expected in titles as 18.12.2026.
const QDate day(2026, 12, 18);

// Changes the actor of the whole process and leaves open windows alone, so a test can hand the
// same list or form from one user to another between two clicks.
void actAs(const char* login, Role role) {
    setCurrentActor({qs(login), qs("касса-1"), role, false});
}

// Finds the table by its object name among all widgets of the application. Hidden ones are passed
// over, and null means that no history window is showing. The static_cast relies on that name
// being given to a QTableWidget only.
QTableWidget* historyRows() {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String(history_window::tableName) && w->isVisible())
            return static_cast<QTableWidget*>(w);
    return nullptr;
}

// Same search as historyRows(), for the box that chooses between the one order and the day of a
// user; the cast again rests on the object name.
QComboBox* historyChoice() {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String(history_window::choiceName) && w->isVisible())
            return static_cast<QComboBox*>(w);
    return nullptr;
}

// Each row of the window as "user action product before→after".
QStringList rowsShown() {
    // An empty list stands both for a missing window and for a window without rows, so tests wait
    // for a definite number of rows or check historyRows() first.
    QStringList out;
    QTableWidget* rows = historyRows();
    if (!rows)
        return out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        // QTableWidget::item() gives null for a cell that was never set; such a cell reads as
        // empty text.
        const auto cell = [&](int c) {
            return rows->item(r, c) ? rows->item(r, c)->text() : QString();
        };
        // Column 1 holds the user and 4 the action; 5, 6 and 7 hold the product and its quantity
        // before and after. Cells "anna", "создана", "Батон", "0", "10" become "anna создана Батон
        // 0→10"; a row without a product stops after the action.
        QString text = cell(1) + QLatin1Char(' ') + cell(4);
        if (!cell(5).isEmpty())
            text += QStringLiteral(" %1 %2→%3").arg(cell(5), cell(6), cell(7));
        out << text;
    }
    return out;
}

// The working directory is declared before the frame, so it is made first and removed last, after
// the frame is gone.
struct HistoryWindowTest : ::testing::Test {
    WorkDir dir;
    Frame frame;

    HistoryWindowTest() {
        resetLastChoices();
        // The order of the names matters: tests type quantities by place, and the history is
        // expected to call place 1 "Батон", 2 "Бублик" and 3 "Сушки".
        seedProducts({"Батон", "Бублик", "Сушки"});
        seedShop("Весна", "Центр", 1);
        seedShop("Заря", "Север", 0);
    }
    // The actor outlives the fixture, so the one found at the start is put back; otherwise the
    // next test would begin as the last user of this one.
    ~HistoryWindowTest() override { setCurrentActor(station); }

    // Initialised before the constructor's body and before any actAs(), so it holds the actor from
    // before the test.
    const Actor station = currentActor();

    // Goes through the password and date dialog as a user does. It returns null when a window
    // fails to appear, because a fatal assertion cannot be used in a function that returns a
    // value; the callers assert on the result.
    LayoutWindow* openOrders() {
        startScreen(dailyOrdersScreen);
        LayoutWindow* dialog = waitForWindow(layout::datePasswordDialog);
        if (!dialog)
            return nullptr;
        typeInto(dialog, passwordEntry, QStringLiteral("4759"));
        typeInto(dialog, dateEntry, dayText(day));
        click(dialog, enterButton);
        waitForClosed(layout::datePasswordDialog);
        return waitForWindow(layout::dailyOrdersList);
    }

    // The order of the list's row `row` changed in its form, from the keyboard.
    void changeOrder(LayoutWindow* list, int row, std::map<int, int> quantities) {
        auto* view = list->control<QTableView>(1);
        // Ctrl+Enter below acts on the current row, so the row is made current and the events are
        // processed before the key is sent.
        view->setCurrentIndex(view->model()->index(row, 1));
        settle();
        QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
        LayoutWindow* form = waitForWindow(layout::orderForm);
        ASSERT_NE(form, nullptr);
        // Only the places given are typed; the others keep what the order had. {{2, 0}} therefore
        // takes Бублик back to 0 and leaves Батон at 12.
        for (const auto& [place, quantity] : quantities)
            typeInto(form, layout::orderFormQuantityControl(place), QString::number(quantity));
        click(form, okButton);
        ASSERT_TRUE(waitForClosed(layout::orderForm));
    }

    void newOrder(LayoutWindow* list, const QString& shop, std::map<int, int> quantities) {
        click(list, insertButton);
        ASSERT_NE(waitForWindow(layout::orderForm), nullptr);
        // Inserting opens the order form and then the list of shops, which has to be answered
        // before quantities can be typed.
        LayoutWindow* pick = waitForWindow(layout::shopPickList);
        ASSERT_NE(pick, nullptr);
        // The shop is found by its first letter alone, which is enough while the seeded shops
        // begin with different letters, as Весна and Заря do.
        typeKeys(pick->control(1), shop.left(1));
        settle();
        QTest::keyClick(pick->control(1), Qt::Key_Return);
        ASSERT_TRUE(waitForClosed(layout::shopPickList));
        LayoutWindow* form = waitForWindow(layout::orderForm);
        for (const auto& [place, quantity] : quantities)
            typeInto(form, layout::orderFormQuantityControl(place), QString::number(quantity));
        click(form, okButton);
        ASSERT_TRUE(waitForClosed(layout::orderForm));
    }
};

TEST_F(HistoryWindowTest, ShowsAnOrderChangedThreeTimesByTwoUsersAndTheDayByUser) {
    LayoutWindow* list = openOrders();
    ASSERT_NE(list, nullptr);
    actAs("anna", Role::Operator);
    newOrder(list, qs("Весна"), {{1, 10}});
    actAs("boris", Role::SeniorOperator);
    changeOrder(list, 0, {{1, 12}, {2, 4}});
    actAs("anna", Role::Operator);
    changeOrder(list, 0, {{2, 0}});
    // A second order on the same day: it must stay out of the history of Весна's order and turn up
    // in anna's whole day.
    newOrder(list, qs("Заря"), {{3, 7}});

    // "История" over the first row: Весна's order.
    auto* view = list->control<QTableView>(1);
    view->setCurrentIndex(view->model()->index(0, 1));
    settle();
    click(list, layout::ordersListHistory);
    ASSERT_TRUE(eventually([] { return historyRows() != nullptr; }));
    EXPECT_EQ(outerWindow(historyRows()->parentWidget())->windowTitle(),
              qs("История заявки магазина Весна на 18.12.2026"));
    // One save gives a row for each product changed, oldest first: boris's single change of places
    // 1 and 2 appears as two rows.
    EXPECT_EQ(rowsShown(), QStringList({
                               qs("anna создана Батон 0→10"),
                               qs("boris изменена Батон 10→12"),
                               qs("boris изменена Бублик 0→4"),
                               qs("anna изменена Бублик 4→0"),
                           }));

    // The whole day of one user, chosen from the keyboard.
    QComboBox* choice = historyChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->itemText(0), qs("Заявка магазина Весна"));
    // findText() gives -1 when the text is missing, and entry 0 is the order itself, so a user's
    // day has to stand above 0.
    const int borisAt = choice->findText(qs("Весь день: boris"));
    ASSERT_GT(borisAt, 0);
    choice->setFocus();
    // Each Down moves one entry on, so starting from entry 0 it takes borisAt presses to arrive.
    for (int i = 0; i < borisAt; ++i)
        QTest::keyClick(choice, Qt::Key_Down);
    settle();
    EXPECT_EQ(rowsShown(),
              QStringList({qs("boris изменена Батон 10→12"), qs("boris изменена Бублик 0→4")}));
    QTest::keyClick(choice, Qt::Key_Up); // the day of anna
    settle();
    // Anna's three rows come from two orders: Батон 0→10 and Бублик 4→0 for Весна, Сушки 0→7 for
    // Заря.
    EXPECT_EQ(rowsShown().size(), 3);
    EXPECT_TRUE(rowsShown().contains(qs("anna создана Сушки 0→7")));
}

// After the day's close, the order form refuses an operator's change with a message and
// asks a senior operator first; the change agreed to is marked in the history.
TEST_F(HistoryWindowTest, TheOrderFormRefusesAnOperatorsLateChangeAndAsksASeniorOperator) {
    LayoutWindow* list = openOrders();
    ASSERT_NE(list, nullptr);
    actAs("anna", Role::Operator);
    newOrder(list, qs("Весна"), {{1, 10}});
    // Closed after anna's order is saved, so the creation counts as made in time and only what
    // follows is late.
    ASSERT_EQ(orders::closeDay(day.toJulianDay()), 0);

    // The operator: told, the form stays open with the typing, nothing is written.
    clearShownBoxes();
    // The answer is queued before the click, so that it is ready when the box opens.
    scriptAnswer(Button::Ok);
    auto* view = list->control<QTableView>(1);
    view->setCurrentIndex(view->model()->index(0, 1));
    settle();
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    LayoutWindow* form = waitForWindow(layout::orderForm);
    ASSERT_NE(form, nullptr);
    typeInto(form, layout::orderFormQuantityControl(1), QStringLiteral("11"));
    click(form, okButton);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_TRUE(shownBoxes().back().text.startsWith(qs("Приём заявок на 18.12.2026 закрыт")))
        << shownBoxes().back().text.toStdString();
    settle();
    ASSERT_NE(openWindow(layout::orderForm), nullptr);
    // Read from the table and not from the form: the 11 typed is still only on the screen, and the
    // stored quantity is 10.
    EXPECT_EQ(records(Table::Nezaj).front().number(NEZ::SHTUK, 1), 10);

    // A senior operator at the same form: asked, and on "Да" saved and marked.
    actAs("boris", Role::SeniorOperator);
    clearShownBoxes();
    scriptAnswer(Button::Yes);
    click(form, okButton);
    ASSERT_TRUE(waitForClosed(layout::orderForm));
    ASSERT_FALSE(shownBoxes().empty());
    EXPECT_TRUE(shownBoxes().back().text.contains(qs("Изменить заявку всё же?")));
    EXPECT_EQ(records(Table::Nezaj).front().number(NEZ::SHTUK, 1), 11);
    click(list, layout::ordersListHistory);
    ASSERT_TRUE(eventually([] { return rowsShown().size() == 2; }));
    // Column 8 carries the mark. Row 1 is the change 10→11 made after the close; row 0, the
    // creation, has none.
    EXPECT_EQ(historyRows()->item(1, 8)->text(), qs("после закрытия"));
    EXPECT_EQ(historyRows()->item(0, 8)->text(), QString());
}

TEST_F(HistoryWindowTest, AnotherStationsChangeShowsAtOnceOnTheServer) {
    // The test runs in two processes. The child started below enters here, plays the other
    // station, reports and returns before the part with the windows.
    if (childRole() == QLatin1String("station")) {
        FakePresenter presenter;
        enterChild(presenter);
        setCurrentActor({qs("viktor"), qs("склад"), Role::SeniorOperator});
        // Saving an order needs the products by place; without a list window in this process, they
        // are loaded here.
        Parameters places;
        QCoro::waitFor(loadProductPlaces(places));
        TableUse tables({Table::Nezaj, Table::Prais, Table::Istorija, Table::Nastroj});
        QCoro::waitFor(tables.open());
        Record order(Table::Nezaj);
        bool found = false;
        ASSERT_EQ(orders::findOrder(qs("Весна"), day.toJulianDay(), order, found), 0);
        ASSERT_TRUE(found);
        order.setNumber(NEZ::SHTUK, 40, 1);
        ASSERT_TRUE(orders::saveOrder(order, places).saved());
        // Printed only after the save succeeded, so once the parent has read the line the change
        // is already in the tables.
        say("SAVED");
        return;
    }
    if (!onServer())
        GTEST_SKIP()
            << "the files of a directory announce no changes: a window reads again when entered";
    LayoutWindow* list = openOrders();
    ASSERT_NE(list, nullptr);
    actAs("anna", Role::Operator);
    newOrder(list, qs("Весна"), {{1, 10}});
    auto* view = list->control<QTableView>(1);
    view->setCurrentIndex(view->model()->index(0, 1));
    settle();
    click(list, layout::ordersListHistory);
    // The child starts only after the first row shows: it has to find the saved order, and the
    // second row can then come only from its change.
    ASSERT_TRUE(eventually([] { return rowsShown().size() == 1; }));
    ChildProcess station({QStringLiteral("station"), dir.path()});
    ASSERT_TRUE(station.waitForLine(QStringLiteral("SAVED")));
    // Nothing is clicked or typed in between, so the row must arrive through the server's
    // announcement.
    EXPECT_TRUE(eventually([] { return rowsShown().size() == 2; }));
    EXPECT_EQ(rowsShown().value(1), qs("viktor изменена Батон 10→40"));
}

TEST_F(HistoryWindowTest, ThePrintedHistoryNamesEachChangeAndMarksTheLateOnes) {
    // No window is opened here: orders are saved through the same functions directly, so the
    // tables and the product names have to be provided by the test.
    TableUse tables({Table::Nezaj, Table::Prais, Table::Istorija, Table::Nastroj});
    QCoro::waitFor(tables.open());
    Parameters places;
    places.izd[1] = qs("Батон");
    places.izd[2] = qs("Бублик");
    actAs("anna", Role::Operator);
    Record order(Table::Nezaj);
    order.setText(NEZ::MAGAZIN, qs("Весна"));
    order.setNumber(NEZ::DATA, day.toJulianDay());
    order.setNumber(NEZ::SHTUK, 10, 1);
    ASSERT_TRUE(orders::saveOrder(order, places).saved());
    // Closing the day between the two saves makes the first change timely and the second late.
    ASSERT_EQ(orders::closeDay(day.toJulianDay()), 0);
    actAs("boris", Role::SeniorOperator);
    // The same record is used again, so the second save changes the existing order and does not
    // create another.
    order.setNumber(NEZ::SHTUK, 3, 2);
    ASSERT_TRUE(orders::saveOrder(order, places, true).saved());

    const QString pdf = dir.file(QStringLiteral("history.pdf"));
    const PreviewSeen seen = renderedToPdf(
        orderHistoryJob({.day = day.toJulianDay(), .order = order.rowId(), .shop = qs("Весна")}),
        pdf);
    ASSERT_EQ(seen.pages, 1);
    const std::vector<PdfWord> words = pdfWords(pdf);
    const QString text = pdfLayoutText(pdf);
    EXPECT_TRUE(text.contains(qs("История заявки магазина Весна на 18.12.2026")));
    // Each login occurs in one row of this history, so it is enough to pick out the printed line
    // of that change.
    const QStringList first = lineOf(words, qs("anna"));
    EXPECT_TRUE(first.contains(qs("создана")) && first.contains(qs("Батон")) &&
                first.contains(qs("10")))
        << first.join(QLatin1Char(' ')).toStdString();
    // The PDF is read word by word, so the mark "после закрытия" is looked for by its second word
    // alone.
    EXPECT_FALSE(first.contains(qs("закрытия")));
    const QStringList late = lineOf(words, qs("boris"));
    EXPECT_TRUE(late.contains(qs("изменена")) && late.contains(qs("Бублик")) &&
                late.contains(qs("3")) && late.contains(qs("закрытия")))
        << late.join(QLatin1Char(' ')).toStdString();
}

} // namespace
