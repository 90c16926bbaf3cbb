// Saving a shop's return of a day with its lines: never more than the shop's order lines
// of that day deliver at a place, one return per shop and day (held by the save and by
// the database), refused to a viewer, and deleted with its lines.

#include "data/actor.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/store.h"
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

Record newReturn(const QString& name, std::int64_t date, std::vector<std::int64_t> quantities) {
    Record r(Table::Vozvrat);
    r.setText(VOZ::MAGAZIN, name);
    r.setNumber(VOZ::DATA, date);
    int place = 1;
    for (std::int64_t q : quantities)
        r.setDecimal(VOZ::SHTUK, Decimal(q), place++);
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

// What the return tables hold: each return (shop, day, places 1..4) and each line.
QStringList returned() {
    QStringList out;
    for (const Record& r : all(Table::Vozvrat))
        out << QStringLiteral("return %1 %2 %3 %4 %5 %6")
                   .arg(r.text(VOZ::MAGAZIN))
                   .arg(r.number(VOZ::DATA) - day)
                   .arg(r.decimal(VOZ::SHTUK, 1).toString(), r.decimal(VOZ::SHTUK, 2).toString(),
                        r.decimal(VOZ::SHTUK, 3).toString(), r.decimal(VOZ::SHTUK, 4).toString());
    for (const Record& l : all(Table::Vozstr))
        out << QStringLiteral("line %1 %2 %3 %4")
                   .arg(l.text(VZS::MAGAZIN))
                   .arg(l.number(VZS::DATA) - day)
                   .arg(l.text(VZS::LURM), l.decimal(VZS::SHTUK).toString());
    out.sort();
    return out;
}

struct ReturnSaving : ::testing::Test {
    WorkDir dir;
    const Parameters p = places();
    TableUse tables{{Table::Nezaj, Table::Prais, Table::Vozvrat, Table::Vozstr}};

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
        {"none", day, {0, 0, 0}, orders::ReturnSaved::Saved, 0, {qs("return Ромашка 0 0 0 0 0")}},
        {"all",
         day,
         {10, 4},
         orders::ReturnSaved::Saved,
         0,
         {qs("line Ромашка 0 Батон 10"), qs("line Ромашка 0 Бублик 4"),
          qs("return Ромашка 0 10 4 0 0")}},
        {"part",
         day,
         {3},
         orders::ReturnSaved::Saved,
         0,
         {qs("line Ромашка 0 Батон 3"), qs("return Ромашка 0 3 0 0 0")}},
        {"one more than delivered", day, {3, 5}, orders::ReturnSaved::MoreThanDelivered, 2, {}},
        {"a product not delivered", day, {0, 0, 1}, orders::ReturnSaved::MoreThanDelivered, 3, {}},
        {"a place with no product",
         day,
         {0, 0, 0, 1},
         orders::ReturnSaved::MoreThanDelivered,
         4,
         {}},
        {"no delivery that day", day + 1, {1}, orders::ReturnSaved::MoreThanDelivered, 1, {}},
        {"nothing on a day of no delivery",
         day + 1,
         {},
         orders::ReturnSaved::Saved,
         0,
         {qs("return Ромашка 1 0 0 0 0")}},
        {"a negative quantity", day, {-1}, orders::ReturnSaved::QuantityRefused, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Table t : {Table::Vozvrat, Table::Vozstr})
            for (Record r : all(t))
                ASSERT_EQ(store().remove(r), 0);
        Record ret = newReturn(shop, c.date, c.quantities);
        const orders::ReturnSave saved = orders::saveReturn(ret, p);
        EXPECT_EQ(saved.outcome, c.outcome);
        EXPECT_EQ(saved.place, c.place);
        EXPECT_EQ(returned(), c.stored);
        EXPECT_EQ(ret.rowId() != 0, saved.saved()) << "a refused return is as given";
    }
}

TEST_F(ReturnSaving, TheRefusalNamesTheProductAndWhatWasDelivered) {
    Record ret = newReturn(shop, day, {11});
    const orders::ReturnSave saved = orders::saveReturn(ret, p);
    EXPECT_EQ(orders::moreThanDelivered(saved, p),
              qs("Изделия «Батон» магазину отпущено 10: вернуть больше нельзя."));
    Record none = newReturn(shop, day + 1, {0, 2});
    EXPECT_EQ(orders::moreThanDelivered(orders::saveReturn(none, p), p),
              qs("Изделие «Бублик» в этот день магазину не отпускалось: его нельзя вернуть."));
}

TEST_F(ReturnSaving, OneReturnPerShopAndDayAndAChangeReplacesItsLines) {
    Record ret = newReturn(shop, day, {2, 1});
    ASSERT_TRUE(orders::saveReturn(ret, p).saved());
    Record second = newReturn(shop, day, {1});
    EXPECT_EQ(orders::saveReturn(second, p).outcome, orders::ReturnSaved::AlreadyReturned);
    Record blind = newReturn(shop, day, {1});
    EXPECT_EQ(store().add(blind).code, Err::DuplicateKey) << "the database holds the rule too";

    ret.setDecimal(VOZ::SHTUK, Decimal(0), 1);
    ret.setDecimal(VOZ::SHTUK, Decimal(4), 2);
    ASSERT_TRUE(orders::saveReturn(ret, p).saved());
    EXPECT_EQ(returned(),
              QStringList({qs("line Ромашка 0 Бублик 4"), qs("return Ромашка 0 0 4 0 0")}));

    // Deleting the return deletes its lines with it.
    EXPECT_EQ(QCoro::waitFor(deleteRecord(ret)), Integrity::Done);
    EXPECT_EQ(returned(), QStringList());
}

TEST_F(ReturnSaving, AViewerMayNotWriteAReturn) {
    setCurrentActor({.login = qs("kassa"), .station = qs("st"), .role = Role::Viewer});
    Record ret = newReturn(shop, day, {1});
    EXPECT_EQ(orders::saveReturn(ret, p).outcome, orders::ReturnSaved::NotAllowed);
    EXPECT_EQ(returned(), QStringList());
    setCurrentActor({.login = qs("oper"), .station = qs("st"), .role = Role::Operator});
    EXPECT_TRUE(orders::saveReturn(ret, p).saved());
}

} // namespace
