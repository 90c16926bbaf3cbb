// Place loads over real table files: which product or raw material stands at which
// place of a window's parameters.

#include "data/globals.h"
#include "data/open.h"
#include "data/places.h"
#include "data/record.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "work_dir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace lurm;

namespace {

Decimal dec(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

struct Product {
    int number;
    const char* name;
    const char* unit = "шт.";
    const char* price = "1.00";
    const char* weight = "0.50";
};

void writeProducts(std::initializer_list<Product> products) {
    Store& store = Store::instance();
    ASSERT_EQ(store.create(Table::Lurm), 0);
    ASSERT_EQ(store.open(Table::Lurm), 0);
    for (const Product& p : products) {
        Record rec(Table::Lurm);
        rec.setNumber(LUR::N, p.number);
        rec.setText(LUR::LURM, QString::fromUtf8(p.name));
        rec.setText(LUR::STYC, QString::fromUtf8(p.unit));
        rec.setDecimal(LUR::CENA1, dec(p.price));
        rec.setDecimal(LUR::VES, dec(p.weight));
        ASSERT_EQ(store.add(rec), 0);
    }
    ASSERT_EQ(store.close(Table::Lurm), 0);
}

void writeRawMaterials(std::initializer_list<std::pair<int, const char*>> materials) {
    Store& store = Store::instance();
    ASSERT_EQ(store.create(Table::Syrje), 0);
    ASSERT_EQ(store.open(Table::Syrje), 0);
    for (const auto& [number, name] : materials) {
        Record rec(Table::Syrje);
        rec.setNumber(SYR::N, number);
        rec.setText(SYR::SYRJE, QString::fromUtf8(name));
        ASSERT_EQ(store.add(rec), 0);
    }
    ASSERT_EQ(store.close(Table::Syrje), 0);
}

QStringList names(const std::array<QString, placeCount + 1>& places, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << places[i];
    return list;
}

} // namespace

TEST(PlaceLoads, BlankNamesTakeNoPlaceAndNumberZeroIsNeverLoaded) {
    test::WorkDir dir;
    resetLastChoices();
    Parameters places;
    // Stored out of number order: places follow the numbers, not the order of entry.
    writeProducts({{4, "Батон", "шт.", "3.20", "0.40"},
                   {0, "Нулевой"},
                   {2, "Булка", " кГ", "2.50", "0.20"},
                   {3, "   "},
                   {1, "Хлеб", "шт.", "1.23", "0.70"}});
    EXPECT_EQ(QCoro::waitFor(loadProductPlaces(places)), 3);
    EXPECT_EQ(names(places.izd, 4), QStringList({"Хлеб", "Булка", "Батон", ""}));
    EXPECT_EQ(places.edi[1], "") << "units only when asked for";
    EXPECT_EQ(useCount(Table::Lurm), 0);
    EXPECT_FALSE(Store::instance().isOpen(Table::Lurm));

    EXPECT_EQ(
        QCoro::waitFor(loadProductPlaces(places, {.units = true, .prices = true, .weights = true})),
        3);
    EXPECT_EQ(names(places.edi, 3), QStringList({"шт.", " кГ", "шт."}));
    EXPECT_EQ(places.cen[1], dec("1.23"));
    EXPECT_EQ(places.cen[3], dec("3.20"));
    EXPECT_EQ(places.ves[2], dec("0.20"));
    for (int i = 1; i <= placeCount; ++i)
        EXPECT_NE(places.izd[i], "Нулевой");
    // The load fills the caller's parameters only.
    EXPECT_EQ(lastChoices().izd[1], "");
    EXPECT_EQ(lastChoices().cen[1], Decimal());
}

TEST(PlaceLoads, AtMostThirtyPlacesAreLoaded) {
    test::WorkDir dir;
    resetLastChoices();
    Parameters places;
    Store& store = Store::instance();
    ASSERT_EQ(store.create(Table::Lurm), 0);
    ASSERT_EQ(store.open(Table::Lurm), 0);
    for (int n = 32; n >= 1; --n) {
        Record rec(Table::Lurm);
        rec.setNumber(LUR::N, n);
        rec.setText(LUR::LURM, QStringLiteral("Изделие %1").arg(n));
        ASSERT_EQ(store.add(rec), 0);
    }
    ASSERT_EQ(store.close(Table::Lurm), 0);
    EXPECT_EQ(QCoro::waitFor(loadProductPlaces(places)), 30);
    EXPECT_EQ(places.izd[1], "Изделие 1");
    EXPECT_EQ(places.izd[30], "Изделие 30");
}

TEST(PlaceLoads, AnEmptyTableLeavesThePlacesAsTheyWere) {
    test::WorkDir dir;
    resetLastChoices();
    Parameters places;
    places.izd[1] = QStringLiteral("Прежний");
    places.syr[1] = QStringLiteral("Мука");
    writeProducts({});
    writeRawMaterials({});
    EXPECT_EQ(QCoro::waitFor(loadProductPlaces(places)), 0);
    EXPECT_EQ(QCoro::waitFor(loadRawMaterialPlaces(places)), 0);
    EXPECT_EQ(places.izd[1], "Прежний");
    EXPECT_EQ(places.syr[1], "Мука");
}

TEST(PlaceLoads, RawMaterialsFollowTheSameRule) {
    test::WorkDir dir;
    resetLastChoices();
    Parameters places;
    writeRawMaterials({{3, "Соль"}, {1, "Мука"}, {0, "Вода"}, {2, ""}, {5, "Дрожжи"}});
    EXPECT_EQ(QCoro::waitFor(loadRawMaterialPlaces(places)), 3);
    EXPECT_EQ(names(places.syr, 4), QStringList({"Мука", "Соль", "Дрожжи", ""}));
    EXPECT_EQ(useCount(Table::Syrje), 0);
}

TEST(PlaceLoads, AMissingTableIsCreatedEmpty) {
    test::WorkDir dir;
    resetLastChoices();
    Parameters places;
    EXPECT_EQ(QCoro::waitFor(loadProductPlaces(places)), 0);
    EXPECT_TRUE(QFile::exists(dir.file(SqliteStore::instance().fileName(Table::Lurm))));
}
