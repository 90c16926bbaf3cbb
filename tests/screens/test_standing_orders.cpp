// Standing orders in the windows, over real table files: the day made from them in the
// orders list and then changed in the order form, the sheet of a weekday typed from the
// keyboard, "Сделать постоянной" in the order form, and the orders made marked in the
// list and the day sheet until they are changed.

#include "app/app.h"
#include "data/bakery_settings.h"
#include "data/globals.h"
#include "data/places.h"
#include "demo_bakery.h"
#include "layouts/catalogue.h"
#include "layouts/daily_orders_list.h"
#include "layouts/frame.h"
#include "layouts/order_form.h"
#include "orders/standing_orders.h"
#include "screen_fixtures.h"
#include "screens/daily_orders.h"
#include "screens/day_sheet.h"
#include "screens/day_sheet_model.h"
#include "screens/standing_sheet.h"
#include "screens/window_documents.h"
#include "shell/screen_registry.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr int passwordEntry = 2, dateEntry = 4, enterButton = 7; // layout::datePasswordDialog
const int okButton = layout::orderFormQuantityControl(30) + 1;

// A Monday after today: the days made ahead start today at the earliest.
const QDate monday = [] {
    const QDate week = QDate::currentDate().addDays(7);
    return week.addDays(1 - week.dayOfWeek());
}();
const QString made = qs("Заявка сделана по постоянной заявке");

// A day as the application's messages write it.
QString appDay(const QDate& d) {
    return lurm::dayText(d.toJulianDay());
}

QString shopName(int i) {
    return QStringLiteral("Магазин %1").arg(i, 2, 10, QLatin1Char('0'));
}

template <typename W> W* openChildOf() {
    if (QMdiArea* area = mdiArea())
        for (QMdiSubWindow* sub : area->subWindowList())
            if (auto* w = qobject_cast<W*>(sub->widget()); w && !isClosed(w))
                return w;
    return nullptr;
}

struct StandingTest : ::testing::Test {
    WorkDir dir;
    Frame frame;

    // 40 shops; each has a standing order for Monday of i+1 Батон and 2 Сушки.
    StandingTest() {
        resetLastChoices();
        registerMenuScreens();
        seedProducts({"Батон нарезной", "Хлеб Дарницкий", "Бублик", "Сушки"});
        seed(Table::Region, [&](Record& r) { r.setText(REG::REGION, qs("Центр")); });
        for (int i = 0; i < 40; ++i) {
            seedShop(qPrintable(shopName(i)), "Центр", i % 2);
            seed(Table::Postzaj, [&](Record& r) {
                r.setText(POS::MAGAZIN, shopName(i));
                r.setNumber(POS::DEN, 1);
                r.setText(POS::LURM, qs("Батон нарезной"), 1);
                r.setNumber(POS::SHTUK, i + 1, 1);
                r.setText(POS::LURM, qs("Сушки"), 2);
                r.setNumber(POS::SHTUK, 2, 2);
            });
        }
    }

    // Starts a menu item and answers its date and password dialog.
    void startThroughDialog(int item, const QDate& date) {
        EXPECT_TRUE(startMenuScreen(item));
        LayoutWindow* dialog = waitForWindow(layout::datePasswordDialog);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, passwordEntry, QStringLiteral("4759"));
        typeInto(dialog, dateEntry, dayText(date));
        click(dialog, enterButton);
        waitForClosed(layout::datePasswordDialog);
    }

    LayoutWindow* openOrders(const QDate& date = monday) {
        startThroughDialog(layout::FrameMenu::DailyOrders, date);
        return waitForWindow(layout::dailyOrdersList);
    }

    std::vector<Record> ordersOn(const QDate& date) {
        std::vector<Record> out;
        for (const Record& r : records(Table::Nezaj, NEZ::MAG_KEY))
            if (r.number(NEZ::DATA) == date.toJulianDay())
                out.push_back(r);
        return out;
    }

    Record orderOf(const QString& shop, const QDate& date) {
        for (Record& r : ordersOn(date))
            if (r.text(NEZ::MAGAZIN) == shop)
                return r;
        ADD_FAILURE() << "no order of " << qPrintable(shop);
        return Record(Table::Nezaj);
    }

    int linesOn(const QDate& date) {
        int n = 0;
        for (const Record& r : records(Table::Prais, PRA::MAG_KEY))
            n += r.number(PRA::DATA) == date.toJulianDay();
        return n;
    }

    // The marks of the rows the list shows, by shop.
    static QStringList markedRows(LayoutWindow* list) {
        QStringList out;
        auto* view = list->control<QTableView>(1);
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 1).data(Qt::ToolTipRole).toString() == made)
                out << view->model()->index(r, 1).data().toString().trimmed();
        return out;
    }
};

} // namespace

// 40 shops with a standing order for Monday: one has ordered, one is paused, one takes
// no deliveries on Mondays. "Заявки по постоянным" asks, "Да" makes the other 37 orders,
// marked in the list; one of them changed in the order form loses its mark.
TEST_F(StandingTest, TheDayOfFortyShopsIsMadeFromTheListAndOneOrderIsChangedInTheForm) {
    seed(Table::Nezaj, [&](Record& o) {
        o.setNumber(NEZ::DATA, monday.toJulianDay());
        o.setText(NEZ::MAGAZIN, shopName(5));
        o.setDecimal(NEZ::SHTUK, Decimal(9), 3);
    });
    seed(Table::Nevyvoz, [&](Record& r) {
        r.setText(NEV::MAGAZIN, shopName(6));
        r.setNumber(NEV::NACH, monday.addDays(-2).toJulianDay());
        r.setNumber(NEV::KON, monday.addDays(3).toJulianDay());
    });
    seed(Table::Nevyvoz, [&](Record& r) {
        r.setText(NEV::MAGAZIN, shopName(7));
        r.setNumber(NEV::DEN, 1);
    });
    LayoutWindow* list = openOrders();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listRows(list, 1), QStringList{shopName(5)});

    scriptAnswer(Button::Yes);
    click(list, layout::ordersListStanding);
    ASSERT_TRUE(eventually([&] { return ordersOn(monday).size() == 38; }));
    settle();
    ASSERT_EQ(shownBoxes().size(), 1u);
    const ShownBox& asked = shownBoxes().front();
    EXPECT_EQ(asked.caption, qs("Заявки по постоянным"));
    EXPECT_EQ(asked.buttons, Button::Yes + Button::No);
    EXPECT_TRUE(asked.text.startsWith(
        qs("Сделать заявки на %1 (понедельник) по постоянным заявкам?").arg(appDay(monday))))
        << qPrintable(asked.text);
    for (const QString& fact : {qs("Будет сделано заявок: 37."), qs("они не затрагиваются: 1."),
                                qs("Доставка приостановлена у магазинов: 1 (Магазин 06)."),
                                qs("Нет доставки в этот день недели у магазинов: 1 (Магазин 07).")})
        EXPECT_TRUE(asked.text.contains(fact)) << qPrintable(fact) << "\n"
                                               << qPrintable(asked.text);
    EXPECT_EQ(linesOn(monday), 37 * 2); // Магазин 05's own order was seeded without lines
    // Сушки stand at place 4 now: the standing order follows the product's name.
    const Record twelve = orderOf(shopName(12), monday);
    EXPECT_EQ(twelve.decimal(NEZ::SHTUK, 1), Decimal(13));
    EXPECT_EQ(twelve.decimal(NEZ::SHTUK, 4), Decimal(2));
    EXPECT_EQ(twelve.number(NEZ::UPAKOVKA), 0);

    // The list shows the new orders, the made ones marked.
    // The list stays at Магазин 05, which had ordered; the orders after it are new.
    ASSERT_TRUE(eventually([&] { return listRows(list, 1).contains(shopName(8)); }));
    QStringList shownShops = listRows(list, 1);
    ASSERT_EQ(shownShops.first(), shopName(5));
    shownShops.removeFirst();
    EXPECT_EQ(markedRows(list), shownShops);

    // The clerk changes what differs in Магазин 08's: 4 Бублик more.
    auto* view = list->control<QTableView>(1);
    view->setCurrentIndex(view->model()->index(1, 1));
    settle();
    // A double-click is a click followed by the double-click event of the second one.
    const QPoint at = view->visualRect(view->model()->index(1, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    LayoutWindow* form = waitForWindow(layout::orderForm);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown(form, layout::orderFormQuantityControl(1)).trimmed(), qs("9"));
    typeInto(form, layout::orderFormQuantityControl(3), QStringLiteral("4"));
    click(form, okButton);
    ASSERT_TRUE(waitForClosed(layout::orderForm));
    ASSERT_TRUE(eventually([&] { return !markedRows(list).contains(shopName(8)); }));
    EXPECT_TRUE(markedRows(list).contains(shopName(9)));
    Record changed = orderOf(shopName(8), monday);
    EXPECT_EQ(changed.decimal(NEZ::SHTUK, 1), Decimal(9));
    EXPECT_EQ(changed.decimal(NEZ::SHTUK, 3), Decimal(4));
    EXPECT_EQ(changed.decimal(NEZ::SHTUK, 4), Decimal(2));
    EXPECT_EQ(ordersOn(monday).size(), 38u);
    EXPECT_EQ(linesOn(monday), 37 * 2 + 1);

    // The day sheet shows the same marks.
    outerWindow(list)->close();
    settle();
    startThroughDialog(layout::FrameMenu::DaySheet, monday);
    ASSERT_TRUE(eventually([] { return openChildOf<DaySheet>() != nullptr; }));
    DaySheet* sheet = openChildOf<DaySheet>();
    const DaySheetModel* model = sheet->model();
    const auto tipOf = [&](int shop) {
        return model->headerData(model->rowOf(shopName(shop)), Qt::Vertical, Qt::ToolTipRole)
            .toString();
    };
    EXPECT_EQ(tipOf(9), shopName(9) + qs(": ") + made);
    EXPECT_EQ(tipOf(8), shopName(8));
    EXPECT_EQ(tipOf(5), shopName(5));
    EXPECT_EQ(model->index(model->rowOf(shopName(9)), 0).data(Qt::ToolTipRole).toString(), made);

    // On a holiday of the bakery nothing is made, and the clerk is told why.
    outerWindow(sheet)->close();
    settle();
    seed(Table::Nevyvoz, [&](Record& r) {
        r.setNumber(NEV::NACH, monday.addDays(7).toJulianDay());
        r.setText(NEV::PRICH, qs("Праздник"));
    });
    list = openOrders(monday.addDays(7));
    ASSERT_NE(list, nullptr);
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    click(list, layout::ordersListStanding);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes().front().text,
              qs("%1 — день без доставки (Праздник): заявки по постоянным не делаются.")
                  .arg(appDay(monday.addDays(7))));
    settle();
    EXPECT_TRUE(ordersOn(monday.addDays(7)).empty());
}

// The sheet of a weekday: typed as the day sheet is typed, saved as the row is left, the
// other weekdays on their tabs; the day made afterwards has what was typed.
TEST_F(StandingTest, AStandingOrderChangedInTheSheetIsWhatTheDayIsMadeOf) {
    startThroughDialog(layout::FrameMenu::StandingOrders, monday.addDays(7));
    ASSERT_TRUE(eventually([] { return openChildOf<StandingSheet>() != nullptr; }));
    StandingSheet* sheet = openChildOf<StandingSheet>();
    new QAbstractItemModelTester(sheet->model(),
                                 QAbstractItemModelTester::FailureReportingMode::Fatal, sheet);
    EXPECT_EQ(sheet->windowTitle(), qs("Постоянные заявки"));
    EXPECT_EQ(sheet->weekdays()->currentIndex(), 0); // the date was a Monday
    EXPECT_EQ(sheet->model()->rowCount(), 40);
    // The days made ahead: none until the clerk sets them.
    EXPECT_EQ(sheet->daysAhead()->text(), qs("нет"));
    sheet->daysAhead()->setFocus();
    QTest::keyClick(sheet->daysAhead(), Qt::Key_Up);
    QTest::keyClick(sheet->daysAhead(), Qt::Key_Up);
    EXPECT_EQ(standingDaysAhead(), 2);
    QTest::keyClick(sheet->daysAhead(), Qt::Key_Down);
    QTest::keyClick(sheet->daysAhead(), Qt::Key_Down);
    EXPECT_EQ(standingDaysAhead(), 0);
    EXPECT_EQ(sheet->model()->index(3, 0).data().toString(), qs("4"));
    EXPECT_EQ(sheet->totals()->model()->index(0, 0).data().toString(), QString::number(820));

    // Магазин 03: 7 Бублик more and 5 Сушки instead of 2; then down to the next shop.
    QTableView* view = sheet->sheet();
    view->setCurrentIndex(sheet->model()->index(3, 2));
    settle(2);
    QTest::keyClicks(view, QStringLiteral("7"));
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClicks(view, QStringLiteral("5"));
    QTest::keyClick(view, Qt::Key_Down);
    settle();
    ASSERT_TRUE(eventually([&] { return !sheet->isSaving() && !sheet->model()->isChanged(3); }));
    EXPECT_EQ(sheet->totals()->model()->index(0, 4).data().toString(),
              QString::number(820 + 80 + 10));

    // Tuesday: none yet; Магазин 00 gets one.
    QTest::mouseClick(sheet->weekdays(), Qt::LeftButton, {},
                      sheet->weekdays()->tabRect(1).center());
    ASSERT_TRUE(eventually([&] { return sheet->weekday() == 2; }));
    settle();
    EXPECT_EQ(sheet->model()->index(0, 0).data().toString(), QString());
    view->setCurrentIndex(sheet->model()->index(0, 0));
    QTest::keyClicks(view, QStringLiteral("12"));
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_TRUE(eventually([&] { return !sheet->isSaving() && !sheet->model()->isChanged(0); }));
    outerWindow(sheet)->close();
    settle();

    std::vector<Record> tuesday;
    withTable(Table::Postzaj, [&] { ASSERT_EQ(orders::standingOrdersOf(2, tuesday), 0); });
    ASSERT_EQ(tuesday.size(), 1u);
    EXPECT_EQ(tuesday[0].text(POS::MAGAZIN), shopName(0));
    EXPECT_EQ(tuesday[0].text(POS::LURM, 1), qs("Батон нарезной"));
    EXPECT_EQ(tuesday[0].decimal(POS::SHTUK, 1), Decimal(12));

    // The orders list of a Monday makes Магазин 03's order as the sheet left it.
    LayoutWindow* list = openOrders();
    ASSERT_NE(list, nullptr);
    scriptAnswer(Button::Yes);
    click(list, layout::ordersListStanding);
    ASSERT_TRUE(eventually([&] { return ordersOn(monday).size() == 40; }));
    Record third = orderOf(shopName(3), monday);
    EXPECT_EQ(third.decimal(NEZ::SHTUK, 1), Decimal(4));
    EXPECT_EQ(third.decimal(NEZ::SHTUK, 3), Decimal(7));
    EXPECT_EQ(third.decimal(NEZ::SHTUK, 4), Decimal(5));
}

// "Сделать постоянной на <день недели>" in the order form keeps the form's quantities as
// the shop's standing order for the weekday of the order's day, after asking before it
// replaces one.
TEST_F(StandingTest, TheOrderFormMakesItsQuantitiesTheShopsStandingOrder) {
    const QDate wednesday = monday.addDays(2);
    LayoutWindow* list = openOrders(wednesday);
    ASSERT_NE(list, nullptr);
    click(list, 3); // "Добавить"
    LayoutWindow* pick = waitForWindow(layout::shopPickList);
    ASSERT_NE(pick, nullptr);
    QTest::keyClick(pick->control(1), Qt::Key_Return); // the first shop, Магазин 00
    waitForClosed(layout::shopPickList);
    LayoutWindow* form = waitForWindow(layout::orderForm);
    ASSERT_NE(form, nullptr);
    auto* button = form->control<QPushButton>(layout::orderFormMakeStanding);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), qs("Сделать постоянной на среду"));
    typeInto(form, layout::orderFormQuantityControl(2), QStringLiteral("6"));
    scriptAnswer(Button::Ok);
    click(form, layout::orderFormMakeStanding);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes().front().text,
              qs("Постоянная заявка магазина Магазин 00 на среду сохранена."));
    settle();
    Record standing(Table::Postzaj);
    bool found = false;
    withTable(Table::Postzaj,
              [&] { ASSERT_EQ(orders::findStanding(shopName(0), 3, standing, found), 0); });
    ASSERT_TRUE(found);
    EXPECT_EQ(standing.text(POS::LURM, 2), qs("Хлеб Дарницкий"));
    EXPECT_EQ(standing.decimal(POS::SHTUK, 2), Decimal(6));

    // A second time: asked before it is replaced; "Нет" leaves it.
    clearShownBoxes();
    typeInto(form, layout::orderFormQuantityControl(2), QStringLiteral("8"));
    scriptAnswer(Button::No);
    click(form, layout::orderFormMakeStanding);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    EXPECT_TRUE(shownBoxes().front().text.contains(qs("уже есть постоянная заявка на среду")));
    settle();
    withTable(Table::Postzaj,
              [&] { ASSERT_EQ(orders::findStanding(shopName(0), 3, standing, found), 0); });
    EXPECT_EQ(standing.decimal(POS::SHTUK, 2), Decimal(6));
    click(form, okButton);
    ASSERT_TRUE(waitForClosed(layout::orderForm));
    EXPECT_EQ(ordersOn(wednesday).size(), 1u);
}

// Made ahead: with the setting at 3, opening the orders of a Sunday makes Monday's and
// Tuesday's orders (Sunday's shops have none); opening again makes nothing twice, not
// even the order the clerk deleted.
TEST_F(StandingTest, OpeningTheListMakesTheDaysAheadOnce) {
    withTable(Table::Nastroj, [] { ASSERT_EQ(setStandingDaysAhead(3), 0); });
    const QDate sunday = monday.addDays(-1);
    ASSERT_GE(sunday, QDate::currentDate());
    scriptAnswer(Button::Ok);
    LayoutWindow* list = openOrders(sunday);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_EQ(shownBoxes().front().text,
              qs("По постоянным заявкам сделано заявок: 40 (на %1 — %2).")
                  .arg(appDay(sunday), appDay(monday.addDays(1))));
    EXPECT_EQ(ordersOn(monday).size(), 40u);
    outerWindow(list)->close();
    settle();

    Record first = orderOf(shopName(0), monday);
    withTable(Table::Nezaj, [&] { ASSERT_EQ(Store::instance().remove(first), 0); });
    clearShownBoxes();
    list = openOrders(sunday);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(shownBoxes().empty());
    EXPECT_EQ(ordersOn(monday).size(), 39u);
}

// The demo bakery with each shop's orders of its last week kept as its standing orders:
// the weekday sheet shows them with every header readable and a tab for every weekday.
// With LURM_SCREENSHOT set, the sheet is saved as a picture there
// (docs/standing_orders.png).
TEST(StandingLooks, TheWeekdaySheetOfTheDemoBakery) {
    WorkDir dir;
    Frame frame;
    const QDate lastDay = QDate::currentDate();
    ASSERT_EQ(generate::writeDemoBakery(dir.path(), lastDay), 0);
    Parameters window;
    window.data = lastDay.toJulianDay();
    QCoro::waitFor(loadProductPlaces(window));
    for (const Record& order : records(Table::Nezaj, NEZ::MAG_KEY)) {
        if (order.number(NEZ::DATA) <= window.data - 7)
            continue;
        std::array<int, placeCount + 1> quantity{};
        for (int i = 1; i <= placeCount; ++i)
            quantity[i] = int(order.number(NEZ::SHTUK, i));
        seed(Table::Postzaj, [&](Record& r) {
            r.setText(POS::MAGAZIN, order.text(NEZ::MAGAZIN));
            r.setNumber(POS::DEN, orders::weekdayOf(order.number(NEZ::DATA)));
            orders::setStandingQuantities(r, quantity, window);
        });
    }
    startScreen([window] { return runStandingSheet(window, orders::weekdayOf(window.data)); });
    ASSERT_TRUE(eventually([] { return openChildOf<StandingSheet>() != nullptr; }));
    StandingSheet* sheet = openChildOf<StandingSheet>();
    if (QWidget* outer = outerWindow(sheet))
        outer->resize(1400, 720);
    settle();
    ASSERT_EQ(sheet->weekdays()->count(), 7);
    EXPECT_EQ(sheet->weekdays()->tabText(6), qs("Воскресенье"));
    QHeaderView* header = sheet->sheet()->horizontalHeader();
    for (int c = 0; c <= sheet->model()->totalColumn(); ++c) {
        const QString name = sheet->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_LE(header->fontMetrics().horizontalAdvance(name) + 12, header->height())
            << qPrintable(name);
    }
    EXPECT_GT(sheet->model()->columnTotal(sheet->model()->totalColumn()), 0);
    if (const QString path = qEnvironmentVariable("LURM_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(outerWindow(sheet)->grab().save(path));
    }
    outerWindow(sheet)->close();
    ASSERT_TRUE(eventually([] { return openChildOf<StandingSheet>() == nullptr; }));
}

// "Дни без доставки": a shop's pause typed into the form; a shop that is not in the shops
// table, a last day before the first and a weekday past Sunday are refused, and the
// making of the day keeps to what was saved.
TEST_F(StandingTest, APauseIsEnteredInTheDaysWithoutDeliveryAndKeptToByTheDay) {
    constexpr int insert = 3, shopEntry = 4, fromEntry = 6, toEntry = 8, weekdayEntry = 10,
                  reasonEntry = 12, ok = 13;
    EXPECT_TRUE(startMenuScreen(layout::FrameMenu::NoDelivery));
    LayoutWindow* list = waitForWindow(layout::noDeliveryList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(outerWindow(list)->windowTitle(), qs("Дни без доставки"));
    click(list, insert);
    LayoutWindow* form = waitForWindow(layout::noDeliveryForm);
    ASSERT_NE(form, nullptr);
    const struct {
        const char* shop;
        QDate from, to;
        const char* weekday;
        const char* refusal;
    } refused[] = {
        {"Магазин 99", monday, monday, "", "Магазина «Магазин 99» нет в списке магазинов."},
        {"Магазин 03", monday, monday.addDays(-1), "", "Последний день раньше первого."},
        {"Магазин 03", {}, {}, "8", "День недели — от 1 (понедельник) до 7 (воскресенье)."},
        {"Магазин 03", {}, {}, "", "Укажите первый день или день недели."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.refusal);
        clearShownBoxes();
        typeInto(form, shopEntry, qs(c.shop));
        typeInto(form, fromEntry, c.from.isValid() ? dayText(c.from) : QString());
        typeInto(form, toEntry, c.to.isValid() ? dayText(c.to) : QString());
        typeInto(form, weekdayEntry, qs(c.weekday));
        scriptAnswer(Button::Ok);
        click(form, ok);
        ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
        EXPECT_EQ(shownBoxes().front().text, qs(c.refusal));
        settle();
        EXPECT_NE(openWindow(layout::noDeliveryForm), nullptr);
    }
    EXPECT_TRUE(records(Table::Nevyvoz).empty());

    typeInto(form, shopEntry, shopName(3));
    typeInto(form, fromEntry, dayText(monday));
    typeInto(form, toEntry, dayText(monday.addDays(4)));
    typeInto(form, weekdayEntry, QString());
    typeInto(form, reasonEntry, qs("Ремонт"));
    click(form, ok);
    ASSERT_TRUE(waitForClosed(layout::noDeliveryForm));
    ASSERT_TRUE(eventually([&] { return listRows(list, 0) == QStringList{shopName(3)}; }));
    EXPECT_EQ(listRows(list, 4), QStringList{qs("Ремонт")});

    orders::StandingDay day;
    withTable(Table::Nevyvoz, [&] {
        TableUse others({Table::Nezaj, Table::Prais, Table::Magazin, Table::Postzaj,
                         Table::Postsdel, Table::Lurm});
        QCoro::waitFor(others.open());
        Parameters places;
        QCoro::waitFor(loadProductPlaces(places));
        ASSERT_EQ(orders::planStandingDay(monday.toJulianDay(), places, day), 0);
    });
    EXPECT_EQ(day.paused, QStringList{shopName(3)});
    EXPECT_EQ(day.orders.size(), 39u);
}
