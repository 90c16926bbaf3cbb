// The daily orders list and the order form, and the processing of the day, over real
// table files: typed from the keyboard as a clerk does, checked in the tables.

#include "../data/child_process.h"
#include "../data/table_sql.h"
#include "data/globals.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/places.h"
#include "data/sqlite/sqlite_store.h"
#include "engine/list_engine.h"
#include "failing_store.h"
#include "layouts/order_form.h"
#include "layouts/processing_list.h"
#include "orders/orders.h"
#include "postgres_server.h"
#include "screen_fixtures.h"
#include "screens/daily_orders.h"
#include "screens/processing.h"
#include "shell/access_code.h"
#include "text/dates.h"

#include <QDate>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>
#include <chrono>
#include <qcoro/qcorotimer.h>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr int passwordEntry = 2, dateEntry = 4, enterButton = 7; // layout::datePasswordDialog
constexpr int oneDateEntry = 2, oneDateEnter = 5;                // layout::dateDialog
constexpr int insertButton = 3, deleteButton = 5;                // layout::dailyOrdersList
// OK is taken to be the control right after the quantity of place 30, and Cancel the one after OK.
// A control added between them in the layout would send these clicks to the wrong place.
const int okButton = layout::orderFormQuantityControl(30) + 1;
const int cancelButton = okButton + 1;

const QDate day(2026, 12, 18);

struct OrdersTest : ::testing::Test {
    WorkDir dir;
    Frame frame;

    // The tests rely on the order of these six names: Батон нарезной is place 1, Хлеб Дарницкий 2,
    // Бублик 3, Сушки 5 and Рогалик 6. The last choices are shared between windows, so they are
    // reset before anything opens.
    OrdersTest() {
        resetLastChoices();
        seedProducts({"Батон нарезной", "Хлеб Дарницкий", "Бублик", "Плюшка", "Сушки", "Рогалик"});
        // The remaining places get products too, because a place without one is disabled in the
        // form and the walk with Enter through 30 places would stop short.
        for (int i = 7; i <= 30; ++i) // places 7..30
            seed(Table::Lurm, [&](Record& r) {
                r.setNumber(LUR::N, i);
                r.setText(LUR::LURM, QStringLiteral("Изделие %1").arg(i));
            });
        seedShop("Весна", "Центр", 1);
        seedShop("Заря", "Север", 0);
    }

    // Starts the orders list through its dialog, as the menu does.
    LayoutWindow* openOrders(const QString& password, const QDate& date = day) {
        startScreen(dailyOrdersScreen);
        LayoutWindow* dialog = waitForWindow(layout::datePasswordDialog);
        if (!dialog)
            return nullptr;
        typeInto(dialog, passwordEntry, password);
        typeInto(dialog, dateEntry, dayText(date));
        click(dialog, enterButton);
        waitForClosed(layout::datePasswordDialog);
        return waitForWindow(layout::dailyOrdersList);
    }

    // Picks `shop` in the shop pick list that the form's shop field opens.
    void pickShop(const QString& shop) {
        LayoutWindow* pick = waitForWindow(layout::shopPickList);
        ASSERT_NE(pick, nullptr);
        typeKeys(pick->control(1), shop.left(1));
        settle();
        QTest::keyClick(pick->control(1), Qt::Key_Return);
        ASSERT_TRUE(waitForClosed(layout::shopPickList));
    }

    // Opens the form for a new order from the list and picks the shop.
    LayoutWindow* newOrder(LayoutWindow* list, const QString& shop) {
        click(list, insertButton);
        waitForWindow(layout::orderForm);
        if (!shop.isEmpty())
            pickShop(shop);
        return waitForWindow(layout::orderForm);
    }

    // Types quantities into the form's places, from the keyboard only.
    void typeQuantities(LayoutWindow* form, std::map<int, int> quantities) {
        // The map hands the places over in ascending order, however the caller wrote them. Typing
        // replaces what a field held: 21 typed over 20 gives 21, not 2021.
        for (const auto& [place, quantity] : quantities)
            typeInto(form, layout::orderFormQuantityControl(place), QString::number(quantity));
    }

    void confirm(LayoutWindow* form) {
        click(form, okButton);
        waitForClosed(layout::orderForm);
    }

    // The order lines as "shop|region|date|product|quantity".
    QStringList lines() {
        // Rows come in the order of MAG_KEY, and the expected lists are written in that order:
        // Весна before Заря, and within one order the lower place first. The date is stored as a
        // Julian day number and turned back into text here.
        QStringList out;
        for (const Record& r : records(Table::Prais, PRA::MAG_KEY))
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(r.text(PRA::MAGAZIN), r.text(PRA::REGION),
                            dayText(QDate::fromJulianDay(r.number(PRA::DATA))), r.text(PRA::LURM),
                            r.decimal(PRA::SHTUK).toString());
        return out;
    }
};

// Builds the same text as lines() for comparison, such as "Весна|Центр|...|Бублик|8". The call
// with four strings fills %1 to %4 in one pass; the number then takes the lowest marker left, %5.
QString line(const char* shop, const char* region, const char* product, int quantity,
             const QDate& date = day) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(qs(shop), qs(region), dayText(date), qs(product))
        .arg(quantity);
}

} // namespace

TEST_F(OrdersTest, TheAccessCodeOpensTheListAndNothingElseDoes) {
    const struct {
        const char* typed;
        bool opens;
    } cases[] = {{"4759", true}, {"4759   ", true}, {" 4759", false}, {"", false}, {"4758", false}};
    for (const auto& c : cases) {
        startScreen(dailyOrdersScreen);
        LayoutWindow* dialog = waitForWindow(layout::datePasswordDialog);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, passwordEntry, qs(c.typed));
        click(dialog, enterButton);
        waitForClosed(layout::datePasswordDialog);
        settle();
        EXPECT_EQ(openWindow(layout::dailyOrdersList) != nullptr, c.opens) << c.typed;
        if (LayoutWindow* list = openWindow(layout::dailyOrdersList)) {
            click(list, lastControl(list));
            waitForClosed(layout::dailyOrdersList);
        }
    }
}

// After three wrong codes the dialog says that the next code is checked only after a
// wait, and the list opens only once that wait, asked of a timer, is over. No window
// keeps a code typed.
TEST_F(OrdersTest, AfterWrongCodesTheDialogSaysTheCheckWaitsAndNoCodeIsKept) {
    std::vector<std::chrono::milliseconds> waits;
    setAccessCodeWaiter([&waits](std::chrono::milliseconds wait) -> QCoro::Task<void> {
        waits.push_back(wait);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    });
    for (const char* typed : {"1111", "2222", "3333", "4444", "4759"}) {
        SCOPED_TRACE(typed);
        startScreen(dailyOrdersScreen);
        LayoutWindow* dialog = waitForWindow(layout::datePasswordDialog);
        ASSERT_NE(dialog, nullptr);
        const auto* note = dialog->findChild<QLabel*>(QStringLiteral("codeWait"));
        const bool noted = QByteArray(typed) == "4444" || QByteArray(typed) == "4759";
        EXPECT_EQ(note != nullptr, noted);
        if (QByteArray(typed) == "4444") {
            ASSERT_NE(note, nullptr);
            EXPECT_TRUE(note->isVisible());
            EXPECT_EQ(note->text(), qs("Код неверен несколько раз: введённый код будет "
                                       "проверен через 1 с."));
        }
        QPointer<QLineEdit> password = dialog->control<QLineEdit>(passwordEntry);
        typeInto(dialog, passwordEntry, qs(typed));
        click(dialog, enterButton);
        waitForClosed(layout::datePasswordDialog);
        EXPECT_TRUE(!password || password->text().isEmpty());
        settle();
    }
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000),
                                                             std::chrono::milliseconds(2000)}));
    LayoutWindow* list = waitForWindow(layout::dailyOrdersList);
    ASSERT_NE(list, nullptr);
    click(list, lastControl(list));
    waitForClosed(layout::dailyOrdersList);
    setAccessCodeWaiter({});
}

// A clerk keys a whole order in without the mouse: the shop from its pick list, then the
// quantities with Enter from one to the next, and Enter in the last one confirms.
TEST_F(OrdersTest, AnOrderTypedFromTheKeyboardWritesOneLinePerQuantity) {
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(outerWindow(list)->windowTitle().contains(dayText(day)));
    LayoutWindow* form = newOrder(list, qs("Весна"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown(form, layout::orderFormShop), qs("Весна"));
    QWidget* quantity = form->control(layout::orderFormQuantityControl(1));
    quantity->setFocus(Qt::TabFocusReason);
    settle();
    for (int place = 1; place <= 30; ++place) {
        ASSERT_EQ(focused(), form->control(layout::orderFormQuantityControl(place))) << place;
        const QString typed = place == 2    ? QStringLiteral("12")
                              : place == 5  ? QStringLiteral("7")
                              : place == 25 ? QStringLiteral("3")
                                            : QString();
        typeKeys(focused(), typed);
        QTest::keyClick(focused(), Qt::Key_Return);
        settle();
    }
    ASSERT_TRUE(waitForClosed(layout::orderForm));
    EXPECT_EQ(lines(), (QStringList{line("Весна", "Центр", "Хлеб Дарницкий", 12),
                                    line("Весна", "Центр", "Сушки", 7),
                                    line("Весна", "Центр", "Изделие 25", 3)}));
    const std::vector<Record> orders = records(Table::Nezaj);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].number(NEZ::UPAKOVKA), 1);
    EXPECT_EQ(orders[0].decimal(NEZ::SHTUK, 25).toString(), QStringLiteral("3"));
    // The list shows places up to 21 only.
    EXPECT_EQ(listRows(list, 1), QStringList{qs("Весна")});
    EXPECT_EQ(listRows(list, 3), QStringList{QStringLiteral("12")});
    auto* view = list->control<QTableView>(1);
    EXPECT_EQ(view->model()->columnCount(), 23);
    EXPECT_EQ(view->model()->headerData(22, Qt::Horizontal).toString(), qs("Х21"));
}

TEST_F(OrdersTest, ZeroQuantitiesSaveTheOrderAloneAndCancelWritesNothing) {
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    LayoutWindow* form = newOrder(list, qs("Весна"));
    typeQuantities(form, {{3, 4}});
    click(form, cancelButton);
    ASSERT_TRUE(waitForClosed(layout::orderForm));
    EXPECT_TRUE(records(Table::Nezaj).empty());
    EXPECT_TRUE(lines().isEmpty());

    form = newOrder(list, qs("Весна"));
    confirm(form);
    EXPECT_EQ(records(Table::Nezaj).size(), 1u);
    EXPECT_TRUE(lines().isEmpty());
}

// Esc cancels the order form wherever the focus is: in the shop, on a button, in any
// quantity; right after the shop pick list it opens with was left by Esc; and after a
// message box of the form was answered.
TEST_F(OrdersTest, EscCancelsTheOrderFormFromEveryField) {
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    std::vector<int> fields{layout::orderFormShop, layout::orderFormAsLastTime, okButton,
                            cancelButton};
    for (int place = 1; place <= 29; ++place) // place 30 has no product
        fields.push_back(layout::orderFormQuantityControl(place));
    for (int field : fields) {
        SCOPED_TRACE(field);
        LayoutWindow* form = newOrder(list, qs("Весна"));
        ASSERT_NE(form, nullptr);
        typeQuantities(form, {{1, 4}});
        form->control(field)->setFocus(Qt::OtherFocusReason);
        settle();
        ASSERT_EQ(focused(), form->control(field));
        QTest::keyClick(focused(), Qt::Key_Escape);
        ASSERT_TRUE(waitForClosed(layout::orderForm));
    }

    // A new order: the shop pick list opens at once; Esc leaves it, and Esc again the form.
    click(list, insertButton);
    LayoutWindow* pick = waitForWindow(layout::shopPickList);
    ASSERT_NE(pick, nullptr);
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(waitForClosed(layout::shopPickList));
    ASSERT_NE(waitForWindow(layout::orderForm), nullptr);
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(waitForClosed(layout::orderForm));

    // After a message (the order has no shop) the form has the keys again: Esc there too.
    click(list, insertButton);
    ASSERT_NE(waitForWindow(layout::shopPickList), nullptr);
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(waitForClosed(layout::shopPickList));
    LayoutWindow* form = waitForWindow(layout::orderForm);
    ASSERT_NE(form, nullptr);
    click(form, okButton); // a real box, answered as the clerk does
    ASSERT_TRUE(eventually([] {
        QWidget* box = QApplication::activeModalWidget();
        return box && QApplication::activeWindow() == box;
    }));
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    ASSERT_TRUE(eventually([] { return QApplication::activeModalWidget() == nullptr; }));
    settle();
    ASSERT_EQ(focused(), form->control(layout::orderFormShop));
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(waitForClosed(layout::orderForm));

    EXPECT_TRUE(records(Table::Nezaj).empty());
    EXPECT_TRUE(lines().isEmpty());
}

// Another station (a second process) changes the order this station's form has open.
// OK shows warning 38 and the other station's order; the key the warning names, pressed
// in a quantity, brings back what the clerk had typed there, and OK then stores it.
TEST_F(OrdersTest, AfterAnotherStationsChangeTheKeyTheWarningNamesBringsTheTypingBack) {
    if (childRole() == QLatin1String("station")) {
        FakePresenter presenter;
        enterChild(presenter);
        Parameters places;
        QCoro::waitFor(loadProductPlaces(places));
        TableUse tables({Table::Nezaj, Table::Prais});
        QCoro::waitFor(tables.open());
        Record order(Table::Nezaj);
        bool found = false;
        ASSERT_EQ(orders::findOrder(qs("Весна"), day.toJulianDay(), order, found), 0);
        ASSERT_TRUE(found);
        ASSERT_EQ(Store::instance().watch(order), 0);
        order.setNumber(NEZ::SHTUK, 40, 2);
        ASSERT_TRUE(orders::saveOrder(order, places).saved());
        say("SAVED");
        return;
    }
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    confirm([&] {
        LayoutWindow* form = newOrder(list, qs("Весна"));
        typeQuantities(form, {{1, 5}});
        return form;
    }());
    auto* view = list->control<QTableView>(1);
    view->setCurrentIndex(view->model()->index(0, 1));
    settle();
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier); // change the order
    LayoutWindow* form = waitForWindow(layout::orderForm);
    ASSERT_NE(form, nullptr);
    typeQuantities(form, {{1, 8}, {3, 2}});

    const ChildResult other = runChild({QStringLiteral("station"), dir.path()});
    ASSERT_TRUE(other.output.contains(QStringLiteral("SAVED"))) << qPrintable(other.output);

    clearShownBoxes();
    scriptAnswer(Button::Ok); // warning 38
    click(form, okButton);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    settle();
    EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Record Was Not Updated"));
    EXPECT_TRUE(shownBoxes()[0].text.contains(QStringLiteral("Use Ctrl+` to recall")));
    ASSERT_EQ(openWindow(layout::orderForm), form);
    const auto quantity = [&](int place) {
        return shown(form, layout::orderFormQuantityControl(place));
    };
    EXPECT_EQ(quantity(1), QStringLiteral("5")); // the other station's order
    EXPECT_EQ(quantity(2), QStringLiteral("40"));
    EXPECT_EQ(quantity(3), QString());

    for (int place : {1, 3}) {
        QWidget* field = form->control(layout::orderFormQuantityControl(place));
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_QuoteLeft, Qt::ControlModifier);
    }
    EXPECT_EQ(quantity(1), QStringLiteral("8"));
    EXPECT_EQ(quantity(2), QStringLiteral("40")); // not typed here: the other station's
    EXPECT_EQ(quantity(3), QStringLiteral("2"));
    confirm(form);
    EXPECT_EQ(lines(), (QStringList{line("Весна", "Центр", "Батон нарезной", 8),
                                    line("Весна", "Центр", "Хлеб Дарницкий", 40),
                                    line("Весна", "Центр", "Бублик", 2)}));
    ASSERT_EQ(records(Table::Nezaj).size(), 1u);
}

// A change replaces the order's lines; a delete takes exactly its lines with it.
TEST_F(OrdersTest, AChangeReplacesTheLinesAndADeleteRemovesThem) {
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    confirm([&] {
        LayoutWindow* form = newOrder(list, qs("Весна"));
        typeQuantities(form, {{2, 10}, {5, 20}});
        return form;
    }());
    confirm([&] {
        LayoutWindow* form = newOrder(list, qs("Заря"));
        typeQuantities(form, {{1, 1}});
        return form;
    }());
    ASSERT_EQ(lines().size(), 3);

    // Change Весна (the first row) by double click: places 2 and 5 become 3 and 5.
    auto* view = list->control<QTableView>(1);
    view->setCurrentIndex(view->model()->index(0, 1));
    settle();
    // A double-click is a click followed by the double-click event of the second one.
    const QPoint first = view->visualRect(view->model()->index(0, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first);
    LayoutWindow* form = waitForWindow(layout::orderForm);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown(form, layout::orderFormShop), qs("Весна"));
    typeInto(form, layout::orderFormQuantityControl(2), QString());
    typeQuantities(form, {{3, 8}, {5, 21}});
    confirm(form);
    EXPECT_EQ(lines(),
              (QStringList{line("Весна", "Центр", "Бублик", 8), line("Весна", "Центр", "Сушки", 21),
                           line("Заря", "Север", "Батон нарезной", 1)}));

    view->setCurrentIndex(view->model()->index(0, 1));
    settle();
    click(list, deleteButton);
    EXPECT_TRUE(eventually([&] { return records(Table::Nezaj).size() == 1; }));

    EXPECT_EQ(lines(), QStringList{line("Заря", "Север", "Батон нарезной", 1)});
}

TEST_F(OrdersTest, AFailedLineSavesNeitherOrderNorLinesAndWarns) {
    StoreFault fault({StoreCall::Add, Table::Prais, 2}); // the line of 7
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    LayoutWindow* form = newOrder(list, qs("Весна"));
    typeQuantities(form, {{1, 5}, {2, 7}});
    scriptAnswer(Button::Ok);
    click(form, okButton);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    settle();
    EXPECT_NE(openWindow(layout::orderForm), nullptr); // kept open with the typing
    EXPECT_EQ(shown(form, layout::orderFormQuantityControl(2)), QStringLiteral("7"));
    // The focus is back in the field the clerk left, and no pick list opens.
    EXPECT_TRUE(eventually(
        [&] { return focused() == form->control(layout::orderFormQuantityControl(2)); }));
    EXPECT_EQ(openWindow(layout::shopPickList), nullptr);
    EXPECT_TRUE(records(Table::Nezaj).empty());
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(OrdersTest, ASecondOrderOfAShopAndDayAndAnOrderWithoutShopAreRefused) {
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    confirm(newOrder(list, qs("Весна")));

    LayoutWindow* form = newOrder(list, qs("Весна"));
    scriptAnswer(Button::Ok);
    click(form, okButton);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_TRUE(shownBoxes().back().text.contains(qs("Весна")));
    EXPECT_TRUE(shownBoxes().back().text.contains(dayText(day).left(6)));
    EXPECT_EQ(records(Table::Nezaj).size(), 1u);
    // The refusal leaves the focus where it was (on the shop, just picked).
    EXPECT_TRUE(eventually([&] { return focused() == form->control(layout::orderFormShop); }));
    EXPECT_EQ(openWindow(layout::shopPickList), nullptr);
    click(form, cancelButton);
    waitForClosed(layout::orderForm);

    // Cancelling the shop pick list leaves the new order without a shop: refused.
    click(list, insertButton);
    LayoutWindow* pick = waitForWindow(layout::shopPickList);
    ASSERT_NE(pick, nullptr);
    click(pick, lastControl(pick));
    waitForClosed(layout::shopPickList);
    form = waitForWindow(layout::orderForm);
    EXPECT_EQ(shown(form, layout::orderFormShop), QString());
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    click(form, okButton);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_EQ(records(Table::Nezaj).size(), 1u);
}

TEST_F(OrdersTest, ARefusedSaveLeavesTheFocusInTheFieldTypedLast) {
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    confirm(newOrder(list, qs("Весна")));

    // The same shop's day again, typed to the last place and confirmed with Enter there.
    LayoutWindow* form = newOrder(list, qs("Весна"));
    const int last = layout::orderFormQuantityControl(30);
    typeInto(form, last, QStringLiteral("5"));
    scriptAnswer(Button::Ok);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_TRUE(shownBoxes().back().text.contains(qs("Весна")));
    EXPECT_TRUE(eventually([&] { return focused() == form->control(last); }));
    settle();
    EXPECT_EQ(focused(), form->control(last));
    EXPECT_EQ(openWindow(layout::shopPickList), nullptr) << "no pick list opens";
    EXPECT_EQ(shown(form, last), QStringLiteral("5"));
    EXPECT_EQ(records(Table::Nezaj).size(), 1u);
}

TEST_F(OrdersTest, AQuantityOutside0To9999IsRefusedByTheForm) {
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    LayoutWindow* form = newOrder(list, qs("Весна"));
    const int first = layout::orderFormQuantityControl(1);
    for (const char* typed : {"-5", "-1"}) {
        clearShownBoxes();
        scriptAnswer(Button::Ok);
        typeInto(form, first, qs(typed));
        QTest::keyClick(focused(), Qt::Key_Tab); // leaving the field accepts it
        ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); })) << typed;
        EXPECT_EQ(shownBoxes().back().text, orders::quantityRule()) << typed;
        EXPECT_TRUE(eventually([&] { return focused() == form->control(first); })) << typed;
    }
    typeInto(form, first, QStringLiteral("9999"));
    confirm(form);
    EXPECT_EQ(lines(), QStringList({line("Весна", "Центр", "Батон нарезной", 9999)}));
}

// Each orders window keeps its own day, whatever another window chooses meanwhile.
TEST_F(OrdersTest, AnOpenListKeepsItsDayWhenAnotherWindowChoosesAnother) {
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    confirm(newOrder(list, qs("Весна")));

    startScreen(processingScreen);
    LayoutWindow* dialog = waitForWindow(layout::dateDialog);
    typeInto(dialog, oneDateEntry, dayText(day.addDays(1)));
    click(dialog, oneDateEnter);
    LayoutWindow* processing = waitForWindow(layout::processingList);
    ASSERT_NE(processing, nullptr);
    EXPECT_EQ(lastChoices().data, day.addDays(1).toJulianDay());

    mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(outerWindow(list)));
    settle();
    EXPECT_EQ(listRows(list, 1), QStringList{qs("Весна")});
    confirm(newOrder(list, qs("Заря")));
    for (const Record& r : records(Table::Nezaj))
        EXPECT_EQ(r.number(NEZ::DATA), day.toJulianDay()) << qPrintable(r.text(NEZ::MAGAZIN));
}

// ---- processing of the day ---------------------------------------------------------

struct ProcessingTest : OrdersTest {
    // Writes a line straight into Prais with no order behind it. That allows products which stand
    // at no place, and which the form could not produce. The region stays empty.
    void seedLine(const char* shop, const char* product, int quantity, const QDate& date = day) {
        seed(Table::Prais, [&](Record& r) {
            r.setNumber(PRA::DATA, date.toJulianDay());
            r.setText(PRA::MAGAZIN, qs(shop));
            r.setText(PRA::LURM, qs(product));
            // The second argument is the number of decimals, so 0 makes a whole quantity.
            r.setDecimal(PRA::SHTUK, Decimal::fromUnits(quantity, 0));
        });
    }

    LayoutWindow* openProcessing(const QDate& date) {
        startScreen(processingScreen);
        LayoutWindow* dialog = waitForWindow(layout::dateDialog);
        if (!dialog)
            return nullptr;
        typeInto(dialog, oneDateEntry, dayText(date));
        click(dialog, oneDateEnter);
        return waitForWindow(layout::processingList);
    }
};

TEST_F(ProcessingTest, TheCountIsOfLinesAndTheTotalsAreByPlace) {
    seedLine("Весна", "Бублик", 10);
    seedLine("Заря", "Бублик", 15);
    seedLine("Заря", "Пряник старый", 4); // a product at no place
    // A line of the next day, with a quantity that would stand out; it must appear neither in the
    // rows nor in the count.
    seedLine("Заря", "Бублик", 99, day.addDays(1));
    LayoutWindow* list = openProcessing(day);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listRows(list, 0), (QStringList{qs("Весна"), qs("Заря"), qs("Заря")}));
    // Three lines from two shops, 29 pieces together: the 3 can only be the number of lines. The
    // field may pad its number with blanks, hence the trimming.
    EXPECT_EQ(shown(list, layout::processingCount).trimmed(), QStringLiteral("3"));
    EXPECT_TRUE(outerWindow(list)->windowTitle().contains(dayText(day)));
}

TEST_F(ProcessingTest, ADayWithoutLinesShowsNothingAndCountsZero) {
    // The table is not empty, so an empty list shows that lines are chosen by day.
    seedLine("Весна", "Бублик", 10);
    LayoutWindow* list = openProcessing(day.addDays(-1));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(listRows(list).isEmpty());
    // A count of zero is shown as an empty field, not as the digit 0.
    EXPECT_EQ(shown(list, layout::processingCount).trimmed(), QString());
}

// A document takes the window's day and totals as they are when its button is pressed.
TEST_F(ProcessingTest, ADocumentGetsTheWindowsDayAndTotalsByPlace) {
    seedLine("Весна", "Бублик", 10);
    seedLine("Заря", "Бублик", 15);
    seedLine("Заря", "Рогалик", 2);
    Parameters window;
    window.data = day.toJulianDay();
    QCoro::waitFor(loadProductPlaces(window));
    std::optional<Parameters> printed;
    const DayDocument record = [&](Parameters snapshot) -> QCoro::Task<void> {
        printed = snapshot;
        co_return;
    };
    std::optional<QCoro::Task<std::optional<Record>>> running;
    running.emplace(runList(processingList(window, {{layout::processingDeliveryNote, record}})));
    LayoutWindow* list = waitForWindow(layout::processingList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shown(list, layout::processingCount).trimmed(), QStringLiteral("3"));
    lastChoices().data = day.addDays(5).toJulianDay(); // another window's choice
    click(list, layout::processingDeliveryNote);
    ASSERT_TRUE(eventually([&] { return printed.has_value(); }));
    EXPECT_EQ(printed->data, day.toJulianDay());
    EXPECT_EQ(printed->kol[3].toString(), QStringLiteral("25"));
    EXPECT_EQ(printed->kol[6].toString(), QStringLiteral("2"));
    EXPECT_EQ(printed->kol[1].toString(), QStringLiteral("0"));

    // A product renamed after its lines were written no longer adds to its place.
    withTable(Table::Lurm, [] {
        Record product(Table::Lurm);
        product.setText(LUR::LURM, qs("Бублик"));
        ASSERT_EQ(Store::instance().get(product, LUR::LUR_KEY), 0);
        product.setText(LUR::LURM, qs("Бублик маковый"));
        ASSERT_EQ(Store::instance().put(product), 0);
    });
    click(list, lastControl(list));
    waitForClosed(layout::processingList);
    Parameters renamed;
    renamed.data = day.toJulianDay();
    QCoro::waitFor(loadProductPlaces(renamed));
    printed.reset();
    running.emplace(runList(processingList(renamed, {{layout::processingDeliveryNote, record}})));
    list = waitForWindow(layout::processingList);
    ASSERT_NE(list, nullptr);
    click(list, layout::processingDeliveryNote);
    ASSERT_TRUE(eventually([&] { return printed.has_value(); }));
    EXPECT_EQ(printed->kol[3].toString(), QStringLiteral("0"));
    EXPECT_EQ(printed->kol[6].toString(), QStringLiteral("2"));
    click(list, lastControl(list));
    waitForClosed(layout::processingList);
}

// A place without a product takes no quantity; Enter in the last place that has one
// confirms the order.
// The headings Х1, Х2, ... are too short to say which product they count: the tooltip
// of each names the product at its place.
TEST_F(OrdersTest, EachQuantityHeadingNamesItsProductInItsTooltip) {
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    auto* view = list->control<QTableView>(1);
    ASSERT_NE(view, nullptr);
    const QStringList firstSix{qs("Батон нарезной"), qs("Хлеб Дарницкий"), qs("Бублик"),
                               qs("Плюшка"),         qs("Сушки"),          qs("Рогалик")};
    QHeaderView* header = view->horizontalHeader();
    int quantities = 0;
    for (int c = 0; c < header->count(); ++c) {
        const QString heading = view->model()->headerData(c, Qt::Horizontal).toString();
        SCOPED_TRACE(heading.toStdString());
        // What the header shows when the pointer rests on the heading.
        const QPoint at(header->sectionViewportPosition(c) + 2, header->height() / 2);
        QHelpEvent rest(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &rest);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        if (!heading.startsWith(qs("Х"))) {
            EXPECT_EQ(tip, QString());
            continue;
        }
        ++quantities;
        const int place = heading.mid(1).toInt();
        EXPECT_EQ(tip, place <= 6 ? firstSix[place - 1] : QStringLiteral("Изделие %1").arg(place));
    }
    EXPECT_GE(quantities, 21);
}

TEST_F(OrdersTest, PlacesWithoutAProductTakeNoQuantity) {
    withTable(Table::Lurm, [] {
        Record product(Table::Lurm);
        product.setText(LUR::LURM, QStringLiteral("Изделие 30"));
        ASSERT_EQ(Store::instance().get(product, LUR::LUR_KEY), 0);
        ASSERT_EQ(Store::instance().remove(product), 0);
    });
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    LayoutWindow* form = newOrder(list, qs("Заря"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->control(layout::orderFormQuantityControl(30))->isEnabled());
    typeInto(form, layout::orderFormQuantityControl(29), QStringLiteral("4"));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(waitForClosed(layout::orderForm));
    EXPECT_EQ(lines(), QStringList{line("Заря", "Север", "Изделие 29", 4)});
}

// Two stations on one server: the other station deletes an order while this one lists
// the day's orders. The list reads its page again by itself; and the form this station
// has open on an order the other deletes reports, on OK, that the order is gone, rather
// than writing it anew.
TEST_F(OrdersTest, AnOrderAnotherStationDeletesLeavesTheListAndItsOpenFormReportsIt) {
    if (!childRole().isEmpty()) { // the other station
        FakePresenter presenter;
        enterChild(presenter);
        TableUse tables({Table::Nezaj, Table::Prais});
        QCoro::waitFor(tables.open());
        Record order(Table::Nezaj);
        bool found = false;
        ASSERT_EQ(orders::findOrder(childRole(), day.toJulianDay(), order, found), 0);
        ASSERT_TRUE(found);
        ASSERT_EQ(QCoro::waitFor(deleteRecord(order)), Integrity::Done);
        say("DELETED");
        return;
    }
    if (!onServer())
        GTEST_SKIP() << "the SQLite files announce no change of another station";
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr);
    for (const char* shop : {"Весна", "Заря"})
        confirm([&] {
            LayoutWindow* form = newOrder(list, qs(shop));
            typeQuantities(form, {{1, 3}});
            return form;
        }());
    ASSERT_EQ(listRows(list).size(), 2);

    const ChildResult zarya = runChild({qs("Заря"), dir.path()});
    ASSERT_TRUE(zarya.output.contains(QStringLiteral("DELETED"))) << qPrintable(zarya.output);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return listRows(list, 1) == QStringList{qs("Весна")}; }, 1000))
        << qPrintable(listRows(list, 1).join(u','));

    auto* view = list->control<QTableView>(1);
    view->setCurrentIndex(view->model()->index(0, 1));
    settle();
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    LayoutWindow* form = waitForWindow(layout::orderForm);
    ASSERT_NE(form, nullptr);
    const ChildResult vesna = runChild({qs("Весна"), dir.path()});
    ASSERT_TRUE(vesna.output.contains(QStringLiteral("DELETED"))) << qPrintable(vesna.output);
    clearShownBoxes();
    scriptAnswer(Button::Ok); // the record could not be written
    scriptAnswer(Button::No); // and is not to be tried again
    typeQuantities(form, {{2, 7}});
    confirm(form);
    ASSERT_FALSE(shownBoxes().empty());
    EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Update Operation Error"));
    EXPECT_TRUE(shownBoxes()[0].text.contains(QStringLiteral("(35)")))
        << qPrintable(shownBoxes()[0].text);
    EXPECT_TRUE(records(Table::Nezaj).empty());
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return listRows(list).isEmpty(); }, 1000));
}

// Orders written before the rule of one per shop and day: Весна's day ordered twice (10
// and 4 of "Хлеб Дарницкий"), each with its line. The list opens with a word on them,
// the surplus is deleted from the list, and the other order keeps its line.
TEST_F(OrdersTest, TwoOrdersOfAShopsDayFromBeforeTheRuleOpenTheListAndAreMendedInIt) {
    withTable(Table::Nezaj, [] {});
    const QString insert =
        QStringLiteral("INSERT INTO nezaj (magazin, magazin_fold, region, data, shtuk_2) VALUES "
                       "('Весна', '%1', 'Центр', %2, %3)");
    runOnTable(dir, Table::Nezaj,
               QStringLiteral("DROP INDEX nez_one_per_shop_day; ") +
                   insert.arg(foldKey(qs("Весна"))).arg(day.toJulianDay()).arg(10) +
                   QStringLiteral("; ") +
                   insert.arg(foldKey(qs("Весна"))).arg(day.toJulianDay()).arg(4));
    for (int quantity : {10, 4})
        seed(Table::Prais, [&](Record& r) {
            r.setText(PRA::MAGAZIN, qs("Весна"));
            r.setText(PRA::REGION, qs("Центр"));
            r.setNumber(PRA::DATA, day.toJulianDay());
            r.setText(PRA::LURM, qs("Хлеб Дарницкий"));
            r.setDecimal(PRA::SHTUK, Decimal(quantity));
        });
    const std::size_t before = shownBoxes().size();
    scriptAnswer(Button::Ok);
    LayoutWindow* list = openOrders(QStringLiteral("4759"));
    ASSERT_NE(list, nullptr) << "the application goes on";
    ASSERT_GT(shownBoxes().size(), before);
    const auto told = std::ranges::find_if(
        shownBoxes(), [](const ShownBox& b) { return b.caption == qs("Повторные заявки"); });
    ASSERT_NE(told, shownBoxes().end());
    EXPECT_TRUE(told->text.contains(qs("Весна, 18.12.26 (заявок: 2).")))
        << told->text.toStdString();
    auto* view = list->control<QTableView>(1);
    EXPECT_TRUE(eventually([&] { return view->model()->rowCount() == 2; }));

    // Another shop's order saves; the surplus of Весна (the second row) is deleted.
    confirm([&] {
        LayoutWindow* form = newOrder(list, qs("Заря"));
        typeQuantities(form, {{1, 1}});
        return form;
    }());
    ASSERT_EQ(records(Table::Nezaj).size(), 3u);
    std::int64_t surplus = 0;
    for (const Record& o : records(Table::Nezaj))
        if (o.decimal(NEZ::SHTUK, 2) == Decimal(4))
            surplus = o.rowId();
    // Rows in key order: Весна's two orders as they were added, then Заря's.
    view->setCurrentIndex(view->model()->index(1, 1));
    settle();
    click(list, deleteButton);
    EXPECT_TRUE(eventually([&] { return records(Table::Nezaj).size() == 2; }));
    const std::vector<Record> left = records(Table::Nezaj);
    EXPECT_TRUE(std::ranges::none_of(left, [&](const Record& o) { return o.rowId() == surplus; }))
        << "the second row was the later order";
    EXPECT_EQ(lines(), (QStringList{line("Весна", "Центр", "Хлеб Дарницкий", 10),
                                    line("Заря", "Север", "Батон нарезной", 1)}));
}
