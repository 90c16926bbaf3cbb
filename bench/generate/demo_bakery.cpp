#include "demo_bakery.h"

#include "data/record.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "screens/recipe_arithmetic.h"
#include "text/tax.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace lurm::generate {

namespace {

// The literals in this file are plain char strings holding Cyrillic, so the source must stay
// encoded as UTF-8 for the names to come out right.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The parse result is dereferenced without a test, so the text must be a well-formed decimal such
// as the "0.70" of the tables below.
Decimal amount(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

// ---- the bakery ---------------------------------------------------------------------

const char* const regionNames[] = {"Центральный", "Заречный", "Северный", "Южный", "Пригородный"};

// A shop needs no more than this; its region, address, telephone and requisites are worked out
// from its index in the list.
struct ShopDef {
    const char* name;
    bool packaging; // schools, kindergartens and hospitals take their bread packed
};

// The order matters: the index decides a shop's region, its requisites and which products it
// orders. Add new shops at the end, since one put in the middle changes the data of all that
// follow it.
const ShopDef shops[] = {
    {"Булочная № 1", false},       {"Булочная № 3", false},    {"Булочная № 7", false},
    {"Булочная Колосок", false},   {"Гастроном № 2", false},   {"Гастроном № 11", false},
    {"Гастроном Северный", false}, {"Универсам Южный", false}, {"Универсам Заречье", false},
    {"Продукты № 4", false},       {"Продукты № 9", false},    {"Продукты № 15", false},
    {"Продукты № 21", false},      {"Магазин Берёзка", false}, {"Магазин Ромашка", false},
    {"Магазин Каравай", false},    {"Магазин Калинка", false}, {"Магазин Огонёк", false},
    {"Магазин Радуга", false},     {"Магазин Весна", false},   {"Магазин Теремок", false},
    {"Магазин Юбилейный", false},  {"Магазин Восход", false},  {"Магазин Уют", false},
    {"Магазин Светлана", false},   {"Кафе Ласточка", false},   {"Кафе Встреча", false},
    {"Столовая № 6", true},        {"Столовая завода", true},  {"Школа № 12", true},
    {"Школа № 27", true},          {"Детский сад № 5", true},  {"Детский сад № 18", true},
    {"Больница № 2", true},        {"Санаторий Сосны", true},  {"Универмаг Мир", false},
    {"Минимаркет Колос", false},   {"Минимаркет Дом", false},  {"Ларёк у вокзала", false},
    {"Павильон на рынке", false},
};

// There are ten streets and five regions, and both are picked by the shop's index, so a street
// falls in one region: shops 3, 13, 23 and 33 share street 3 and region 3.
const char* const streets[] = {
    "ул. Ленина",   "ул. Садовая",    "пр. Мира",     "ул. Заводская", "ул. Лесная",
    "ул. Школьная", "ул. Набережная", "ул. Гагарина", "пер. Почтовый", "ул. Первомайская"};

const char* const banks[] = {"АКБ Заречье", "Промстройбанк, филиал № 3", "Агропромбанк",
                             "Городской банк, отд. № 12"};

// Raw materials, in the order of their numbers (1..20) and so of their places.
const char* const rawMaterials[] = {
    "Мука пшеничная в/с",
    "Мука пшеничная 1 с",
    "Мука ржаная обдирн.",
    "Мука ржаная сеяная",
    "Дрожжи прессованные",
    "Соль поваренная",
    "Сахар-песок",
    "Маргарин столовый",
    "Масло растительное",
    "Молоко сухое",
    "Яйцо куриное",
    "Патока",
    "Солод ржаной",
    "Тмин",
    "Кориандр",
    "Мак пищевой",
    "Повидло",
    "Творог",
    "Изюм",
    "Отруби пшеничные",
};

// One raw material of a recipe. The place counts from 1, so place 5 is rawMaterials[4], the yeast.
struct Ingredient {
    int place; // the raw material's place: its number in the list above
    // Kept as text and parsed by amount(), so the fractions are exact decimals rather than rounded
    // binary ones.
    const char* perBatch;
};

struct ProductDef {
    const char* name;
    const char* grade; // "1с ", "в/с" or "р/п"
    bool byWeight;     // sold by the kilogram (" кГ") rather than by the piece ("шт.")
    const char* weight;
    const char* price;
    const char* standard;
    int yield; // of a batch
    std::vector<Ingredient> recipe;
    int usualOrder;   // items a shop usually orders a day
    int vatRate = 10; // percent: confectionery is taxed at the general rate
};

// Ingredients of the usual doughs, per batch.
const std::vector<Ingredient> ryeDough{{3, "60.00"}, {2, "40.00"}, {5, "1.00"}, {6, "1.50"}};
const std::vector<Ingredient> wheatDough{{2, "100.00"}, {5, "1.00"}, {6, "1.30"}, {9, "0.50"}};
const std::vector<Ingredient> loafDough{
    {1, "100.00"}, {5, "1.50"}, {6, "1.30"}, {7, "4.00"}, {8, "3.00"}};
const std::vector<Ingredient> sweetDough{{1, "100.00"}, {5, "3.00"},  {6, "1.00"}, {7, "12.00"},
                                         {8, "10.00"},  {10, "2.00"}, {11, "4.00"}};

// Both lists are taken by value, so the shared dough stays as it was. The additions must name
// places the dough does not use: recipe() writes one value per place, so a repeated place would be
// written twice, not summed.
std::vector<Ingredient> with(std::vector<Ingredient> base, std::vector<Ingredient> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

const std::vector<ProductDef>& products() {
    static const std::vector<ProductDef> all{
        {"Хлеб \"Дарницкий\"", "р/п", false, "0.70", "2.10", "ГОСТ 26983-86", 140,
         with(ryeDough, {{14, "0.20"}}), 30},
        {"Хлеб \"Бородинский\"",
         "р/п",
         false,
         "0.80",
         "2.60",
         "ГОСТ 2077-84",
         145,
         {{4, "80.00"},
          {2, "15.00"},
          {5, "0.50"},
          {6, "1.10"},
          {7, "6.00"},
          {12, "4.00"},
          {13, "5.00"},
          {15, "0.30"}},
         15},
        {"Батон нарезной", "в/с", false, "0.40", "1.90", "ГОСТ 27844-88", 135, loafDough, 40},
        {"Батон \"Подмосковный\"", "в/с", false, "0.40", "1.80", "ГОСТ 27844-88", 135,
         with(loafDough, {{10, "1.00"}}), 20},
        {"Хлеб \"Столичный\"", "1с ", false, "0.70", "2.00", "ГОСТ 26983-86", 140,
         with(ryeDough, {{7, "3.00"}}), 15},
        {"Хлеб пшеничный", "1с ", false, "0.55", "1.60", "ГОСТ 27842-88", 138, wheatDough, 35},
        {"Хлеб \"Украинский\"", "р/п", false, "0.75", "1.95", "ГОСТ 2077-84", 142, ryeDough, 20},
        {"Хлеб \"Рижский\"", "р/п", false, "0.80", "2.40", "ГОСТ 2077-84", 145,
         with(ryeDough, {{12, "6.00"}, {14, "0.30"}}), 10},
        {"Булка городская", "в/с", false, "0.20", "0.90", "ГОСТ 27844-88", 136, loafDough, 40},
        {"Калач \"Уральский\"", "1с ", false, "0.50", "1.70", "ГОСТ 27842-88", 138, wheatDough, 10},
        {"Плюшка московская", "в/с", false, "0.10", "0.70", "ГОСТ 24557-89", 150, sweetDough, 25},
        {"Сдоба обыкновенная", "в/с", false, "0.10", "0.60", "ГОСТ 24557-89", 148, sweetDough, 25},
        {"Рогалик с маком", "в/с", false, "0.10", "0.65", "ГОСТ 24557-89", 150,
         with(sweetDough, {{16, "3.00"}}), 20},
        {"Ватрушка с творогом", "в/с", false, "0.10", "0.85", "ГОСТ 24557-89", 160,
         with(sweetDough, {{18, "35.00"}}), 15},
        {"Слойка с повидлом", "в/с", false, "0.08", "0.75", "ГОСТ 24557-89", 155,
         with(sweetDough, {{17, "30.00"}}), 20},
        {"Бублик с маком",
         "в/с",
         false,
         "0.10",
         "0.45",
         "ГОСТ 7128-91",
         130,
         {{1, "100.00"}, {5, "1.00"}, {6, "1.00"}, {7, "5.00"}, {16, "2.00"}},
         20},
        {"Сушки ванильные",
         "в/с",
         true,
         "1.00",
         "4.20",
         "ГОСТ 7128-91",
         110,
         {{1, "100.00"}, {5, "0.50"}, {7, "6.00"}, {8, "4.00"}},
         5},
        {"Баранки горчичные",
         "в/с",
         true,
         "1.00",
         "3.80",
         "ГОСТ 7128-91",
         115,
         {{1, "100.00"}, {5, "0.50"}, {6, "1.00"}, {7, "8.00"}, {9, "6.00"}},
         5},
        {"Сухари городские", "в/с", true, "1.00", "3.50", "ГОСТ 8494-96", 90, loafDough, 4},
        {"Кекс \"Столичный\"",
         "в/с",
         false,
         "0.30",
         "3.20",
         "ГОСТ 15052-96",
         250,
         {{1, "100.00"}, {7, "70.00"}, {8, "60.00"}, {11, "40.00"}, {19, "30.00"}},
         8,
         22},
        {"Рулет с маком", "в/с", false, "0.40", "3.60", "ГОСТ 24557-89", 180,
         with(sweetDough, {{16, "25.00"}}), 8},
        {"Хала плетёная", "в/с", false, "0.40", "2.20", "ГОСТ 27844-88", 140,
         with(loafDough, {{11, "5.00"}}), 10},
        {"Лаваш армянский",
         "1с ",
         false,
         "0.20",
         "1.10",
         "ТУ 9115-001-88",
         130,
         {{2, "100.00"}, {5, "0.50"}, {6, "1.50"}},
         10},
        {"Хлеб с отрубями", "1с ", false, "0.50", "1.85", "ГОСТ 27842-88", 138,
         with(wheatDough, {{20, "15.00"}}), 10},
        {"Пряник \"Медовый\"",
         "в/с",
         true,
         "1.00",
         "5.60",
         "ГОСТ 15810-96",
         120,
         {{1, "100.00"}, {7, "35.00"}, {12, "20.00"}, {8, "5.00"}, {11, "3.00"}},
         3,
         22},
    };
    return all;
}

// A small deterministic sequence, so that every demo bakery is the same.
class Sequence {
public:
    // Gives 0 to n - 1 for a positive n. The state wraps at 32 bits by unsigned arithmetic, and
    // the upper half is used because the low bits of such a generator repeat after short periods.
    // With 16 bits left, n should stay well under 65536.
    int below(int n) {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % std::uint32_t(n));
    }

private:
    // The fixed start value is what makes two runs draw the same numbers; changing it changes the
    // ordered quantities.
    std::uint32_t m_state = 20240601u;
};

// ---- records ------------------------------------------------------------------------

void region(Record& r, int i) {
    r.setText(REG::REGION, u(regionNames[i]));
}

// Shared by the shop records and the orders, so the region in an order agrees with that of its
// shop. Shop 12 gets 12 % 5 = 2, the third region.
QString regionOf(int shop) {
    return u(regionNames[shop % std::size(regionNames)]);
}

// A shop's ИНН with its control digits: an organisation's of 10 digits, a sole trader's
// (every fifth shop) of 12.
QString innOf(int i) {
    const auto control = [](const QString& digits, std::initializer_list<int> weights) {
        int sum = 0;
        int at = 0;
        for (int w : weights)
            sum += w * digits[at++].digitValue();
        return QString::number(sum % 11 % 10);
    };
    if (i % 5 == 4) {
        QString inn = QStringLiteral("54%1").arg(10000000 + i * 7919);
        inn += control(inn, {7, 2, 4, 10, 3, 5, 9, 4, 6, 8});
        return inn + control(inn, {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8});
    }
    const QString inn = QStringLiteral("5401%1").arg(10000 + i * 1033, 5, 10, QLatin1Char('0'));
    return inn + control(inn, {2, 4, 10, 3, 5, 9, 4, 6, 8});
}

void shop(Record& r, int i) {
    const ShopDef& s = shops[i];
    r.setText(MAG::REGION, regionOf(i));
    r.setText(MAG::MAGAZIN, u(s.name));
    r.setNumber(MAG::UPAKOVKA, s.packaging ? 1 : 0);
    r.setText(
        MAG::ADREC,
        QStringLiteral("%1, %2").arg(u(streets[i % std::size(streets)])).arg(3 + (i * 7) % 90));
    r.setText(MAG::TELEFON, QStringLiteral("%1-%2-%3")
                                .arg(20 + i % 60)
                                .arg(10 + (i * 13) % 90)
                                .arg(10 + (i * 29) % 90));
    r.setText(MAG::PASH_SH, QStringLiteral("407028101000%1").arg(10000000 + i * 4711));
    r.setText(MAG::BANK, u(banks[i % std::size(banks)]));
    r.setText(MAG::VILL, u("Энск"));
    r.setText(MAG::INN, innOf(i));
    // Organisations have a КПП; every fifth shop is a sole trader's, whose ИНН has 12
    // digits and who has none. Every seventh takes its goods at a store of its own.
    if (i % 5 != 4)
        r.setText(MAG::KPP, QStringLiteral("5401%1").arg(i % 100, 2, 10, QLatin1Char('0')) +
                                QStringLiteral("001"));
    if (i % 7 == 3)
        r.setText(MAG::DOSTAVKA,
                  QStringLiteral("ул. Складская, %1, склад %2").arg(1 + i % 9).arg(1 + i % 3));
    r.setText(MAG::OKOHX, QStringLiteral("71100"));
    r.setText(MAG::OKPO, QStringLiteral("%1").arg(40100000 + i * 523));
}

void product(Record& r, int i) {
    const ProductDef& p = products()[i];
    r.setText(LUR::LURM, u(p.name));
    r.setNumber(LUR::N, i + 1);
    r.setText(LUR::SORT, u(p.grade));
    r.setText(LUR::STYC, p.byWeight ? u(" кГ") : u("шт."));
    r.setDecimal(LUR::VES, amount(p.weight));
    r.setDecimal(LUR::CENA1, amount(p.price));
    // The price with VAT, as the product form works it out.
    r.setNumber(LUR::NDS, p.vatRate);
    r.setDecimal(LUR::CENA, tax::withVat(amount(p.price), p.vatRate));
    r.setText(LUR::STAND, u(p.standard));
}

// The number written is the index plus one, the same count that Ingredient::place uses.
void rawMaterial(Record& r, int i) {
    r.setNumber(SYR::N, i + 1);
    r.setText(SYR::SYRJE, u(rawMaterials[i]));
}

// The recipe of product i, with every value the recipe form would work out.
void recipe(Record& r, int i) {
    const ProductDef& p = products()[i];
    const Decimal weight = amount(p.weight);
    const Decimal yield(p.yield);
    // Worked out once, because the item count is both stored and used as the divisor for each
    // ingredient below.
    const Decimal items = recipe::itemCount(yield, weight);
    r.setText(REC::LURM, u(p.name));
    r.setDecimal(REC::VES, weight);
    r.setNumber(REC::VYHOD, p.yield);
    r.setDecimal(REC::VYHOD1, items);
    r.setDecimal(REC::POLUFABR, recipe::semiFinished(yield, weight));
    // Only the places the recipe names are set. The record must come in fresh, as addRecipes
    // passes it, because a value left from another product would turn into an extra composition
    // line.
    for (const Ingredient& in : p.recipe) {
        r.setDecimal(REC::RAS, amount(in.perBatch), in.place);
        r.setDecimal(REC::RASST, recipe::perItem(amount(in.perBatch), items), in.place);
    }
}

// ---- writing ------------------------------------------------------------------------

StoreError ensureOpen(Table t) {
    Store& store = Store::instance();
    if (store.isOpen(t))
        return {};
    StoreError code = store.open(t);
    // Only a missing file leads to creating one; other errors go back to the caller. If creating
    // fails, the code stays FileNotFound.
    if (code == Err::FileNotFound && store.create(t) == 0)
        code = store.open(t);
    return code;
}

// Whether every table of `tables` is empty: the error of a table that cannot be counted.
StoreError allEmpty(std::initializer_list<Table> tables, bool& empty) {
    empty = true;
    for (Table t : tables) {
        std::int64_t n = 0;
        if (StoreError e = Store::instance().records(t, n); e.failed())
            return e;
        empty = empty && n == 0;
    }
    return {};
}

// Runs `write` in one transaction over `tables` if they are all empty.
StoreError fillIfEmpty(std::initializer_list<Table> tables,
                       const std::function<StoreError()>& write) {
    Store& store = Store::instance();
    bool empty = false;
    if (StoreError e = allEmpty(tables, empty); e.failed() || !empty)
        return e;
    StoreError code = store.begin(tables, 10000);
    if (code == 0)
        code = write();
    if (code == 0)
        return store.commit();
    if (store.inTransaction()) {
        std::ignore = store.rollback(); // the first error is the one reported
    }
    return code;
}

// Adds `count` records made from the indices 0 to count - 1. It starts no transaction of its own;
// fillIfEmpty wraps it in one, so an early return here undoes the records added before it.
StoreError addAll(Table t, int count, void (*make)(Record&, int)) {
    Record r(t);
    for (int i = 0; i < count; ++i) {
        // One record object serves the whole loop, so it is cleared to keep a field of the
        // previous record from carrying over.
        r.clear();
        make(r, i);
        if (StoreError code = Store::instance().add(r))
            return code;
    }
    return {};
}

// The composition lines of every recipe, as the recipe form writes them: one per raw
// material with a non-zero amount per item, named after the raw material at its place.
StoreError addRecipes() {
    Store& store = Store::instance();
    for (int i = 0; i < int(products().size()); ++i) {
        // A new record for each product, so that no places remain from the previous recipe.
        Record r(Table::Recept);
        recipe(r, i);
        if (StoreError code = store.add(r))
            return code;
        for (int k = 1; k <= placeCount; ++k) {
            // Read back from the recipe record rather than worked out again, so the line and the
            // recipe hold the same figure.
            const Decimal perItem = r.decimal(REC::RASST, k);
            if (perItem.isZero())
                continue;
            Record line(Table::Nerecept);
            line.setText(NER::LURM, r.text(REC::LURM));
            // The recipes above use places 1 to 20, all of them named. The test keeps a place
            // beyond the list from reading past its end.
            line.setText(NER::SYRJE,
                         k <= int(std::size(rawMaterials)) ? u(rawMaterials[k - 1]) : QString());
            line.setDecimal(NER::RASST, perItem);
            if (StoreError code = store.add(line))
                return code;
        }
    }
    return {};
}

// The quantity shop `s` orders of product `p` on `day`: zero for the products it does not
// take (each shop takes about ten), otherwise about its usual order, less at the weekend.
int quantity(Sequence& seq, int s, int p, QDate day) {
    const ProductDef& product = products()[p];
    // Two of the five remainders pass, so of 25 products each shop takes exactly ten. Shop 0 takes
    // products 0, 2, 5, 7 and so on. The day plays no part, so a shop orders the same products all
    // week.
    if ((s * 7 + p * 3) % 5 >= 2)
        return 0;
    const bool weekend = day.dayOfWeek() >= 6;
    // Multiplied before dividing to keep the integer result close: a usual order of 40 stays 40 on
    // weekdays and becomes 80 / 3 = 26 at the weekend.
    const int usual = product.usualOrder * (weekend ? 2 : 3) / 3;
    // Ranges from half the usual order to one and a half times it: 40 gives 20 to 60. The lower
    // bound of 1 matters for very small orders, since the caller reads zero as not ordered.
    return std::max(1, usual / 2 + seq.below(usual + 1));
}

// What shop `s` brings back on `day` of the `delivered` pieces of product `p`: every
// fourth shop returns an eighth of its larger deliveries of two products in three.
int returned(int s, int p, int delivered) {
    if (s % 4 != 0 || p % 3 == 2 || delivered < 8)
        return 0;
    return delivered / 8;
}

// The shop's return of the day as the sheet of returns saves it: a return line for every
// product it brings back.
StoreError addReturn(int s, QDate day, const Record& order) {
    Store& store = Store::instance();
    for (int p = 0; p < int(products().size()); ++p) {
        const int back = returned(s, p, int(order.number(NEZ::SHTUK, p + 1)));
        if (back == 0)
            continue;
        Record line(Table::Vozvrat);
        line.setNumber(VOZ::DATA, day.toJulianDay());
        line.setText(VOZ::REGION, regionOf(s));
        line.setText(VOZ::MAGAZIN, u(shops[s].name));
        line.setText(VOZ::LURM, u(products()[p].name));
        line.setDecimal(VOZ::SHTUK, Decimal(back));
        if (StoreError code = store.add(line))
            return code;
    }
    return {};
}

// One shop's order of one day as the order form saves it: an order line for every product
// with a non-zero quantity, then the order with the quantity at each product's place.
StoreError addOrder(Sequence& seq, int s, QDate day) {
    Store& store = Store::instance();
    Record order(Table::Nezaj);
    order.setNumber(NEZ::DATA, day.toJulianDay());
    order.setText(NEZ::REGION, regionOf(s));
    order.setText(NEZ::MAGAZIN, u(shops[s].name));
    order.setNumber(NEZ::UPAKOVKA, shops[s].packaging ? 1 : 0);
    for (int p = 0; p < int(products().size()); ++p) {
        const int q = quantity(seq, s, p, day);
        if (q == 0)
            continue;
        Record line(Table::Prais);
        line.setNumber(PRA::DATA, day.toJulianDay());
        line.setText(PRA::REGION, regionOf(s));
        line.setText(PRA::MAGAZIN, u(shops[s].name));
        line.setText(PRA::LURM, u(products()[p].name));
        line.setDecimal(PRA::SHTUK, Decimal(q));
        if (StoreError code = store.add(line))
            return code;
        order.setDecimal(NEZ::SHTUK, Decimal(q), p + 1); // product p + 1 is at place p + 1
    }
    if (StoreError code = store.add(order))
        return code;
    return addReturn(s, day, order);
}

StoreError addOrders(QDate lastDay) {
    // One sequence runs through all days and shops, so changing the order of the loops changes the
    // quantities.
    Sequence seq;
    // Both ends are included, so going back six days gives seven.
    for (QDate day = lastDay.addDays(-6); day <= lastDay; day = day.addDays(1))
        for (int s = 0; s < int(std::size(shops)); ++s)
            if (StoreError code = addOrder(seq, s, day))
                return code;
    return {};
}

StoreError writeAll(QDate lastOrderDay) {
    using T = Table;
    const auto simple = [](Table t, int count, void (*make)(Record&, int)) {
        return fillIfEmpty({t}, [=] { return addAll(t, count, make); });
    };
    if (StoreError code = simple(T::Region, int(std::size(regionNames)), region))
        return code;
    if (StoreError code = simple(T::Magazin, int(std::size(shops)), shop))
        return code;
    if (StoreError code = simple(T::Lurm, int(products().size()), product))
        return code;
    if (StoreError code = simple(T::Syrje, int(std::size(rawMaterials)), rawMaterial))
        return code;
    if (StoreError code = fillIfEmpty({T::Recept, T::Nerecept}, addRecipes))
        return code;
    // The returns go with the orders they come back from.
    return fillIfEmpty({T::Nezaj, T::Prais, T::Vozvrat}, [=] { return addOrders(lastOrderDay); });
}

} // namespace

StoreError writeDemoBakery(const QString& dir, QDate lastOrderDay) {
    Store& store = useTablesIn(dir);
    std::vector<Table> opened;
    StoreError code;
    // Every table's file is made; those the demo leaves empty are closed again at once,
    // since SQLite attaches fewer files than the bakery has tables.
    const std::vector<Table> filled{Table::Region, Table::Magazin, Table::Lurm,
                                    Table::Syrje,  Table::Recept,  Table::Nerecept,
                                    Table::Nezaj,  Table::Prais,   Table::Vozvrat};
    for (Table t : allTables) {
        const bool wasOpen = store.isOpen(t);
        code = ensureOpen(t);
        if (code)
            break;
        const bool fills = std::ranges::find(filled, t) != filled.end();
        if (!wasOpen && !fills)
            code = store.close(t);
        else if (!wasOpen)
            opened.push_back(t);
        if (code)
            break;
    }
    if (code == 0)
        code = writeAll(lastOrderDay);
    for (Table t : opened)
        std::ignore = store.close(t);
    return code;
}

} // namespace lurm::generate
