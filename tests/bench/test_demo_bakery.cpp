// The demo bakery written into a real data directory and read back through the record
// store: every table filled with records the application itself could have written, the
// orders agreeing with their order lines as the order form writes them, the recipes with
// the values the recipe form works out, and tables that already hold records left alone.

#include "data/record.h"
#include "data/store.h"
#include "demo_bakery.h"
#include "screens/recipe_arithmetic.h"
#include "text/tax.h"
#include "work_dir.h"

#include <QSet>
#include <gtest/gtest.h>
#include <map>
#include <tuple>
#include <vector>

using namespace lurm;

namespace {

const QDate lastDay(2024, 3, 17); // a Sunday

std::vector<Record> all(Table t, int key = 0) {
    Store& store = Store::instance();
    const bool wasOpen = store.isOpen(t);
    EXPECT_EQ(wasOpen ? 0 : store.open(t), 0);
    std::vector<Record> records;
    View view(t, key);
    EXPECT_EQ(view.set(), 0);
    Record r(t);
    while (view.next(r) == Err::None)
        records.push_back(r);
    if (!wasOpen)
        std::ignore = store.close(t);
    return records;
}

class DemoBakery : public ::testing::Test {
protected:
    void write() {
        ASSERT_EQ(generate::writeDemoBakery(dir.path(), lastDay), 0);
        for (Table t : allTables)
            EXPECT_FALSE(Store::instance().isOpen(t)) << tableDef(t).label;
    }
    test::WorkDir dir;
};

} // namespace

TEST_F(DemoBakery, FillsEveryTableOfAnEmptyDirectory) {
    write();
    EXPECT_EQ(all(Table::Region).size(), 5u);
    EXPECT_EQ(all(Table::Syrje).size(), 20u);
    EXPECT_EQ(all(Table::Recept).size(), 25u);

    const std::vector<Record> shops = all(Table::Magazin);
    ASSERT_EQ(shops.size(), 40u);
    QSet<QString> regions;
    for (const Record& r : all(Table::Region))
        regions.insert(r.text(REG::REGION));
    QSet<QString> shopNames;
    for (const Record& s : shops) {
        SCOPED_TRACE(s.text(MAG::MAGAZIN).toStdString());
        shopNames.insert(s.text(MAG::MAGAZIN));
        EXPECT_TRUE(regions.contains(s.text(MAG::REGION)));
        for (int field : {MAG::ADREC, MAG::TELEFON, MAG::PASH_SH, MAG::BANK, MAG::VILL, MAG::INN,
                          MAG::OKOHX, MAG::OKPO})
            EXPECT_FALSE(s.text(field).isEmpty()) << tableDef(Table::Magazin).fields[field].name;
        EXPECT_EQ(tax::innProblem(s.text(MAG::INN)), QString());
        EXPECT_EQ(tax::kppProblem(s.text(MAG::KPP), s.text(MAG::INN)), QString());
    }
    EXPECT_EQ(shopNames.size(), 40);

    // Products numbered 1..25, each with its weight and its price with VAT at its rate.
    const std::vector<Record> products = all(Table::Lurm, LUR::N_KEY);
    ASSERT_EQ(products.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        const Record& p = products[i];
        SCOPED_TRACE(p.text(LUR::LURM).toStdString());
        EXPECT_EQ(p.number(LUR::N), i + 1);
        EXPECT_GT(p.decimal(LUR::VES), Decimal());
        EXPECT_GT(p.decimal(LUR::CENA1), Decimal());
        const std::int64_t rate = p.number(LUR::NDS);
        EXPECT_TRUE(rate == 10 || rate == 22) << rate;
        EXPECT_EQ(p.decimal(LUR::CENA),
                  Decimal::divide(p.decimal(LUR::CENA1) * Decimal(100 + rate), Decimal(100), 2));
        EXPECT_TRUE(QStringList({QStringLiteral("шт."), QStringLiteral(" кГ")})
                        .contains(p.text(LUR::STYC)));
    }
}

// Each recipe holds what the recipe form would have worked out from its yield, weight and
// amounts, and its composition lines are the ones the form writes for it.
TEST_F(DemoBakery, RecipesAndTheirLinesAreAsTheRecipeFormWritesThem) {
    write();
    QString syr[placeCount + 1];
    for (const Record& r : all(Table::Syrje, SYR::N_KEY))
        syr[r.number(SYR::N)] = r.text(SYR::SYRJE);
    std::map<QString, Decimal> weights;
    for (const Record& p : all(Table::Lurm))
        weights[p.text(LUR::LURM)] = p.decimal(LUR::VES);

    std::multimap<QString, std::pair<QString, Decimal>> lines;
    for (const Record& l : all(Table::Nerecept))
        lines.insert({l.text(NER::LURM), {l.text(NER::SYRJE), l.decimal(NER::RASST)}});

    const std::vector<Record> recipes = all(Table::Recept);
    ASSERT_EQ(recipes.size(), weights.size());
    std::size_t expectedLines = 0;
    for (const Record& r : recipes) {
        const QString name = r.text(REC::LURM);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(weights.count(name));
        EXPECT_EQ(r.decimal(REC::VES), weights[name]);
        const Decimal yield = r.decimal(REC::VYHOD);
        const Decimal items = recipe::itemCount(yield, r.decimal(REC::VES));
        EXPECT_GT(items, Decimal());
        EXPECT_EQ(r.decimal(REC::VYHOD1), items);
        EXPECT_EQ(r.decimal(REC::POLUFABR), recipe::semiFinished(yield, r.decimal(REC::VES)));
        std::multimap<QString, Decimal> expected, stored;
        for (int k = 1; k <= placeCount; ++k) {
            EXPECT_EQ(r.decimal(REC::RASST, k), recipe::perItem(r.decimal(REC::RAS, k), items));
            if (!r.decimal(REC::RASST, k).isZero())
                expected.insert({syr[k], r.decimal(REC::RASST, k)});
        }
        auto [from, to] = lines.equal_range(name);
        for (auto it = from; it != to; ++it)
            stored.insert(it->second);
        EXPECT_GE(expected.size(), 3u);
        EXPECT_EQ(stored, expected);
        expectedLines += expected.size();
    }
    EXPECT_EQ(lines.size(), expectedLines);
}

// A week of orders up to the last day: each order's lines are one per product with a
// non-zero quantity, carrying the order's date, region and shop and the product's name,
// and the order holds each quantity at the place of its product.
TEST_F(DemoBakery, AWeekOfOrdersAgreesWithItsOrderLines) {
    write();
    QString izd[placeCount + 1];
    for (const Record& p : all(Table::Lurm, LUR::N_KEY))
        izd[p.number(LUR::N)] = p.text(LUR::LURM);
    std::map<QString, QString> regionOfShop;
    for (const Record& s : all(Table::Magazin))
        regionOfShop[s.text(MAG::MAGAZIN)] = s.text(MAG::REGION);

    using OrderKey = std::pair<QString, std::int64_t>; // shop, date
    std::map<OrderKey, std::map<QString, Decimal>> linesOf;
    for (const Record& l : all(Table::Prais)) {
        EXPECT_EQ(l.text(PRA::REGION), regionOfShop[l.text(PRA::MAGAZIN)]);
        EXPECT_GT(l.decimal(PRA::SHTUK), Decimal());
        auto& products = linesOf[{l.text(PRA::MAGAZIN), l.number(PRA::DATA)}];
        EXPECT_FALSE(products.count(l.text(PRA::LURM))) << "two lines of one product";
        products[l.text(PRA::LURM)] = l.decimal(PRA::SHTUK);
    }

    const std::vector<Record> orders = all(Table::Nezaj);
    EXPECT_EQ(orders.size(), 40u * 7u);
    QSet<std::int64_t> days;
    std::size_t lineCount = 0;
    for (const Record& o : orders) {
        days.insert(o.number(NEZ::DATA));
        EXPECT_EQ(o.text(NEZ::REGION), regionOfShop[o.text(NEZ::MAGAZIN)]);
        std::map<QString, Decimal> fromOrder;
        for (int place = 1; place <= placeCount; ++place)
            if (!o.decimal(NEZ::SHTUK, place).isZero())
                fromOrder[izd[place]] = o.decimal(NEZ::SHTUK, place);
        EXPECT_FALSE(fromOrder.empty());
        const OrderKey key{o.text(NEZ::MAGAZIN), o.number(NEZ::DATA)};
        EXPECT_EQ(linesOf[key], fromOrder);
        lineCount += fromOrder.size();
    }
    EXPECT_EQ(days.size(), 7);
    EXPECT_TRUE(days.contains(lastDay.toJulianDay()));
    EXPECT_TRUE(days.contains(lastDay.addDays(-6).toJulianDay()));
    EXPECT_EQ(all(Table::Prais).size(), lineCount);
}

TEST_F(DemoBakery, LeavesTablesThatHoldRecordsAsTheyAre) {
    Store& store = Store::instance();
    for (Table t : {Table::Region, Table::Nerecept}) {
        ASSERT_EQ(store.create(t), 0);
        ASSERT_EQ(store.open(t), 0);
    }
    Record region(Table::Region);
    region.setText(REG::REGION, QStringLiteral("Own region"));
    ASSERT_EQ(store.add(region), 0);
    Record line(Table::Nerecept);
    line.setText(NER::LURM, QStringLiteral("Own product"));
    ASSERT_EQ(store.add(line), 0);
    for (Table t : {Table::Region, Table::Nerecept})
        std::ignore = store.close(t);

    write();
    ASSERT_EQ(all(Table::Region).size(), 1u);
    EXPECT_EQ(all(Table::Region)[0].text(REG::REGION), QStringLiteral("Own region"));
    // Recipes and their lines go together: with lines already there, no recipe is written.
    EXPECT_EQ(all(Table::Nerecept).size(), 1u);
    EXPECT_TRUE(all(Table::Recept).empty());
    EXPECT_EQ(all(Table::Magazin).size(), 40u);

    // A second run changes nothing.
    const std::size_t lines = all(Table::Prais).size();
    write();
    EXPECT_EQ(all(Table::Prais).size(), lines);
    EXPECT_EQ(all(Table::Nezaj).size(), 280u);
    EXPECT_EQ(all(Table::Lurm).size(), 25u);
}
