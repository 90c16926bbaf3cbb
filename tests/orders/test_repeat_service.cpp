// The repeat-orders service without windows, over real table files: how an earlier
// order's lines find their places now, whose order counts as a shop's previous one, and
// which orders a day's copy takes.

#include "data/open.h"
#include "data/store.h"
#include "orders/repeat_orders.h"
#include "work_dir.h"

#include <QDate>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace lurm;
using namespace lurm::test;

namespace {

QString qs(const char* s) {
    return QString::fromUtf8(s);
}

const std::int64_t day = QDate(2026, 12, 18).toJulianDay();

// Places 1..5 as they stand now.
Parameters places() {
    Parameters p;
    const char* names[] = {"Батон", "Бублик", "Сушки", "Бублик", ""};
    for (int i = 0; i < 5; ++i)
        p.izd[i + 1] = qs(names[i]);
    return p;
}

QStringList placed(const orders::PlacedQuantities& q) {
    QStringList out;
    for (int i = 1; i <= placeCount; ++i)
        if (!q.quantity[i].isZero())
            out << QStringLiteral("%1:%2").arg(i).arg(q.quantity[i].toString());
    return out;
}

struct RepeatService : ::testing::Test {
    WorkDir dir;
    RepeatService() {
        for (Table t : {Table::Nezaj, Table::Prais, Table::Magazin})
            QCoro::waitFor(openCounted(t));
    }
    ~RepeatService() override {
        for (Table t : {Table::Nezaj, Table::Prais, Table::Magazin})
            releaseCounted(t);
    }

    static void add(Record& r) { ASSERT_EQ(Store::instance().add(r), 0); }

    static void shop(const char* name, const char* region) {
        Record r(Table::Magazin);
        r.setText(MAG::MAGAZIN, qs(name));
        r.setText(MAG::REGION, qs(region));
        add(r);
    }

    // An order of `shop` on `date` with one line per product given.
    static void order(const char* shop, std::int64_t date,
                      std::vector<std::pair<const char*, int>> lines) {
        Record o(Table::Nezaj);
        o.setNumber(NEZ::DATA, date);
        o.setText(NEZ::MAGAZIN, qs(shop));
        int place = 1;
        for (const auto& [product, quantity] : lines) {
            o.setDecimal(NEZ::SHTUK, Decimal(quantity), place++);
            Record line(Table::Prais);
            line.setNumber(PRA::DATA, date);
            line.setText(PRA::MAGAZIN, qs(shop));
            line.setText(PRA::LURM, qs(product));
            line.setDecimal(PRA::SHTUK, Decimal(quantity));
            add(line);
        }
        add(o);
    }
};

} // namespace

TEST(PlaceLines, QuantitiesGoToTheirProductsPlacesByName) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, int>> lines;
        QStringList placed;
        QStringList leftOut;
    } cases[] = {
        {"a product is found wherever it stands now",
         {{"Сушки", 4}, {"Батон", 2}},
         {"1:2", "3:4"},
         {}},
        {"trailing blanks do not matter, letter case does",
         {{"Сушки   ", 4}, {"батон", 2}},
         {"3:4"},
         {qs("батон")}},
        {"a product at two places fills both in turn, then adds to the first",
         {{"Бублик", 1}, {"Бублик", 2}, {"Бублик", 5}},
         {"2:6", "4:2"},
         {}},
        {"a product at no place is left out and named once",
         {{"Пряник", 1}, {"Батон", 3}, {"Пряник", 2}},
         {"1:3"},
         {qs("Пряник")}},
        {"a line without a product is passed over", {{"", 7}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<orders::OrderedProduct> lines;
        for (const auto& [product, quantity] : c.lines)
            lines.push_back({qs(product), Decimal(quantity)});
        const orders::PlacedQuantities q = orders::placeLines(lines, places());
        EXPECT_EQ(placed(q), c.placed);
        EXPECT_EQ(q.leftOut, c.leftOut);
    }
}

// Shop names that differ only in letter case sort together in the key but are other
// shops: neither their orders nor their lines count.
TEST_F(RepeatService, ThePreviousOrderIsTheShopsOwnLatestBeforeTheDay) {
    order("Весна", day - 5, {{"Батон", 1}});
    order("ВЕСНА", day - 2, {{"Батон", 2}});
    order("Весна", day - 3, {{"Сушки", 3}});
    order("ВЕСНА", day - 3, {{"Батон", 9}});
    order("Весна", day, {{"Батон", 4}});
    orders::EarlierOrder earlier;
    bool found = false;
    ASSERT_EQ(orders::lastOrderBefore(qs("Весна"), day, places(), earlier, found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(earlier.date, day - 3);
    EXPECT_EQ(placed(earlier.quantities), QStringList{"3:3"});
    EXPECT_EQ(orders::lastOrderBefore(qs("Весна"), day - 5, places(), earlier, found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(orders::lastOrderBefore(qs("Весн"), day, places(), earlier, found), 0);
    EXPECT_FALSE(found);
}

TEST_F(RepeatService, ADayCopyTakesTheShopsThatHaveNotOrderedAndStillExist) {
    shop("Весна", "Центр");
    shop("Луч", "Юг");
    order("Весна", day - 7, {{"Батон", 1}, {"Пряник", 2}});
    order("Заря", day - 7, {{"Батон", 2}}); // a shop no longer in the shops table
    order("Луч", day - 7, {{"Сушки", 3}, {"Пряник", 4}});
    order("ВЕСНА", day, {{"Батон", 5}}); // another shop, for all its name
    orders::DayCopy copy;
    ASSERT_EQ(orders::planDayCopy(day - 7, day, places(), copy), 0);
    ASSERT_EQ(copy.orders.size(), 2u);
    EXPECT_EQ(copy.orders[0].text(NEZ::MAGAZIN), qs("Весна"));
    EXPECT_EQ(copy.orders[0].text(NEZ::REGION), qs("Центр"));
    EXPECT_EQ(copy.orders[1].text(NEZ::MAGAZIN), qs("Луч"));
    EXPECT_TRUE(copy.alreadyOrdered.isEmpty());
    EXPECT_EQ(copy.unknownShops, QStringList{qs("Заря")});
    ASSERT_EQ(copy.leftOut.size(), 1u);
    EXPECT_EQ(copy.leftOut[0].product, qs("Пряник"));
    EXPECT_EQ(copy.leftOut[0].orders, 2);

    // Луч orders (at another station, say) between the question and the writing: its
    // order stays as it is, and only Весна is copied.
    order("Луч", day, {{"Сушки", 8}});
    ASSERT_EQ(orders::writeDayCopy(copy, places()), 0);
    EXPECT_EQ(copy.alreadyOrdered, QStringList{qs("Луч")});
    ASSERT_EQ(copy.orders.size(), 1u);
    EXPECT_NE(copy.orders[0].rowId(), 0);
    orders::DayCopy again;
    ASSERT_EQ(orders::planDayCopy(day - 7, day, places(), again), 0);
    EXPECT_TRUE(again.orders.empty());
    EXPECT_EQ(again.alreadyOrdered, (QStringList{qs("Весна"), qs("Луч")}));
}
