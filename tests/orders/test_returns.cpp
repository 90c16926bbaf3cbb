// Saving a shop's return of a day: never more than the shop's order lines of that day
// deliver at a place, one return per shop and day (its lines replaced as a whole, checked
// in the save and held by the database), another station's return never overwritten
// unseen, refused to a viewer by the store itself, and each change told in the history.

#include "data/actor.h"
#include "data/open.h"
#include "data/store.h"
#include "orders/history.h"
#include "orders/orders.h"
#include "orders/returns.h"
#include "work_dir.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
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

const std::int64_t day = QDate(2026, 12, 1).toJulianDay();
const QString shop = qs("Ромашка");

// Places 1 to 3 hold products, place 4 none.
Parameters places() {
    Parameters p;
    p.izd[1] = qs("Батон");
    p.izd[2] = qs("Бублик");
    p.izd[3] = qs("Сушки");
    return p;
}

orders::ShopReturn newReturn(std::int64_t date, std::vector<std::int64_t> quantities) {
    orders::ShopReturn r{.shop = shop, .region = qs("Центр"), .date = date};
    int place = 1;
    for (std::int64_t q : quantities)
        r.quantity[place++] = Decimal(q);
    return r;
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

// The return lines: shop, day, product and quantity.
QStringList returned() {
    QStringList out;
    for (const Record& l : all(Table::Vozvrat))
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(l.text(VOZ::MAGAZIN))
                   .arg(l.number(VOZ::DATA) - day)
                   .arg(l.text(VOZ::LURM), l.decimal(VOZ::SHTUK).toString());
    out.sort();
    return out;
}

void clearReturns() {
    for (Record r : all(Table::Vozvrat))
        ASSERT_EQ(store().remove(r), 0);
}

struct ReturnSaving : ::testing::Test {
    WorkDir dir;
    const Parameters p = places();
    TableUse tables{{Table::Nezaj, Table::Prais, Table::Vozvrat}};

    ReturnSaving() {
        QCoro::waitFor(tables.open());
        // The shop was delivered 10 loaves and 4 bagels that day, as its order says; a
        // line of a product at no place came too; the next day it was delivered nothing.
        Record order(Table::Nezaj);
        order.setText(NEZ::MAGAZIN, shop);
        order.setNumber(NEZ::DATA, day);
        order.setDecimal(NEZ::SHTUK, Decimal(10), 1);
        order.setDecimal(NEZ::SHTUK, Decimal(4), 2);
        EXPECT_TRUE(orders::saveOrder(order, p).saved());
        Record stray(Table::Prais);
        stray.setText(PRA::MAGAZIN, shop);
        stray.setNumber(PRA::DATA, day);
        stray.setText(PRA::LURM, qs("Пряник"));
        stray.setDecimal(PRA::SHTUK, Decimal(6));
        EXPECT_EQ(store().add(stray), 0);
    }
    ~ReturnSaving() override { setCurrentActor({}); }
};

} // namespace

TEST_F(ReturnSaving, EachEdgeOfWhatWasDelivered) {
    struct Case {
        const char* what;
        std::int64_t date;
        std::vector<std::int64_t> quantities;
        orders::ReturnSaved outcome;
        int place; // refused at
        QStringList stored;
    };
    const std::vector<Case> cases{
        {"none", day, {0, 0, 0}, orders::ReturnSaved::Saved, 0, {}},
        {"all",
         day,
         {10, 4},
         orders::ReturnSaved::Saved,
         0,
         {qs("Ромашка 0 Батон 10"), qs("Ромашка 0 Бублик 4")}},
        {"part", day, {3}, orders::ReturnSaved::Saved, 0, {qs("Ромашка 0 Батон 3")}},
        {"one more than delivered", day, {3, 5}, orders::ReturnSaved::MoreThanDelivered, 2, {}},
        {"a product not delivered", day, {0, 0, 1}, orders::ReturnSaved::MoreThanDelivered, 3, {}},
        {"a place with no product",
         day,
         {0, 0, 0, 1},
         orders::ReturnSaved::MoreThanDelivered,
         4,
         {}},
        {"no delivery that day", day + 1, {1}, orders::ReturnSaved::MoreThanDelivered, 1, {}},
        {"nothing on a day of no delivery", day + 1, {}, orders::ReturnSaved::Saved, 0, {}},
        {"a negative quantity", day, {-1}, orders::ReturnSaved::QuantityRefused, 0, {}},
        {"more than four digits", day, {10000}, orders::ReturnSaved::QuantityRefused, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearReturns();
        orders::ShopReturn ret = newReturn(c.date, c.quantities);
        const orders::ReturnSave saved = orders::saveReturn(ret, p);
        EXPECT_EQ(saved.outcome, c.outcome);
        EXPECT_EQ(saved.place, c.place);
        EXPECT_EQ(returned(), c.stored);
        EXPECT_EQ(ret.stored.size(), std::size_t(saved.saved() ? c.stored.size() : 0))
            << "a refused return is as given";
    }
}

TEST_F(ReturnSaving, TheRefusalNamesTheProductAndWhatWasDelivered) {
    orders::ShopReturn ret = newReturn(day, {11});
    EXPECT_EQ(orders::moreThanDelivered(orders::saveReturn(ret, p), p),
              qs("Изделия «Батон» магазину отпущено 10: вернуть больше нельзя."));
    orders::ShopReturn none = newReturn(day + 1, {0, 2});
    EXPECT_EQ(orders::moreThanDelivered(orders::saveReturn(none, p), p),
              qs("Изделие «Бублик» в этот день магазину не отпускалось: его нельзя вернуть."));
}

TEST_F(ReturnSaving, AChangeReplacesTheLinesAndNothingLeavesNoReturn) {
    orders::ShopReturn ret = newReturn(day, {2, 1});
    ASSERT_TRUE(orders::saveReturn(ret, p).saved());
    // A line of a product at no place (its product left the places since) stays.
    Record stray(Table::Vozvrat);
    stray.setText(VOZ::MAGAZIN, shop);
    stray.setNumber(VOZ::DATA, day);
    stray.setText(VOZ::LURM, qs("Пряник"));
    stray.setDecimal(VOZ::SHTUK, Decimal(1));
    ASSERT_EQ(store().add(stray), 0);

    orders::ShopReturn read;
    ASSERT_EQ(orders::readReturn(shop, day, p, read), 0);
    EXPECT_EQ(read.quantity[1], Decimal(2));
    EXPECT_EQ(read.quantity[2], Decimal(1));
    EXPECT_EQ(read.stored.size(), 3u);
    read.quantity[1] = Decimal(0);
    read.quantity[2] = Decimal(4);
    ASSERT_TRUE(orders::saveReturn(read, p).saved());
    EXPECT_EQ(returned(), QStringList({qs("Ромашка 0 Бублик 4"), qs("Ромашка 0 Пряник 1")}));

    read.quantity = {};
    ASSERT_TRUE(orders::saveReturn(read, p).saved());
    EXPECT_EQ(returned(), QStringList({qs("Ромашка 0 Пряник 1")}));
}

TEST_F(ReturnSaving, AnotherStationsReturnOfTheDayIsNeverOverwrittenUnseen) {
    // Two clerks open the shop's day while it has no return; the first saves.
    orders::ShopReturn first = newReturn(day, {2});
    orders::ShopReturn second = newReturn(day, {0, 3});
    ASSERT_TRUE(orders::saveReturn(first, p).saved());
    EXPECT_EQ(orders::saveReturn(second, p).outcome, orders::ReturnSaved::AlreadyReturned);
    // The first changes it again while a third clerk still shows it as first saved.
    orders::ShopReturn third;
    ASSERT_EQ(orders::readReturn(shop, day, p, third), 0);
    first.quantity[1] = Decimal(5);
    ASSERT_TRUE(orders::saveReturn(first, p).saved());
    third.quantity[2] = Decimal(1);
    EXPECT_EQ(orders::saveReturn(third, p).outcome, orders::ReturnSaved::Changed);
    EXPECT_EQ(returned(), QStringList({qs("Ромашка 0 Батон 5")}));

    // The database holds one line per product of a shop's day, for a writer that does
    // not ask.
    Record blind(Table::Vozvrat);
    blind.setText(VOZ::MAGAZIN, shop);
    blind.setNumber(VOZ::DATA, day);
    blind.setText(VOZ::LURM, qs("Батон"));
    EXPECT_EQ(store().add(blind).code, Err::DuplicateKey);
    EXPECT_EQ(returned(), QStringList({qs("Ромашка 0 Батон 5")}));
}

TEST_F(ReturnSaving, AViewerMayNotWriteAReturn) {
    setCurrentActor({.login = qs("kassa"), .station = qs("st"), .role = Role::Viewer});
    orders::ShopReturn ret = newReturn(day, {1});
    const orders::ReturnSave refused = orders::saveReturn(ret, p);
    EXPECT_EQ(refused.outcome, orders::ReturnSaved::NotAllowed);
    EXPECT_EQ(refused.error.code, Err::NoRight) << "refused by the store, naming the right";
    EXPECT_EQ(returned(), QStringList());
    setCurrentActor({.login = qs("oper"), .station = qs("st"), .role = Role::Operator});
    EXPECT_TRUE(orders::saveReturn(ret, p).saved());
}

// Each save of a return tells who changed which place from what to what, in its own
// transaction: a refused save leaves no row, and the history is read with the day's.
TEST_F(ReturnSaving, EachChangeOfAReturnIsInTheHistoryWithIt) {
    TableUse history{{Table::Istorija}};
    QCoro::waitFor(history.open());
    setCurrentActor({.login = qs("oper"), .station = qs("st"), .role = Role::Operator});
    const auto returnRows = [] {
        std::vector<orders::HistoryEntry> day_;
        EXPECT_EQ(orders::historyOfDay(day, std::nullopt, day_), 0);
        QStringList rows;
        for (const orders::HistoryEntry& e : day_)
            if (e.what == orders::HistoryAction::Returned)
                rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(e.login, e.shop)
                            .arg(e.order)
                            .arg(e.product)
                            .arg(e.before)
                            .arg(e.after);
        return rows;
    };
    orders::ShopReturn ret = newReturn(day, {3, 1});
    ASSERT_TRUE(orders::saveReturn(ret, p).saved());
    EXPECT_EQ(returnRows(),
              QStringList({qs("oper Ромашка 0 Батон 0 3"), qs("oper Ромашка 0 Бублик 0 1")}));
    ret.quantity[1] = Decimal(2);
    ASSERT_TRUE(orders::saveReturn(ret, p).saved());
    EXPECT_EQ(returnRows().size(), 3);
    EXPECT_EQ(returnRows().back(), qs("oper Ромашка 0 Батон 3 2"));

    ret.quantity[1] = Decimal(11); // more than the 10 delivered
    EXPECT_EQ(orders::saveReturn(ret, p).outcome, orders::ReturnSaved::MoreThanDelivered);
    setCurrentActor({.login = qs("kassa"), .station = qs("st"), .role = Role::Viewer});
    ret.quantity[1] = Decimal(1);
    EXPECT_EQ(orders::saveReturn(ret, p).outcome, orders::ReturnSaved::NotAllowed);
    EXPECT_EQ(returnRows().size(), 3);
    EXPECT_EQ(returned(), QStringList({qs("Ромашка 0 Батон 2"), qs("Ромашка 0 Бублик 1")}));
}
