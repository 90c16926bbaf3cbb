/*
 * Produces bakery records from a running index and appends them to one table of the record store
 * in a single transaction. Names, days and the links between shops, regions and products are plain
 * arithmetic on the index, so tables filled in separate calls still refer to the same shops and
 * products; amounts come from a small seeded generator. The public filler hands over to a writer
 * that opens or creates the table, builds records in batches, commits or rolls back, and leaves
 * the table open or closed as it found it. The naming functions are shared with callers, who can
 * work out which names a given index was stored under.
 */
#include "generate.h"

#include "data/record.h"
#include "data/store.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <functional>
#include <tuple>

namespace lurm::generate {

namespace {

// The position in the list is the product's identity: reordering it changes which name every
// generated index gets. Its 30 entries match productCount; with a shorter list, indexes below
// productCount would already get numbered names.
const QStringList& products() {
    static const QStringList names{QStringLiteral("Батон нарезной"),
                                   QStringLiteral("Хлеб Дарницкий"),
                                   QStringLiteral("Хлеб Бородинский"),
                                   QStringLiteral("Хлеб пшеничный"),
                                   QStringLiteral("Булка городская"),
                                   QStringLiteral("Калач"),
                                   QStringLiteral("Рогалик"),
                                   QStringLiteral("Плюшка московская"),
                                   QStringLiteral("Сдоба"),
                                   QStringLiteral("Слойка с повидлом"),
                                   QStringLiteral("Ватрушка"),
                                   QStringLiteral("Бублик"),
                                   QStringLiteral("Сушки"),
                                   QStringLiteral("Баранки"),
                                   QStringLiteral("Пирожок с капустой"),
                                   QStringLiteral("Пирожок с яблоком"),
                                   QStringLiteral("Кекс столичный"),
                                   QStringLiteral("Рулет с маком"),
                                   QStringLiteral("Хлеб ржаной"),
                                   QStringLiteral("Хлеб с отрубями"),
                                   QStringLiteral("Лаваш"),
                                   QStringLiteral("Багет"),
                                   QStringLiteral("Чиабатта"),
                                   QStringLiteral("Сухари"),
                                   QStringLiteral("Пряник"),
                                   QStringLiteral("Коврижка"),
                                   QStringLiteral("Круассан"),
                                   QStringLiteral("Ром-баба"),
                                   QStringLiteral("Ёжик сдобный"),
                                   QStringLiteral("Хала")};
    return names;
}

// Twelve names, as many as regionCount, so that regionOfShop() reaches each of them without a
// number suffix.
const QStringList& regions() {
    static const QStringList names{
        QStringLiteral("Центральный"), QStringLiteral("Заречный"),   QStringLiteral("Северный"),
        QStringLiteral("Южный"),       QStringLiteral("Ленинский"),  QStringLiteral("Октябрьский"),
        QStringLiteral("Советский"),   QStringLiteral("Кировский"),  QStringLiteral("Заводской"),
        QStringLiteral("Пригородный"), QStringLiteral("Вокзальный"), QStringLiteral("Садовый")};
    return names;
}

// Thirty names, matching rawMaterialCount, the bound from which recipe lines draw their material.
const QStringList& rawMaterials() {
    static const QStringList names{QStringLiteral("Мука в/с"),    QStringLiteral("Мука 1 с"),
                                   QStringLiteral("Мука ржаная"), QStringLiteral("Дрожжи"),
                                   QStringLiteral("Соль"),        QStringLiteral("Сахар"),
                                   QStringLiteral("Маргарин"),    QStringLiteral("Масло растит."),
                                   QStringLiteral("Яйцо"),        QStringLiteral("Молоко сухое"),
                                   QStringLiteral("Повидло"),     QStringLiteral("Мак"),
                                   QStringLiteral("Изюм"),        QStringLiteral("Патока"),
                                   QStringLiteral("Солод"),       QStringLiteral("Тмин"),
                                   QStringLiteral("Кориандр"),    QStringLiteral("Ванилин"),
                                   QStringLiteral("Капуста"),     QStringLiteral("Яблоки"),
                                   QStringLiteral("Отруби"),      QStringLiteral("Крахмал"),
                                   QStringLiteral("Мёд"),         QStringLiteral("Корица"),
                                   QStringLiteral("Сыворотка"),   QStringLiteral("Кунжут"),
                                   QStringLiteral("Семечки"),     QStringLiteral("Сливки"),
                                   QStringLiteral("Какао"),       QStringLiteral("Орехи")};
    return names;
}

// Extends a list without end by adding the number of completed passes. With the 30 products, index
// 29 is the plain last name, 30 is the first name followed by 1, and 61 is the second name
// followed by 2. The index must not be negative, since it goes straight into the list lookup.
QString numbered(const QStringList& names, int i) {
    const QString base = names[i % names.size()];
    return i < names.size() ? base : QStringLiteral("%1 %2").arg(base).arg(i / names.size());
}

// A small deterministic generator (no dependence on the library's random engines).
class Random {
public:
    // The multiplication spreads neighbouring seeds apart, and the added 1 keeps seed 0 from
    // giving a zero state, from which the shifts and xors of next() could produce nothing but
    // zeros.
    explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Gives 0 to n - 1, so callers add 1 where places or quantities start at one. n must be
    // positive. The remainder is taken unsigned, so the result cannot be negative.
    int below(int n) { return int(next() % std::uint32_t(n)); }

private:
    std::uint32_t m_state;
};

Decimal units(std::int64_t n, int scale) {
    return Decimal::fromUnits(n, scale);
}

// One generated record of each table; `i` counts the records of this run.
void makeRecord(Record& r, std::int64_t i, Random& random) {
    // Fields that the chosen case does not set stay as clear() leaves them; the login tables below
    // rely on this for their missing password hash.
    r.clear();
    const int n = int(i);
    switch (r.table()) {
    case Table::Syrje:
        // Wraps to stay within 1 to 255: index 254 gets 255 and index 255 gets 1 again, while the
        // name goes on being distinct.
        r.setNumber(SYR::N, (n % 255) + 1);
        r.setText(SYR::SYRJE, rawMaterialName(n));
        break;
    case Table::Region:
        r.setText(REG::REGION, regionName(n));
        break;
    case Table::Lurm:
        r.setText(LUR::LURM, productName(n));
        r.setNumber(LUR::N, (n % 255) + 1);
        r.setText(LUR::SORT, QStringList{QStringLiteral("1с"), QStringLiteral("в/с"),
                                         QStringLiteral("р/п")}[n % 3]);
        r.setText(LUR::STYC, n % 4 == 3 ? QStringLiteral(" кГ") : QStringLiteral("шт."));
        r.setDecimal(LUR::VES, units(20 + random.below(80), 2));
        r.setDecimal(LUR::CENA1, units(100 + random.below(700), 2));
        // Derived from the price set just above, so CENA1 must come first. Both work in units of
        // scale 2, and the integer division drops the remainder: 105 units become 126, and 799
        // become 958 (9588 / 10).
        r.setDecimal(LUR::CENA, units(r.decimal(LUR::CENA1).units() * 12 / 10, 2));
        r.setText(LUR::STAND, QStringLiteral("ГОСТ %1-88").arg(27842 + n % 50));
        break;
    case Table::Magazin:
        r.setText(MAG::REGION, regionOfShop(n));
        r.setText(MAG::MAGAZIN, shopName(n));
        // The order headers of NEZAJ repeat this every-third-shop rule, so a change here has to be
        // made there too.
        r.setNumber(MAG::UPAKOVKA, n % 3 == 0 ? 1 : 0);
        r.setText(MAG::ADREC, QStringLiteral("ул. Садовая, %1").arg(1 + n % 200));
        r.setText(MAG::TELEFON, QStringLiteral("%1").arg(200000 + n % 800000));
        r.setText(MAG::PASH_SH, QStringLiteral("40702810%1").arg(100000 + n % 900000));
        r.setText(MAG::BANK, QStringLiteral("Отделение банка № %1").arg(1 + n % 90));
        r.setText(MAG::VILL, QStringLiteral("Энск"));
        r.setText(MAG::INN, QStringLiteral("%1").arg(5400000000LL + n % 1000000));
        r.setText(MAG::OKOHX, QStringLiteral("71100"));
        r.setText(MAG::OKPO, QStringLiteral("%1").arg(10000000 + n % 9000000));
        break;
    // One record per shop and day, all shops of a day before the next day: index 301 is shop 1 on
    // day 1.
    case Table::Nezaj: {
        const int shop = n % shopCount;
        r.setNumber(NEZ::DATA, dayNumber(n / shopCount));
        r.setText(NEZ::REGION, regionOfShop(shop));
        r.setText(NEZ::MAGAZIN, shopName(shop));
        r.setNumber(NEZ::UPAKOVKA, shop % 3 == 0 ? 1 : 0);
        // Places are drawn independently, so two draws may hit the same place and the later
        // quantity replaces the earlier; an order has at most linesPerOrder filled places.
        for (int k = 0; k < linesPerOrder; ++k)
            r.setNumber(NEZ::SHTUK, 1 + random.below(60), 1 + random.below(placeCount));
        break;
    }
    case Table::Prais: {
        // Day by day, each shop's order lines together, shops in a shuffled order; an
        // order names each of its products once (7 is prime to the 30 products).
        const int day = n / linesPerDay;
        const int inDay = n % linesPerDay;
        const int order = inDay / linesPerOrder;
        // 7919 has no common factor with the 300 shops, so the orders of one day reach each shop
        // exactly once; the day term only shifts the sequence. Order 1 of day 1 goes to (7919 +
        // 31) % 300 = 150. A new shopCount must keep this property, or some shops would get two
        // orders a day and others none.
        const int shop = (order * 7919 + day * 31) % shopCount;
        const int first = (order * 13 + day * 17) % productCount;
        r.setNumber(PRA::DATA, dayNumber(day));
        r.setText(PRA::REGION, regionOfShop(shop));
        r.setText(PRA::MAGAZIN, shopName(shop));
        // The remainder binds before the multiplication is applied, so the step is line number
        // times 7. From first product 0 the lines take products 0, 7, 14, 21, 28, 5, 12, 19, 26
        // and 3.
        r.setText(PRA::LURM, productName((first + inDay % linesPerOrder * 7) % productCount));
        r.setNumber(PRA::SHTUK, 1 + random.below(120));
        break;
    }
    case Table::Nerecept:
        // Eight consecutive lines make up one product's composition. The material is drawn at
        // random, so a product may name the same one twice.
        r.setText(NER::LURM, productName(n / 8));
        r.setText(NER::SYRJE, rawMaterialName(random.below(rawMaterialCount)));
        r.setDecimal(NER::RASST, units(1 + random.below(9000), 4));
        break;
    case Table::Recept:
        r.setText(REC::LURM, productName(n));
        r.setDecimal(REC::VES, units(20 + random.below(80), 2));
        r.setNumber(REC::VYHOD, 50 + random.below(150));
        r.setDecimal(REC::VYHOD1, units(100 + random.below(900), 0));
        r.setDecimal(REC::POLUFABR, units(random.below(99999), 3));
        for (int k = 0; k < 8; ++k) {
            // Drawn once and kept, so that both amounts land on the same place. A place drawn
            // again overwrites the earlier pair, which leaves at most eight filled.
            const int place = 1 + random.below(placeCount);
            r.setDecimal(REC::RAS, units(random.below(99999), 2), place);
            r.setDecimal(REC::RASST, units(random.below(9999), 4), place);
        }
        break;
    case Table::Nastroj:
        r.setText(NAS::NAME, QStringLiteral("Generated/%1").arg(n));
        r.setText(NAS::VALUE, QString::number(random.below(99999)));
        break;
    case Table::Polzovat:
        // Users that cannot log in: no password hash, not active.
        r.setText(POL::LOGIN, QStringLiteral("user%1").arg(n));
        r.setText(POL::FIO, QStringLiteral("Пользователь %1").arg(n));
        r.setText(POL::ROL, QStringLiteral("Просмотр"));
        r.setNumber(POL::AKTIV, 0);
        break;
    case Table::Sajt:
        // Shops' logins that cannot log in: no password hash, blocked.
        r.setText(SAJ::MAGAZIN, shopName(int(n % shopCount)));
        // The login carries the running index and stays distinct, while the shop starts over after
        // shopCount records.
        r.setText(SAJ::LOGIN, QStringLiteral("shop%1").arg(n));
        r.setNumber(SAJ::BLOK, 1);
        break;
    case Table::Istorija: {
        // Each order of a day changed at a few places, as a day's typing leaves them.
        const int shop = n / 4 % shopCount;
        // Four consecutive rows belong to one order, and order numbers start at 1. Index 1201 is
        // order 301, which is shop 0 again, now on day 1.
        r.setDecimal(IST::ZAJAVKA, Decimal(n / 4 + 1));
        r.setNumber(IST::DATA, dayNumber(n / 4 / shopCount));
        r.setText(IST::MAGAZIN, shopName(shop));
        // Each row is 1000 later than the one before, so times rise with the index. The cast keeps
        // the product in 64 bits; in int it would overflow after about two million rows.
        r.setDecimal(IST::VREMJA, Decimal(1798761600000LL + std::int64_t(n) * 1000));
        r.setText(IST::KTO, QStringLiteral("user%1").arg(n % 5));
        r.setText(IST::STANCIJA, QStringLiteral("station%1").arg(n % 3));
        // The first of an order's four rows gets action 1, the other three get 2.
        r.setNumber(IST::DEJSTVIE, n % 4 == 0 ? 1 : 2);
        r.setNumber(IST::MESTO, 1 + n % placeCount);
        r.setText(IST::LURM, productName(n % productCount));
        r.setDecimal(IST::BYLO, Decimal(random.below(60)));
        r.setDecimal(IST::STALO, Decimal(random.below(60)));
        break;
    }
    case Table::Postzaj:
        // Every shop's standing orders, Monday to Sunday, ten products each.
        r.setText(POS::MAGAZIN, shopName(n / 7));
        r.setNumber(POS::DEN, 1 + n % 7);
        for (int k = 0; k < linesPerOrder; ++k) {
            // Steps of 7 give ten different products, and each product has its own fixed place,
            // its index plus one. Index 8 is shop 1 on weekday 2: it starts at product 104 % 30 =
            // 14 and fills places 15, 22, 29, 6 and so on.
            const int product = (n * 13 + k * 7) % productCount;
            r.setText(POS::LURM, productName(product), product + 1);
            r.setNumber(POS::SHTUK, 1 + random.below(120), product + 1);
        }
        break;
    case Table::Nevyvoz:
        r.setText(NEV::MAGAZIN, shopName(n));
        // A span of seven days counting both ends, one for each shop; the start days repeat after
        // 333 records.
        r.setNumber(NEV::NACH, dayNumber(n % 333));
        r.setNumber(NEV::KON, dayNumber(n % 333 + 6));
        r.setText(NEV::PRICH, QStringLiteral("Ремонт"));
        break;
    case Table::Postsdel:
        r.setText(PSD::MAGAZIN, shopName(n % shopCount));
        r.setNumber(PSD::DATA, dayNumber(n / shopCount));
        r.setNumber(PSD::NOMER, n + 1);
        r.setNumber(PSD::VERS, 1);
        break;
    case Table::Vozvrat: {
        // A few products of each shop's day come back, as the order lines run: day by
        // day, each shop's returns together.
        const int day = n / returnLinesPerDay;
        const int inDay = n % returnLinesPerDay;
        const int shop = (inDay / returnLinesPerShop * 7919 + day * 31) % shopCount;
        r.setNumber(VOZ::DATA, dayNumber(day));
        r.setText(VOZ::REGION, regionOfShop(shop));
        r.setText(VOZ::MAGAZIN, shopName(shop));
        // The two lines of a shop are neighbours and so lie 7 products apart, which keeps them
        // from naming the same product.
        r.setText(VOZ::LURM, productName((inDay * 7 + day * 17) % productCount));
        r.setNumber(VOZ::SHTUK, 1 + random.below(10));
        break;
    }
    }
}

// Creates the file only when opening reports it missing; any other error goes back untouched, so
// an existing file that fails to open is not replaced. If the creation itself fails, the caller
// still sees the file-not-found error.
StoreError ensureFile(Table t) {
    Store& store = Store::instance();
    if (store.isOpen(t))
        return {};
    StoreError code = store.open(t);
    if (code == Err::FileNotFound && store.create(t) == 0)
        code = store.open(t);
    return code;
}

StoreError writeRecords(Table t, std::int64_t rows, std::uint32_t seed,
                        const std::function<void(Record&, std::int64_t)>& make) {
    Store& store = Store::instance();
    // Must be read before ensureFile(), which opens the table; afterwards there would be no
    // telling whether to close it at the end.
    const bool wasOpen = store.isOpen(t);
    if (StoreError code = ensureFile(t))
        return code;
    // A failure here does not return at once: the loop is skipped and control still reaches the
    // close below.
    StoreError code = store.begin({t}, 10000);
    // Written a batch at a time through the store's bulk path, as a migration writes.
    constexpr std::int64_t batchRecords = 10000;
    std::vector<Record> batch;
    // Created once for the whole run, so the sequence carries on from record to record and across
    // batches. It serves only makeRecord(); a caller's own `make` does not receive it.
    Random random(seed);
    // The index starts at 0 in every call, whatever the table already holds, so filling a table
    // twice repeats the same names and days.
    for (std::int64_t i = 0; code == 0 && i < rows; ++i) {
        batch.emplace_back(t);
        if (make)
            make(batch.back(), i);
        else
            makeRecord(batch.back(), i, random);
        // The second condition writes the incomplete last batch: 25,000 rows go out as 10,000,
        // 10,000 and 5,000. With zero rows the loop does not run and an empty transaction is
        // committed.
        if (std::int64_t(batch.size()) == batchRecords || i + 1 == rows) {
            code = store.addMany(batch);
            batch.clear();
        }
    }
    if (code == 0)
        code = store.commit();
    else if (store.inTransaction()) {
        std::ignore = store.rollback(); // the first error is the one reported
    }
    // Done after the transaction has ended, on success and failure alike; the result is dropped so
    // that it cannot hide the outcome of the writing.
    if (!wasOpen)
        std::ignore = store.close(t);
    return code;
}

} // namespace

// Numbered from 1, so shop 0 is № 1. No list stands behind it, so indexes past shopCount simply go
// on counting.
QString shopName(int i) {
    return QStringLiteral("Магазин № %1").arg(i + 1);
}
QString productName(int i) {
    return numbered(products(), i);
}
QString regionName(int i) {
    return numbered(regions(), i);
}
QString rawMaterialName(int i) {
    return numbered(rawMaterials(), i);
}
// Deals the shops out to the regions in turn: shops 0, 12 and 24 share region 0. Shop, order and
// return records all take the region from here, which keeps them in agreement.
QString regionOfShop(int i) {
    return regionName(i % regionCount);
}
// Julian day numbers run without gaps, so adding d crosses months and years by itself: day 31 is 1
// February 2024.
std::int64_t dayNumber(int d) {
    return QDate(2024, 1, 1).toJulianDay() + d;
}

StoreError fillTable(Table t, std::int64_t rows, std::uint32_t seed) {
    // The empty function selects makeRecord() as the source of the records.
    return writeRecords(t, rows, seed, {});
}

} // namespace lurm::generate
