// Standing orders without windows, over real tables: which shops a day made from the
// standing orders of its weekday gives an order, which it leaves alone and why, how the
// quantities follow their products, what is remembered as made, the days made ahead, and
// two stations making the same day at once.

#include "../data/child_process.h"
#include "../data/fake_presenter.h"
#include "data/open.h"
#include "data/store.h"
#include "orders/orders.h"
#include "orders/standing_orders.h"
#include "work_dir.h"

#include <QDate>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace lurm;
using namespace lurm::test;

namespace {

QString qs(const char* s) {
    return QString::fromUtf8(s);
}

Store& store() {
    return Store::instance();
}

// A Monday.
const std::int64_t monday = QDate(2027, 1, 4).toJulianDay();

const std::vector<Table> tables{Table::Nezaj,   Table::Prais,   Table::Magazin,
                                Table::Postzaj, Table::Nevyvoz, Table::Postsdel};

Parameters places() {
    Parameters p;
    const char* names[] = {"Батон", "Бублик", "Сушки", "Хлеб ржаной"};
    for (int i = 0; i < 4; ++i)
        p.izd[i + 1] = qs(names[i]);
    return p;
}

void openTables() {
    for (Table t : tables)
        QCoro::waitFor(openCounted(t));
}

void add(Record& r) {
    ASSERT_EQ(store().add(r), 0);
}

void shop(const QString& name, const char* region = "Центр", int packed = 0) {
    Record r(Table::Magazin);
    r.setText(MAG::MAGAZIN, name);
    r.setText(MAG::REGION, qs(region));
    r.setNumber(MAG::UPAKOVKA, packed);
    add(r);
}

// The standing order of `name` for `weekday`, the quantities by the places of places().
void standing(const QString& name, int weekday, std::array<int, placeCount + 1> quantity) {
    Record r(Table::Postzaj);
    r.setText(POS::MAGAZIN, name);
    r.setNumber(POS::DEN, weekday);
    orders::setStandingQuantities(r, quantity, places());
    const orders::StandingSave saved = orders::saveStanding(r);
    ASSERT_TRUE(saved.saved()) << int(saved.outcome);
}

// A day without delivery: of the bakery (no shop) or of a shop; days or a weekday.
void noDelivery(const QString& name, std::int64_t from, std::int64_t to, int weekday = 0,
                const char* why = "") {
    Record r(Table::Nevyvoz);
    r.setText(NEV::MAGAZIN, name);
    r.setNumber(NEV::NACH, from);
    r.setNumber(NEV::KON, to);
    r.setNumber(NEV::DEN, weekday);
    r.setText(NEV::PRICH, qs(why));
    add(r);
}

void order(const QString& name, std::int64_t day, int first) {
    Record o(Table::Nezaj);
    o.setText(NEZ::MAGAZIN, name);
    o.setNumber(NEZ::DATA, day);
    o.setDecimal(NEZ::SHTUK, Decimal(first), 1);
    ASSERT_TRUE(orders::saveOrder(o, places()).saved());
}

std::vector<Record> all(Table t) {
    std::vector<Record> out;
    View view(t, -1);
    Record r(t);
    EXPECT_EQ(view.set(), 0);
    while (view.next(r) == Err::None)
        out.push_back(r);
    return out;
}

// The orders of a day: "shop q1 q2 q3 q4" in shop order, and the lines "shop product q".
QStringList dayContents(std::int64_t day) {
    QStringList out;
    for (const Record& o : all(Table::Nezaj))
        if (o.number(NEZ::DATA) == day)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(o.text(NEZ::MAGAZIN), o.decimal(NEZ::SHTUK, 1).toString(),
                            o.decimal(NEZ::SHTUK, 2).toString(),
                            o.decimal(NEZ::SHTUK, 3).toString(),
                            o.decimal(NEZ::SHTUK, 4).toString());
    for (const Record& l : all(Table::Prais))
        if (l.number(PRA::DATA) == day)
            out << QStringLiteral("line %1 %2 %3")
                       .arg(l.text(PRA::MAGAZIN), l.text(PRA::LURM),
                            l.decimal(PRA::SHTUK).toString());
    out.sort();
    return out;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

orders::StandingDay plan(std::int64_t day, bool ahead = false) {
    orders::StandingDay out;
    EXPECT_EQ(orders::planStandingDay(day, places(), out, ahead), 0);
    return out;
}

struct StandingService : ::testing::Test {
    WorkDir dir;
    StandingService() { openTables(); }
    ~StandingService() override {
        for (Table t : tables)
            releaseCounted(t);
    }
};

} // namespace

TEST_F(StandingService, EachWeekdayMakesTheShopsOrdersOfThatWeekday) {
    shop(qs("Весна"), "Юг", 1);
    shop(qs("Луч"));
    // Весна orders d of Батон and 10·d of Сушки on weekday d; Луч only on Saturdays.
    for (int d = 1; d <= 7; ++d)
        standing(qs("Весна"), d, {0, d, 0, 10 * d, 0});
    standing(qs("Луч"), 6, {0, 0, 5, 0, 0});
    for (int d = 1; d <= 7; ++d) {
        SCOPED_TRACE(d);
        const std::int64_t day = monday + d - 1;
        ASSERT_EQ(orders::weekdayOf(day), d);
        orders::StandingDay made = plan(day);
        ASSERT_EQ(orders::makeStandingDay(made, places()), 0);
        QStringList expected{QStringLiteral("Весна %1 0 %2 0").arg(d).arg(10 * d),
                             QStringLiteral("line Весна Батон %1").arg(d),
                             QStringLiteral("line Весна Сушки %1").arg(10 * d)};
        if (d == 6)
            expected << qs("Луч 0 5 0 0") << qs("line Луч Бублик 5");
        expected.sort();
        EXPECT_EQ(dayContents(day), expected);
    }
    // The orders carry the shop's region and packaging flag, as the order form writes them.
    for (const Record& o : all(Table::Nezaj))
        if (o.text(NEZ::MAGAZIN) == qs("Весна")) {
            EXPECT_EQ(o.text(NEZ::REGION), qs("Юг"));
            EXPECT_EQ(o.number(NEZ::UPAKOVKA), 1);
        }
}

TEST_F(StandingService, AHolidayOfTheBakeryMakesNothingAndSaysWhy) {
    shop(qs("Весна"));
    for (int d = 1; d <= 7; ++d)
        standing(qs("Весна"), d, {0, 3, 0, 0, 0});
    noDelivery(QString(), monday, monday + 1, 0, "Рождество"); // Monday and Tuesday
    noDelivery(QString(), 0, 0, 7, "Выходной");                // every Sunday
    const struct {
        std::int64_t day;
        bool closed;
        const char* why;
    } cases[] = {{monday, true, "Рождество"},
                 {monday + 1, true, "Рождество"},
                 {monday + 2, false, ""},
                 {monday + 6, true, "Выходной"},
                 {monday + 13, true, "Выходной"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day - monday);
        orders::StandingDay made = plan(c.day);
        EXPECT_EQ(made.bakeryClosed, c.closed);
        EXPECT_EQ(made.closedWhy, qs(c.why));
        EXPECT_EQ(made.orders.size(), c.closed ? 0u : 1u);
        ASSERT_EQ(orders::makeStandingDay(made, places()), 0);
        EXPECT_EQ(dayContents(c.day).isEmpty(), c.closed);
    }
}

// Each shop below has a standing order for Wednesday; what the Wednesday makes of it.
TEST_F(StandingService, PausedShopsWeekdaysWithoutDeliveryAndShopsThatOrderedAreLeftAlone) {
    const std::int64_t wednesday = monday + 2;
    const QString names[] = {qs("Весна"),   qs("Заря"),  qs("Луч"), qs("Рассвет"),
                             qs("Ромашка"), qs("Север"), qs("Уют")};
    for (const QString& name : names) {
        shop(name);
        standing(name, 3, {0, 2, 0, 0, 0});
    }
    noDelivery(qs("Заря"), wednesday - 3, wednesday, 0, "Ремонт"); // the pause ends that day
    noDelivery(qs("Луч"), wednesday, wednesday + 10);              // ... begins that day
    noDelivery(qs("Рассвет"), wednesday - 10, wednesday - 1);      // ended the day before
    noDelivery(qs("Ромашка"), 0, 0, 3);                            // never on Wednesdays
    noDelivery(qs("Север"), 0, 0, 4);                              // never on Thursdays
    order(qs("Уют"), wednesday, 9);
    orders::StandingDay made = plan(wednesday);
    EXPECT_FALSE(made.bakeryClosed);
    EXPECT_EQ(made.paused, (QStringList{qs("Заря"), qs("Луч")}));
    EXPECT_EQ(made.notThatDay, QStringList{qs("Ромашка")});
    EXPECT_EQ(made.alreadyOrdered, QStringList{qs("Уют")});
    ASSERT_EQ(orders::makeStandingDay(made, places()), 0);
    EXPECT_EQ(dayContents(wednesday),
              sorted({qs("line Весна Батон 2"), qs("line Рассвет Батон 2"),
                      qs("line Север Батон 2"), qs("line Уют Батон 9"), qs("Весна 2 0 0 0"),
                      qs("Рассвет 2 0 0 0"), qs("Север 2 0 0 0"), qs("Уют 9 0 0 0")}));
}

// The standing orders were typed with the places of places(); since then Сушки moved from
// place 3 to place 1 (Батон to 3) and Хлеб ржаной left the products list. A shop that
// left the shops table gets no order either; each is named.
TEST_F(StandingService, QuantitiesFollowTheirProductsAndWhatIsGoneIsNamed) {
    shop(qs("Весна"));
    shop(qs("Луч"));
    standing(qs("Весна"), 1, {0, 1, 2, 3, 4});
    standing(qs("Луч"), 1, {0, 0, 0, 0, 6});
    standing(qs("Заря"), 1, {0, 7, 0, 0, 0}); // Заря is not in the shops table
    Parameters now;
    now.izd[1] = qs("Сушки");
    now.izd[2] = qs("Бублик");
    now.izd[3] = qs("Батон");
    orders::StandingDay made;
    ASSERT_EQ(orders::planStandingDay(monday, now, made), 0);
    EXPECT_EQ(made.unknownShops, QStringList{qs("Заря")});
    ASSERT_EQ(made.leftOut.size(), 1u);
    EXPECT_EQ(made.leftOut[0].product, qs("Хлеб ржаной"));
    EXPECT_EQ(made.leftOut[0].orders, 2);
    ASSERT_EQ(orders::makeStandingDay(made, now), 0);
    // Луч ordered nothing but the product that is gone: an order without quantities, so
    // that the clerk finds the shop in the day's list and fills it in.
    EXPECT_EQ(dayContents(monday),
              sorted({qs("line Весна Батон 1"), qs("line Весна Бублик 2"), qs("line Весна Сушки 3"),
                      qs("Весна 3 2 1 0"), qs("Луч 0 0 0 0")}));
}

TEST_F(StandingService, OneStandingOrderPerShopAndWeekdayAndItsChangesAreWatched) {
    shop(qs("Весна"));
    standing(qs("Весна"), 2, {0, 1, 0, 0, 0});
    Record second(Table::Postzaj);
    second.setText(POS::MAGAZIN, qs("Весна"));
    second.setNumber(POS::DEN, 2);
    orders::setStandingQuantities(second, {0, 5, 0, 0, 0}, places());
    EXPECT_EQ(orders::saveStanding(second).outcome, orders::StandingSaved::Taken);
    second.setNumber(POS::DEN, 3);
    EXPECT_TRUE(orders::saveStanding(second).saved());

    // Two clerks read Tuesday's; the second one's change comes after the first one's.
    Record first(Table::Postzaj), other(Table::Postzaj);
    bool found = false;
    ASSERT_EQ(orders::findStanding(qs("Весна"), 2, first, found), 0);
    ASSERT_TRUE(found);
    other = first;
    ASSERT_EQ(store().watch(first), 0);
    ASSERT_EQ(store().watch(other), 0);
    orders::setStandingQuantities(first, {0, 2, 0, 0, 0}, places());
    EXPECT_TRUE(orders::saveStanding(first).saved());
    orders::setStandingQuantities(other, {0, 3, 0, 0, 0}, places());
    EXPECT_EQ(orders::saveStanding(other).outcome, orders::StandingSaved::Changed);
    std::vector<Record> tuesday;
    ASSERT_EQ(orders::standingOrdersOf(2, tuesday), 0);
    ASSERT_EQ(tuesday.size(), 1u);
    EXPECT_EQ(tuesday[0].decimal(POS::SHTUK, 1).toString(), qs("2"));
}

// The orders made are marked until they change; making ahead never makes a shop's day
// twice, not even after the clerk deleted the order made, and never over an order.
TEST_F(StandingService, MadeOrdersAreMarkedUntilChangedAndDaysAheadAreMadeOnce) {
    for (const char* name : {"Весна", "Луч", "Уют"}) {
        shop(qs(name));
        for (int d = 1; d <= 7; ++d)
            standing(qs(name), d, {0, d, 0, 0, 0});
    }
    order(qs("Уют"), monday + 1, 9);
    noDelivery(QString(), monday + 2, monday + 2); // no delivery on Wednesday
    int made = 0;
    ASSERT_EQ(orders::makeDaysAhead(monday, 3, places(), made), 0);
    EXPECT_EQ(made, 5); // Monday 3, Tuesday 2 (Уют has its own), Wednesday none
    orders::MadeOrders marked;
    ASSERT_EQ(orders::madeOrdersOf(monday, marked), 0);
    EXPECT_EQ(marked.identities.size(), 3u);
    for (const Record& o : all(Table::Nezaj))
        EXPECT_EQ(marked.contains(o) || o.number(NEZ::DATA) != monday, true);

    // Весна's Monday is changed, Луч's Monday deleted.
    Record vesna(Table::Nezaj), luch(Table::Nezaj);
    bool found = false;
    ASSERT_EQ(orders::findOrder(qs("Весна"), monday, vesna, found), 0);
    vesna.setDecimal(NEZ::SHTUK, Decimal(4), 1);
    ASSERT_TRUE(orders::saveOrder(vesna, places()).saved());
    ASSERT_EQ(orders::findOrder(qs("Луч"), monday, luch, found), 0);
    ASSERT_EQ(store().remove(luch), 0); // its lines do not matter here
    ASSERT_EQ(orders::madeOrdersOf(monday, marked), 0);
    EXPECT_FALSE(marked.contains(vesna));
    Record uyut(Table::Nezaj);
    ASSERT_EQ(orders::findOrder(qs("Уют"), monday, uyut, found), 0);
    EXPECT_TRUE(marked.contains(uyut));

    ASSERT_EQ(orders::makeDaysAhead(monday, 4, places(), made), 0);
    EXPECT_EQ(made, 3); // Thursday alone
    EXPECT_EQ(plan(monday, true).madeBefore, QStringList{qs("Луч")});
    ASSERT_EQ(orders::findOrder(qs("Луч"), monday, luch, found), 0);
    EXPECT_FALSE(found);
    // The clerk asking for the day's standing orders makes Луч's again, marked anew.
    orders::StandingDay again = plan(monday);
    ASSERT_EQ(again.orders.size(), 1u);
    ASSERT_EQ(orders::makeStandingDay(again, places()), 0);
    ASSERT_EQ(orders::madeOrdersOf(monday, marked), 0);
    EXPECT_TRUE(marked.contains(again.orders[0]));
    EXPECT_EQ(marked.identities.size(), 3u);
}

// ---- two stations -------------------------------------------------------------------

namespace {

constexpr int stationShops = 60;
constexpr int stationDays = 5;

QString stationShop(int i) {
    return QStringLiteral("Магазин %1").arg(i, 2, 10, QLatin1Char('0'));
}

// Child: a station making the days one after another, as fast as it can.
void playStation() {
    FakePresenter presenter;
    enterChild(presenter);
    openTables();
    say("ready");
    waitForParent();
    // Each station works out every day first and then makes them, so that both write
    // plans that the other one's orders overtake.
    std::vector<orders::StandingDay> days;
    for (int d = 0; d < stationDays; ++d)
        days.push_back(plan(monday + d));
    int made = 0;
    int couldNotBegin = 0;
    int overtaken = 0;
    for (orders::StandingDay& day : days) {
        const auto planned = day.alreadyOrdered.size();
        bool notBegun = false;
        const StoreError e = orders::makeStandingDay(day, places(), &notBegun);
        ASSERT_TRUE(!e.failed() || notBegun) << describe(e).toStdString();
        couldNotBegin += notBegun;
        made += notBegun ? 0 : int(day.orders.size());
        overtaken += int(day.alreadyOrdered.size() - planned);
    }
    std::printf("made %d, overtaken %d, could not begin %d\n", made, overtaken, couldNotBegin);
    std::fflush(stdout);
}

} // namespace

TEST(StandingStations, TwoStationsMakingTheSameDaysMakeEachOrderOnce) {
    if (childRole() == QLatin1String("station"))
        return playStation();
    WorkDir dir;
    openTables();
    for (int i = 0; i < stationShops; ++i) {
        shop(stationShop(i));
        for (int d = 1; d <= stationDays; ++d)
            standing(stationShop(i), d, {0, i + 1, d, 0, 0});
    }
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int k = 0; k < 2; ++k) {
        children.push_back(
            std::make_unique<ChildProcess>(ChildOptions(QStringLiteral("station"), dir.path())));
        ASSERT_TRUE(children.back()->waitForLine(QStringLiteral("ready")));
    }
    for (auto& child : children)
        child->closeInput();
    for (auto& child : children) {
        const ChildResult r = child->finish(600000);
        ASSERT_TRUE(r.exitedNormally && r.exitCode == 0) << r.output.toStdString();
        for (const QString& line : r.output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("made ")))
                std::printf("station: %s\n", qPrintable(line));
    }
    std::map<std::pair<QString, std::int64_t>, int> orderCount, lineCount, markCount;
    for (const Record& o : all(Table::Nezaj))
        ++orderCount[{o.text(NEZ::MAGAZIN), o.number(NEZ::DATA)}];
    for (const Record& l : all(Table::Prais))
        ++lineCount[{l.text(PRA::MAGAZIN), l.number(PRA::DATA)}];
    for (const Record& m : all(Table::Postsdel))
        ++markCount[{m.text(PSD::MAGAZIN), m.number(PSD::DATA)}];
    // A station that could not begin leaves its days to the other, so some days may be
    // missing; none is there twice, and each is whole.
    EXPECT_GE(orderCount.size(), std::size_t(stationShops));
    for (const auto& [key, n] : orderCount) {
        EXPECT_EQ(n, 1) << key.first.toStdString() << " " << key.second - monday;
        EXPECT_EQ(lineCount[key], 2);
        EXPECT_EQ(markCount[key], 1);
    }
    EXPECT_EQ(lineCount.size(), orderCount.size());
}
