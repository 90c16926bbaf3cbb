// The orders of a region, the orders of a shop for a period and the totals of a period,
// over real table files: opened through their dialogs and pick lists as the menu opens
// them, driven by keys and clicks, and the copy of their parameters that each hands to
// its document.

#include "data/globals.h"
#include "data/places.h"
#include "engine/list_engine.h"
#include "layouts/period_orders_list.h"
#include "layouts/period_totals_window.h"
#include "layouts/processing_list.h"
#include "layouts/region_orders_list.h"
#include "preview/print_preview.h"
#include "reports/period_invoice.h"
#include "screen_fixtures.h"
#include "screens/daily_orders.h"
#include "screens/period_orders.h"
#include "screens/period_totals.h"
#include "screens/processing.h"
#include "screens/region_orders.h"

#include <QAccessible>
#include <QDate>
#include <QStyle>

using namespace lurm;
using namespace lurm::test;

namespace {

// Control numbers inside the dialog named at the end of each line. The tests type and click by
// number, so a renumbered dialog has to be matched here.
constexpr int oneDateEntry = 2, oneDateEnter = 5;              // layout::dateDialog
constexpr int periodStart = 2, periodEnd = 4, periodEnter = 7; // layout::periodDialog

// A fixed day keeps the tests independent of the clock. Other dates are offsets from it, so an
// expected period such as day - 6 to day runs from 12 to 18 December.
const QDate day(2026, 12, 18);

// Members are built in this order and destroyed in reverse, so the directory outlives the frame
// whose windows work on tables in it. `printed` stays empty until a document is started, which is
// what the tests wait for.
struct PeriodScreensTest : ::testing::Test {
    WorkDir dir;
    Frame frame;
    std::optional<Parameters> printed;

    PeriodScreensTest() {
        // lastChoices() is shared by the screens and is changed by several tests, so it is reset
        // before each one; otherwise a region or period left by one test could decide what the
        // next one lists.
        resetLastChoices();
        // Thirty products, where number i is named "Изделие i". Quantities and prices are later
        // checked by that same number, so place 3 means "Изделие 3" in all the tests.
        for (int i = 1; i <= 30; ++i)
            seed(Table::Lurm, [&](Record& r) {
                r.setNumber(LUR::N, i);
                r.setText(LUR::LURM, QStringLiteral("Изделие %1").arg(i));
                r.setText(LUR::STYC, QStringLiteral("шт"));
                // The price differs from product to product, so a price taken from the wrong place
                // shows up: product 3 gets 103 units with two decimals, which the invoice test
                // expects as 1.03.
                r.setDecimal(LUR::CENA1, Decimal::fromUnits(100 + i, 2));
                r.setDecimal(LUR::VES, Decimal::fromUnits(50, 2));
            });
        // Regions, like the shops below, begin with different letters, so one typed letter is
        // enough to find a record in a pick list.
        for (const char* region : {"Центр", "Север"})
            seed(Table::Region, [&](Record& r) { r.setText(REG::REGION, qs(region)); });
        seedShop("Весна", "Центр");
        seedShop("Заря", "Север");
        seedShop("Луч", "Север"); // moved from Центр after its earlier orders
    }

    // Writes one order line. The region goes in as given and is not looked up from the shop, so a
    // line may carry a region other than the shop's present one. `place` has to be 1 to 30 to name
    // a seeded product.
    void seedLine(const char* shop, const char* region, int place, int quantity,
                  const QDate& date = day) {
        seed(Table::Prais, [&](Record& r) {
            // Dates are stored as Julian day numbers, the same form as Parameters::data, dn and
            // dk, so a period is a plain range of integers.
            r.setNumber(PRA::DATA, date.toJulianDay());
            r.setText(PRA::MAGAZIN, qs(shop));
            r.setText(PRA::REGION, qs(region));
            r.setText(PRA::LURM, QStringLiteral("Изделие %1").arg(place));
            r.setDecimal(PRA::SHTUK, Decimal(quantity));
        });
    }

    // A document that keeps the copy of the parameters it was started with.
    std::function<QCoro::Task<void>(Parameters)> recorder() {
        // The parameters arrive by value, so what is stored is a snapshot that later changes to
        // the window's parameters don't reach. A test that prints twice must reset `printed` in
        // between, or its second wait ends at once on the old copy.
        return [this](Parameters snapshot) -> QCoro::Task<void> {
            printed = snapshot;
            co_return;
        };
    }

    // Picks the record that the typed letters lead to, or cancels the pick list.
    void pick(layout::Layout window, const QString& typed) {
        LayoutWindow* list = waitForWindow(window);
        // A failed ASSERT leaves just this helper and not the calling test; the test is marked as
        // failed but goes on to its next line.
        ASSERT_NE(list, nullptr);
        // Empty text stands for cancelling: the last control of the pick list is clicked and no
        // row is chosen.
        if (typed.isEmpty()) {
            click(list, lastControl(list));
        } else {
            typeKeys(list->control(1), typed);
            // The move to the typed letters has to be finished before Return is sent, because
            // Return picks the row that is current at that moment.
            settle();
            QTest::keyClick(list->control(1), Qt::Key_Return);
        }
        ASSERT_TRUE(waitForClosed(window));
    }

    // Fills in both days, confirms, and waits until the dialog has gone, so that the caller's next
    // wait is for the window that follows it. The days are typed as given, without checking their
    // order.
    void answerPeriod(const QDate& start, const QDate& end) {
        LayoutWindow* dialog = waitForWindow(layout::periodDialog);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, periodStart, dayText(start));
        typeInto(dialog, periodEnd, dayText(end));
        click(dialog, periodEnter);
        ASSERT_TRUE(waitForClosed(layout::periodDialog));
    }

    void close(LayoutWindow* w) {
        // The module name is copied before the click, since the window may already be destroyed by
        // the time its closing is waited for.
        const QString module = w->description().module;
        click(w, lastControl(w));
        waitForClosed(module);
    }

    // Every display of `w` as a screen reader takes it: named by the value it shows and
    // described by its prompt. Gives the displays' names by control number.
    static std::map<int, QString> readDisplays(LayoutWindow* w) {
        std::map<int, QString> read;
        for (const layout::Control& c : w->description().controls) {
            // Only Text controls are displays; entry fields, buttons and lists are passed over and
            // get no entry in the map.
            if (c.kind != layout::Kind::Text)
                continue;
            SCOPED_TRACE(c.number);
            QAccessibleInterface* display =
                QAccessible::queryAccessibleInterface(w->control(c.number));
            // ASSERT can't be used in a function that returns a value, so the missing interface is
            // reported here and the check below skips it before it would be dereferenced.
            EXPECT_NE(display, nullptr);
            if (!display)
                continue;
            EXPECT_EQ(display->text(QAccessible::Name), shown(w, c.number));
            // A display without a prompt yields null here and is then expected to have an empty
            // description.
            const layout::Control* prompt = w->description().control(c.prompt);
            EXPECT_EQ(display->text(QAccessible::Description),
                      prompt ? plainText(prompt->text) : QString());
            // The name is compared untrimmed above but stored trimmed, so callers can compare with
            // bare values such as "22" whatever padding the display adds.
            read[c.number] = display->text(QAccessible::Name).trimmed();
        }
        return read;
    }

    // Brings `w` to the front after another window had it: a reload.
    void reactivate(LayoutWindow* w) {
        // The focus is moved to a field in a window of its own and then back. Each step is waited
        // for: if the first switch had not happened, activating `w` again would change nothing and
        // no reload would follow.
        auto* other = new QLineEdit;
        QMdiSubWindow* otherWindow = openChild(other);
        frame.area.setActiveSubWindow(otherWindow);
        EXPECT_TRUE(eventually([&] { return focused() == other; }));
        frame.area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(outerWindow(w)));
        EXPECT_TRUE(eventually([&] { return focused() != other; }));
        // Lets the reload finish before the helper window is closed and the caller reads the rows.
        settle();
        otherWindow->close();
        settle();
    }
};

} // namespace

// ---- orders by region --------------------------------------------------------------

TEST_F(PeriodScreensTest, RegionOrdersShowTheLinesOfTheRegionWrittenInEachLine) {
    seedLine("Весна", "Центр", 2, 10);
    seedLine("Луч", "Центр", 2, 5); // written while the shop was in Центр
    seedLine("Заря", "Север", 2, 7);
    // Same shop and region but a day later, so the 99 would appear in the list if the day were not
    // part of the selection.
    seedLine("Весна", "Центр", 2, 99, day.addDays(1));
    startScreen(regionOrdersScreen);
    LayoutWindow* dialog = waitForWindow(layout::dateDialog);
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, oneDateEntry, dayText(day));
    click(dialog, oneDateEnter);
    pick(layout::regionPickList, qs("Ц"));
    LayoutWindow* list = waitForWindow(layout::regionOrdersList);
    ASSERT_NE(list, nullptr);
    // "Луч" now belongs to "Север", yet its line was written under "Центр". Selecting by the
    // shop's present region would lose it here and show it under "Север" below.
    EXPECT_EQ(listRows(list, 0), (QStringList{qs("Весна"), qs("Луч")}));
    EXPECT_EQ(listRows(list, 2), (QStringList{qs("10"), qs("5")}));
    EXPECT_EQ(shown(list, layout::regionOrdersHeading).trimmed(), qs("Центр"));
    EXPECT_TRUE(outerWindow(list)->windowTitle().contains(qs("Центр")));
    EXPECT_TRUE(outerWindow(list)->windowTitle().contains(dayText(day)));
    close(list);

    // The list of another region keeps its day and region, and hands them to its sheet,
    // whatever other windows choose meanwhile.
    Parameters window;
    // This half skips the dialogs and gives the list its own Parameters, so that its day and
    // region can be told apart from those in lastChoices().
    window.data = day.toJulianDay();
    window.reg = qs("Север");
    QCoro::waitFor(loadProductPlaces(window));
    // The optional owns the running task, so it has to stay in scope for as long as the window is
    // open.
    std::optional<QCoro::Task<std::optional<Record>>> running;
    running.emplace(runList(regionOrdersList(window, recorder())));
    list = waitForWindow(layout::regionOrdersList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listRows(list, 0), QStringList{qs("Заря")});
    lastChoices().reg = qs("Центр"); // another window's choice
    lastChoices().data = day.addDays(3).toJulianDay();
    // Without a reload the rows would be unchanged anyway; the reload makes the list select again
    // while lastChoices() names another region and day.
    reactivate(list);
    EXPECT_EQ(listRows(list, 0), QStringList{qs("Заря")});
    EXPECT_EQ(shown(list, layout::regionOrdersHeading).trimmed(), qs("Север"));
    click(list, layout::regionOrdersPrint);
    // The document is started from the event loop after the click, so its copy is waited for
    // instead of being read at once.
    ASSERT_TRUE(eventually([&] { return printed.has_value(); }));
    EXPECT_EQ(printed->reg, qs("Север"));
    EXPECT_EQ(printed->data, day.toJulianDay());
    EXPECT_EQ(printed->izd[2], qs("Изделие 2"));
    close(list);
}

TEST_F(PeriodScreensTest, RegionOrdersCancelledPickKeepsTheLastRegion) {
    seedLine("Заря", "Север", 2, 7);
    // A line in the other region on the same day makes a wrong choice visible: the list would show
    // "Весна" instead of "Заря".
    seedLine("Весна", "Центр", 2, 10);
    lastChoices().reg = qs("Север");
    startScreen(regionOrdersScreen);
    LayoutWindow* dialog = waitForWindow(layout::dateDialog);
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, oneDateEntry, dayText(day));
    click(dialog, oneDateEnter);
    // Cancelling the region doesn't end the screen: the list still opens, with the typed day and
    // the region that was set in lastChoices() beforehand.
    pick(layout::regionPickList, {});
    LayoutWindow* list = waitForWindow(layout::regionOrdersList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listRows(list, 0), QStringList{qs("Заря")});
    EXPECT_EQ(shown(list, layout::regionOrdersHeading).trimmed(), qs("Север"));
    close(list);
}

// ---- orders for a period -----------------------------------------------------------

TEST_F(PeriodScreensTest, PeriodOrdersTakeTheShopsLinesFromTheFirstToTheLastDay) {
    // Both ends belong to the period, so it covers seven days. The lines on its first and last day
    // must be listed, and those one day outside must not.
    const QDate first = day.addDays(-6);
    seedLine("Весна", "Центр", 3, 150, first);
    seedLine("Весна", "Центр", 3, 20, day);
    seedLine("Весна", "Центр", 5, 3, day.addDays(-2));
    seedLine("Весна", "Центр", 3, 1000, first.addDays(-1)); // a day before
    seedLine("Весна", "Центр", 3, 1000, day.addDays(1));    // a day after
    seedLine("Заря", "Север", 3, 1000, day);                // another shop
    startScreen(periodOrdersScreen);
    pick(layout::shopPickList, qs("В"));
    answerPeriod(first, day);
    LayoutWindow* list = waitForWindow(layout::periodOrdersList);
    ASSERT_NE(list, nullptr);
    // Rows follow the date and not the order of writing: 150 on the first day, 3 two days before
    // the end, 20 on the last day, although the 20 was seeded before the 3.
    EXPECT_EQ(listRows(list, 2), (QStringList{qs("150"), qs("3"), qs("20")}));
    EXPECT_EQ(shown(list, layout::periodOrdersCount).trimmed(), qs("3"));
    const QString title = outerWindow(list)->windowTitle();
    EXPECT_TRUE(title.contains(qs("Весна")) && title.contains(dayText(first)) &&
                title.contains(dayText(day)))
        << title.toStdString();
    close(list);
}

// The invoice gets the window's shop, period, prices and totals, whatever another window
// chose since; a one-day period lists what the processing of that day lists for the
// shop; a period that ends before it starts lists nothing and totals nothing.
TEST_F(PeriodScreensTest, PeriodOrdersHandTheirOwnPeriodAndTotalsToTheInvoice) {
    seedLine("Весна", "Центр", 3, 150, day);
    seedLine("Весна", "Центр", 5, 3, day);
    seedLine("Заря", "Север", 3, 7, day);
    seedLine("Весна", "Центр", 3, 40, day.addDays(-1));
    // Opens the period list directly for "Весна". The Parameters are passed by reference and
    // belong to the caller, who keeps them alive while the list runs.
    const auto periodList = [&](const QDate& start, const QDate& end, Parameters& window) {
        window.mag = qs("Весна");
        window.dn = start.toJulianDay();
        window.dk = end.toJulianDay();
        QCoro::waitFor(loadProductPlaces(window, {.units = true, .prices = true}));
        return runList(periodOrdersList(window, recorder()));
    };
    Parameters window;
    std::optional<QCoro::Task<std::optional<Record>>> running;
    running.emplace(periodList(day, day, window));
    LayoutWindow* list = waitForWindow(layout::periodOrdersList);
    ASSERT_NE(list, nullptr);
    const QStringList oneDay = listRows(list, 1);

    Parameters processing;
    processing.data = day.toJulianDay();
    QCoro::waitFor(loadProductPlaces(processing));
    std::optional<QCoro::Task<std::optional<Record>>> day0;
    day0.emplace(runList(processingList(processing, {})));
    LayoutWindow* dayList = waitForWindow(layout::processingList);
    ASSERT_NE(dayList, nullptr);
    QStringList ofTheShop;
    // The processing lists the day for all shops, so its rows are narrowed to "Весна" by the shop
    // column before the product columns are compared. Both sides should hold products 3 and 5 in
    // the same order.
    const QStringList shops = listRows(dayList, 0), products = listRows(dayList, 1);
    for (int i = 0; i < shops.size(); ++i)
        if (shops[i] == qs("Весна"))
            ofTheShop << products[i];
    EXPECT_EQ(oneDay, ofTheShop);
    close(dayList);

    // Added while the list is open: the count going from 2 to 3 proves that the reload really read
    // the table again, so the unchanged shop and period below mean something.
    seedLine("Весна", "Центр", 6, 1, day);
    lastChoices().mag = qs("Заря"); // other windows' choices
    lastChoices().dn = day.addDays(-30).toJulianDay();
    reactivate(list);
    EXPECT_EQ(shown(list, layout::periodOrdersCount).trimmed(), qs("3"));
    click(list, layout::periodOrdersPrint);
    ASSERT_TRUE(eventually([&] { return printed.has_value(); }));
    EXPECT_EQ(printed->mag, qs("Весна"));
    EXPECT_EQ(printed->dn, day.toJulianDay());
    EXPECT_EQ(printed->dk, day.toJulianDay());
    // 150 and not 190: the 40 pieces of the day before lie outside the one-day period.
    EXPECT_EQ(printed->kol[3], Decimal(150));
    EXPECT_EQ(printed->kol[5], Decimal(3));
    EXPECT_EQ(printed->cen[3].toString(), qs("1.03"));
    EXPECT_EQ(printed->edi[3], qs("шт"));
    close(list);

    Parameters backwards;
    // Clears the first invoice's copy; otherwise the wait below would end immediately and the old
    // totals would be checked.
    printed.reset();
    running.emplace(periodList(day, day.addDays(-1), backwards));
    list = waitForWindow(layout::periodOrdersList);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(listRows(list).isEmpty());
    // A count of zero is shown as blank, not as "0".
    EXPECT_EQ(shown(list, layout::periodOrdersCount).trimmed(), QString());
    click(list, layout::periodOrdersPrint);
    ASSERT_TRUE(eventually([&] { return printed.has_value(); }));
    // The list still hands over its parameters when it is empty, and the totals in them must be
    // zero at each place.
    for (int i = 1; i <= placeCount; ++i)
        EXPECT_TRUE(printed->kol[i].isZero()) << i;
    close(list);
}

// The returns of a shop's period reach the invoice beside the quantities delivered; the
// processing of a day keeps the totals by place ordered (production works from them) and
// shows the day's returns on a line of their own.
TEST_F(PeriodScreensTest, ReturnsGoBesideTheOrderedTotalsAndIntoThePeriodsInvoice) {
    seedLine("Весна", "Центр", 3, 150, day);
    seedLine("Заря", "Север", 3, 7, day);
    const auto seedReturn = [&](const char* shop, int place, int quantity, const QDate& date) {
        seed(Table::Vozvrat, [&](Record& r) {
            r.setNumber(VOZ::DATA, date.toJulianDay());
            r.setText(VOZ::MAGAZIN, qs(shop));
            r.setText(VOZ::LURM, QStringLiteral("Изделие %1").arg(place));
            r.setDecimal(VOZ::SHTUK, Decimal(quantity));
        });
    };
    // The day's returns for both shops come to 20 + 2 = 22, while the invoice for "Весна" must
    // carry 20. The 9 of the next day may appear in neither.
    seedReturn("Весна", 3, 20, day);
    seedReturn("Заря", 3, 2, day);
    seedReturn("Весна", 3, 9, day.addDays(1)); // outside the day and the period

    Parameters processing;
    processing.data = day.toJulianDay();
    QCoro::waitFor(loadProductPlaces(processing));
    std::optional<QCoro::Task<std::optional<Record>>> dayRun;
    dayRun.emplace(runList(processingList(processing, {})));
    LayoutWindow* dayList = waitForWindow(layout::processingList);
    ASSERT_NE(dayList, nullptr);
    EXPECT_EQ(readDisplays(dayList)[layout::processingReturns], qs("22"));
    // The processing list writes its totals into the Parameters it was given. Orders come to 150 +
    // 7 = 157; with the returns taken off it would be 135.
    EXPECT_EQ(processing.kol[3], Decimal(157)) << "what was ordered";
    close(dayList);

    Parameters window;
    window.mag = qs("Весна");
    window.dn = window.dk = day.toJulianDay();
    QCoro::waitFor(loadProductPlaces(window, {.units = true, .prices = true}));
    std::optional<QCoro::Task<std::optional<Record>>> periodRun;
    periodRun.emplace(runList(periodOrdersList(window, recorder())));
    LayoutWindow* list = waitForWindow(layout::periodOrdersList);
    ASSERT_NE(list, nullptr);
    click(list, layout::periodOrdersPrint);
    ASSERT_TRUE(eventually([&] { return printed.has_value(); }));
    EXPECT_EQ(printed->kol[3], Decimal(150));
    EXPECT_EQ(printed->returned[3], Decimal(20));
    close(list);
}

// ---- quantities as large as an order takes -----------------------------------------

// The form and the day sheet take up to 9999 pieces of a product: the orders list, the
// region's list and the period's list show such a quantity whole, in a column wide
// enough for it.
TEST_F(PeriodScreensTest, TheOrderListsShowTheLargestQuantityAnOrderTakes) {
    // The quantity is put into both tables, here and through seedLine below, so that each of the
    // three lists finds exactly one row to show.
    seed(Table::Nezaj, [](Record& r) {
        r.setText(NEZ::MAGAZIN, qs("Весна"));
        r.setText(NEZ::REGION, qs("Центр"));
        r.setNumber(NEZ::DATA, day.toJulianDay());
        r.setNumber(NEZ::SHTUK, 9999, 1);
    });
    seedLine("Весна", "Центр", 1, 9999);
    Parameters window;
    // One set of parameters serves all three lists: `data` is the single day, while `dn` and `dk`
    // bound the period, here the same day.
    window.data = window.dn = window.dk = day.toJulianDay();
    window.mag = qs("Весна");
    window.reg = qs("Центр");
    QCoro::waitFor(loadProductPlaces(window));
    const struct {
        layout::Layout window;
        std::function<ListDescription()> list;
        int column;
    } lists[] = {
        {layout::dailyOrdersList, [&] { return dailyOrdersList(window); }, 2},
        {layout::regionOrdersList, [&] { return regionOrdersList(window); }, 2},
        {layout::periodOrdersList, [&] { return periodOrdersList(window); }, 2},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(layout::moduleOf(l.window).toStdString());
        auto running = runList(l.list());
        LayoutWindow* w = waitForWindow(l.window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(listRows(w, l.column), QStringList{qs("9999")});
        auto* view = w->control<QTableView>(1);
        // The text with the margins a cell draws it within.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view);
        // Qt's item views draw text inside the focus frame margin plus one pixel on either side.
        // With a margin of 3, the column must be at least 8 pixels wider than the text itself.
        const int needed = view->fontMetrics().horizontalAdvance(qs("9999")) + 2 * (margin + 1);
        EXPECT_GE(view->columnWidth(l.column), needed) << "the quantity is cut";
        close(w);
        // The task is awaited after the window closes, so that it has finished before it is
        // destroyed at the end of the pass and the next list opens.
        QCoro::waitFor(running);
    }
}

// ---- totals for a period -----------------------------------------------------------

TEST_F(PeriodScreensTest, PeriodTotalsShowEveryPlaceAndAreRecomputedAtEveryReload) {
    const QDate first = day.addDays(-6);
    seedLine("Весна", "Центр", 12, 10, first);
    seedLine("Заря", "Север", 12, 15, day);
    seedLine("Заря", "Север", 12, 500, day.addDays(1)); // a day after
    seedLine("Заря", "Север", 1, 4, day.addDays(-3));
    // Its name matches none of the thirty products, so its quantity belongs to no place. The loop
    // further down checks that 77 turns up in none of the totals.
    seed(Table::Prais, [&](Record& r) { // a product at no place
        r.setNumber(PRA::DATA, day.toJulianDay());
        r.setText(PRA::MAGAZIN, qs("Заря"));
        r.setText(PRA::LURM, qs("Пряник"));
        r.setDecimal(PRA::SHTUK, Decimal(77));
    });
    startScreen(periodTotalsScreen);
    answerPeriod(first, day);
    LayoutWindow* w = waitForWindow(layout::periodTotalsWindow);
    ASSERT_NE(w, nullptr);
    // Place 12: the middle column's second field.
    EXPECT_EQ(shown(w, layout::periodTotalsName(12)).trimmed(), qs("Изделие 12"));
    // The total runs across shops and regions: 10 + 15 = 25, without the 500 of the day after the
    // period.
    EXPECT_EQ(shown(w, layout::periodTotalsQuantity(12)).trimmed(), qs("25"));
    EXPECT_EQ(shown(w, layout::periodTotalsQuantity(1)).trimmed(), qs("4"));
    EXPECT_EQ(shown(w, layout::periodTotalsQuantity(2)).trimmed(), QString()) << "zero is blank";
    EXPECT_EQ(shown(w, layout::periodTotalsStart).trimmed(), dayText(first));
    EXPECT_EQ(shown(w, layout::periodTotalsEnd).trimmed(), dayText(day));
    QStringList all;
    for (int i = 1; i <= placeCount; ++i)
        all << shown(w, layout::periodTotalsQuantity(i));
    EXPECT_FALSE(all.join(u' ').contains(qs("77")));
    // Places run down the columns: 12 stands below 11, to the right of 2 and level with it, as the
    // second field of its column.
    const QRect name12 = w->control(layout::periodTotalsName(12))->geometry();
    const QRect name11 = w->control(layout::periodTotalsName(11))->geometry();
    const QRect name2 = w->control(layout::periodTotalsName(2))->geometry();
    EXPECT_GT(name12.top(), name11.top());
    EXPECT_GT(name12.left(), name2.right()) << "in the middle column";
    EXPECT_EQ(name12.top(), name2.top());

    // A line inside the period written while the window is open: after the reload place 12 goes
    // from 25 to 25 + 5 = 30.
    seedLine("Весна", "Центр", 12, 5, day.addDays(-1));
    reactivate(w);
    EXPECT_EQ(shown(w, layout::periodTotalsQuantity(12)).trimmed(), qs("30"));
    close(w);
}

// The count after "ВСЕГО :", the period's days and the totals by place are read out by
// their values, in the processing, the period orders and the period totals alike.
TEST_F(PeriodScreensTest, ScreenReadersReadEveryDisplayByItsValue) {
    const QDate first = day.addDays(-6);
    seedLine("Весна", "Центр", 3, 150, first);
    seedLine("Весна", "Центр", 12, 20, day);
    Parameters window;
    window.data = day.toJulianDay();
    window.mag = qs("Весна");
    window.dn = first.toJulianDay();
    window.dk = day.toJulianDay();
    QCoro::waitFor(loadProductPlaces(window, {.units = true, .prices = true}));
    // Both lists are open at once from the same parameters but select differently: the processing
    // takes `data` and counts one line, the period orders take `dn` to `dk` and count two.
    std::optional<QCoro::Task<std::optional<Record>>> processing, orders;
    processing.emplace(runList(processingList(window, {})));
    orders.emplace(runList(periodOrdersList(window, recorder())));
    LayoutWindow* dayList = waitForWindow(layout::processingList);
    LayoutWindow* periodList = waitForWindow(layout::periodOrdersList);
    ASSERT_TRUE(dayList && periodList);
    EXPECT_EQ(readDisplays(dayList)[layout::processingCount], qs("1"));
    EXPECT_EQ(readDisplays(periodList)[layout::periodOrdersCount], qs("2"));
    close(dayList);
    close(periodList);

    startScreen(periodTotalsScreen);
    answerPeriod(first, day);
    LayoutWindow* totals = waitForWindow(layout::periodTotalsWindow);
    ASSERT_NE(totals, nullptr);
    std::map<int, QString> read = readDisplays(totals);
    EXPECT_EQ(read[layout::periodTotalsStart], dayText(first));
    EXPECT_EQ(read[layout::periodTotalsEnd], dayText(day));
    EXPECT_EQ(read[layout::periodTotalsName(12)], qs("Изделие 12"));
    EXPECT_EQ(read[layout::periodTotalsQuantity(12)], qs("20"));
    close(totals);
}

TEST_F(PeriodScreensTest, PeriodTotalsHandTheirOwnPeriodAndTotalsToTheReport) {
    seedLine("Весна", "Центр", 4, 1200, day);
    Parameters window;
    window.dn = day.toJulianDay();
    window.dk = day.toJulianDay();
    // Weights are loaded on request. The report needs them, and the check of ves[4] below would
    // fail without this option.
    QCoro::waitFor(loadProductPlaces(window, {.weights = true}));
    std::optional<QCoro::Task<std::optional<Record>>> running;
    running.emplace(runList(periodTotalsWindow(window, recorder())));
    LayoutWindow* w = waitForWindow(layout::periodTotalsWindow);
    ASSERT_NE(w, nullptr);
    lastChoices().dn = day.addDays(-30).toJulianDay(); // another window's choice
    reactivate(w);
    click(w, layout::periodTotalsPrint);
    ASSERT_TRUE(eventually([&] { return printed.has_value(); }));
    EXPECT_EQ(printed->dn, day.toJulianDay());
    EXPECT_EQ(printed->kol[4], Decimal(1200));
    EXPECT_EQ(printed->ves[4].toString(), qs("0.50"));
    close(w);
}

// The invoice asks for its number every time: cancelled, there is no invoice; given, the
// invoice goes to the print preview.
TEST_F(PeriodScreensTest, TheInvoiceForAPeriodAsksForItsNumber) {
    seedLine("Весна", "Центр", 3, 150, day);
    reports::ReportInput input;
    input.mag = qs("Весна");
    input.dn = input.dk = day.toJulianDay();
    // A number is already present, so the dialog appearing shows that an earlier number doesn't
    // replace the question.
    input.nomer = qs("старый");
    // Hidden windows are passed over, because a closed preview may stay in the area's list until
    // it is deleted.
    const auto preview = [&]() -> PreviewWindow* {
        for (QMdiSubWindow* sub : frame.area.subWindowList())
            if (auto* p = qobject_cast<PreviewWindow*>(sub->widget()); p && sub->isVisible())
                return p;
        return nullptr;
    };
    const auto start = [&] {
        // The input is captured by copy, so the second start begins again with the old number and
        // not with anything the first one left behind.
        startScreen([input]() -> QCoro::Task<void> { co_await periodInvoiceFrom(input); });
        return waitForWindow(layout::documentNumberDialog);
    };
    LayoutWindow* dialog = start();
    ASSERT_NE(dialog, nullptr);
    outerWindow(dialog)->close();
    // The screen must have ended before the preview is looked for; checked earlier, its absence
    // could just mean that it had not opened yet.
    ASSERT_TRUE(eventually([] { return runningScreens() == 0; }));
    EXPECT_EQ(preview(), nullptr) << "no invoice without a number";

    dialog = start();
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, 2, qs("0042"));
    click(dialog, 5);
    ASSERT_TRUE(eventually([&] { return preview() != nullptr; }));
    // The number that was typed, leading zeros included, becomes the last choice.
    EXPECT_EQ(lastChoices().nomer, qs("0042"));
    outerWindow(preview())->close();
    // Waits for the screen to end, so that no task is still running when the fixture takes down
    // its frame and directory.
    ASSERT_TRUE(eventually([] { return runningScreens() == 0; }));
}
