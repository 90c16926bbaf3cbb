// The store contract: what every back end of the record store does, run once over each
// of them (the fixtures of back_ends.h) on real tables: records, keys, views, filters,
// value checks and transactions.

#include "back_ends.h"
#include "data/filter.h"
#include "data/store.h"
#include "failing_store.h"
#include "record_count.h"
#include "store_steps.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <span>
#include <vector>

using namespace lurm;
using lurm::test::addLine;
using lurm::test::addShop;
using lurm::test::createAndOpen;
using lurm::test::Fault;
using lurm::test::readAll;
using lurm::test::recordCount;
using lurm::test::store;
using lurm::test::StoreCall;
using lurm::test::StoreFault;

namespace {

// Takes its argument by value, so the caller's vector keeps its order and can be compared again in
// the forward direction.
std::vector<std::int64_t> reversed(std::vector<std::int64_t> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

} // namespace

// The parameter is the back end under test. Tests reach it through store() and create the tables
// they need themselves, so no test may count on records left by another.
class StoreContract : public testing::TestWithParam<test::BackEnd*> {
protected:
    void SetUp() override { GetParam()->start(); }
    // Runs even when an ASSERT ended the test body early, so a back end that was started is also
    // stopped.
    void TearDown() override { GetParam()->stop(); }
};

// Follows two shops through their whole life. The same Record object is carried through put() and
// remove(), because the position and version it holds are what the later calls work with.
TEST_P(StoreContract, AddReadWriteAndRemove) {
    createAndOpen(Table::Magazin);
    const std::int64_t first = addShop(QStringLiteral("Колосок"));
    const std::int64_t second = addShop(QStringLiteral("Ромашка"));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(recordCount(store(), Table::Magazin), 2);

    Record r(Table::Magazin);
    ASSERT_EQ(store().reget(r, second), 0);
    EXPECT_EQ(r.text(MAG::MAGAZIN), QStringLiteral("Ромашка"));
    EXPECT_EQ(r.rowId(), second);
    // Kept aside because put() writes the new version into the record itself; without this copy
    // there would be nothing older to compare with.
    const std::int64_t version = r.version();

    r.setText(MAG::ADREC, QStringLiteral("ул. Мира, 5"));
    ASSERT_EQ(store().put(r), 0);
    EXPECT_GT(r.version(), version);
    Record again(Table::Magazin);
    // Typed in lower case and with trailing blanks on purpose: the key must still find "Ромашка",
    // and the version read from the store must equal the one put() left in r.
    again.setText(MAG::MAGAZIN, QStringLiteral("ромашка  "));
    ASSERT_EQ(store().get(again, MAG::MAG_KEY), 0);
    EXPECT_EQ(again.rowId(), second);
    EXPECT_EQ(again.text(MAG::ADREC), QStringLiteral("ул. Мира, 5"));
    EXPECT_EQ(again.version(), r.version());

    // r keeps its position after the removal. Reading, writing and removing by that position must
    // each answer RecordNotFound; above all, put() must not bring the record back as a new one.
    ASSERT_EQ(store().remove(r), 0);
    EXPECT_EQ(store().reget(again, second), Err::RecordNotFound);
    EXPECT_EQ(store().put(r), Err::RecordNotFound);
    EXPECT_EQ(store().remove(r), Err::RecordNotFound);
    EXPECT_EQ(recordCount(store(), Table::Magazin), 1);

    // A position is never given again, not even after the last record went away.
    Record only(Table::Magazin);
    // With second already gone, first is the last record left. Removing it empties the table, and
    // the next shop must still get a position above second, although no stored record shows any
    // longer how far the numbering had come.
    ASSERT_EQ(store().reget(only, first), 0);
    ASSERT_EQ(store().remove(only), 0);
    EXPECT_GT(addShop(QStringLiteral("Новый")), second);
}

// Fills an array field at each index and reads the record back into a fresh object, so equality
// can only come from what was stored and not from what r still holds in memory.
TEST_P(StoreContract, ArraysDecimalsAndDatesRoundTrip) {
    createAndOpen(Table::Recept);
    Record r(Table::Recept);
    r.setText(REC::LURM, QStringLiteral("Хлеб «Дарницкий»"));
    r.setDecimal(REC::VES, *Decimal::parse(u"0.75"));
    r.setNumber(REC::VYHOD, 255);
    // Array elements count from 1 to placeCount inclusive, and each gets a value of its own, so
    // elements stored in the wrong place would show.
    for (int i = 1; i <= placeCount; ++i) {
        // The units are scaled by the second argument: for i = 1, -99999 + 1 = -99998 units with 2
        // decimals is -999.98. For i = 30 the next line stores 30 units with 4 decimals, 0.0030.
        r.setDecimal(REC::RAS, Decimal::fromUnits(-99999 + i, 2), i);
        r.setDecimal(REC::RASST, Decimal::fromUnits(i, 4), i);
    }
    ASSERT_EQ(store().add(r), 0);
    Record back(Table::Recept);
    ASSERT_EQ(store().reget(back, r.rowId()), 0);
    // Comparing whole records finds any field that changed on the way; the two texts checked after
    // it also pin the sign and the trailing zeros of the decimals.
    EXPECT_TRUE(back.sameValues(r));
    EXPECT_EQ(back.decimal(REC::RAS, 1).toString(), QStringLiteral("-999.98"));
    EXPECT_EQ(back.decimal(REC::RASST, 30).toString(), QStringLiteral("0.0030"));
}

TEST_P(StoreContract, CaseTwinsAndTrailingBlanksShareOneKeyValue) {
    createAndOpen(Table::Magazin);
    // Inserted out of order; twins differ only in letter case (Latin, Cyrillic, Ё).
    const QStringList names{
        QStringLiteral("ХЛЕБ"),  QStringLiteral("Ёлка"),   QStringLiteral("bread"),
        QStringLiteral("Хлеб"),  QStringLiteral("ёЛКА"),   QStringLiteral("BREAD"),
        QStringLiteral("Хлеба"), QStringLiteral("Хлеб  "), QStringLiteral("Батон")};
    // Positions by index in names, which the lookups below refer to: 0, 3 and 7 are the spellings
    // of "Хлеб", 1 and 4 of "Ёлка", 2 and 5 of "bread", and 6 is "Хлеба".
    std::vector<std::int64_t> ids;
    for (const QString& n : names)
        ids.push_back(addShop(n));

    View v(Table::Magazin, MAG::MAG_KEY);
    ASSERT_EQ(v.set(), 0);
    QStringList order;
    Record r(Table::Magazin);
    // Ends at the first code other than 0, so a read error would also stop it; the comparison of
    // the whole list then fails because names are absent.
    while (v.next(r) == 0)
        order << r.text(MAG::MAGAZIN);
    // Latin before Cyrillic, Ё before А (code order of the folded text); twins together
    // in the order they were added; the padded name is the same key value as "Хлеб".
    EXPECT_EQ(order, (QStringList{
                         QStringLiteral("bread"), QStringLiteral("BREAD"), QStringLiteral("Ёлка"),
                         QStringLiteral("ёЛКА"), QStringLiteral("Батон"), QStringLiteral("ХЛЕБ"),
                         QStringLiteral("Хлеб"), QStringLiteral("Хлеб"), QStringLiteral("Хлеба")}));

    // What is typed and the position it must lead to. Among twins that is the one added first:
    // "хлеб" gives ids[0], stored as "ХЛЕБ", although ids[3] is nearer in spelling.
    struct Lookup {
        QString typed;
        std::int64_t firstFound;
    };
    for (const Lookup& c :
         {Lookup{QStringLiteral("хлеб"), ids[0]}, Lookup{QStringLiteral("ХЛЕБ   "), ids[0]},
          Lookup{QStringLiteral("ЁЛКА"), ids[1]}, Lookup{QStringLiteral("Bread"), ids[2]},
          Lookup{QStringLiteral("хлебА"), ids[6]}}) {
        Record key(Table::Magazin);
        key.setText(MAG::MAGAZIN, c.typed);
        ASSERT_EQ(store().get(key, MAG::MAG_KEY), 0) << c.typed.toStdString();
        EXPECT_EQ(key.rowId(), c.firstFound) << c.typed.toStdString();

        // get() and a view placed by setAt() must agree on which twin comes first, since both are
        // asked for the same key value.
        ASSERT_EQ(v.setAt(key), 0);
        ASSERT_EQ(v.next(r), 0);
        EXPECT_EQ(r.rowId(), c.firstFound) << c.typed.toStdString();
    }
    Record missing(Table::Magazin);
    // The beginning of a stored name is not a match: get() wants the whole key value, so "Хле"
    // finds neither "Хлеб" nor "Хлеба".
    missing.setText(MAG::MAGAZIN, QStringLiteral("Хле"));
    EXPECT_EQ(store().get(missing, MAG::MAG_KEY), Err::RecordNotFound);
}

// Builds the expected order in memory with a stable sort and holds the view to it in both
// directions, from its ends, from a key value and from a single record.
TEST_P(StoreContract, CompositeKeyOrderAcrossManyDuplicates) {
    createAndOpen(Table::Prais);
    // Enough rows for several read-ahead batches, with long runs of one key value so
    // that the seek inside duplicates is exercised.
    struct Line {
        QString shop;
        std::int64_t date;
        std::int64_t id;
    };
    std::vector<Line> lines;
    const QStringList shops{QStringLiteral("Ромашка"), QStringLiteral("колосок"),
                            QStringLiteral("КОЛОСОК"), QStringLiteral("Астра")};
    // One transaction for all 700 lines; outside it each add would commit on its own.
    ASSERT_EQ(store().begin({Table::Prais}, 1000), 0);
    for (int i = 0; i < 700; ++i) {
        // Since 7 leaves 3 when divided by 4, i = 0, 1, 2, 3 picks shops 0, 3, 2, 1, so all four
        // take turns. The two spellings of "колосок" fold together and make up half of the lines.
        const QString& shop = shops[(i * 7) % shops.size()];
        // Every third line gets offset 1 and the others i % 5, so nearly half of the lines share
        // offset 1. For example, i = 3 gives 1, i = 4 gives 4 and i = 5 gives 0. That makes the
        // long runs of one shop and date.
        const std::int64_t date = 2460000 + (i % 3 == 0 ? 1 : i % 5);
        lines.push_back({shop, date, addLine(shop, date)});
    }
    ASSERT_EQ(store().commit(), 0);
    std::vector<Line> sorted = lines;
    // The sort must be stable: lines with equal shop and date keep the order they were added in,
    // which is how the key orders its duplicates. toUpper() stands in for the folding, so
    // "колосок" and "КОЛОСОК" compare equal.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Line& a, const Line& b) {
        return std::tuple(a.shop.toUpper(), a.date) < std::tuple(b.shop.toUpper(), b.date);
    });
    std::vector<std::int64_t> expected;
    for (const Line& l : sorted)
        expected.push_back(l.id);

    View v(Table::Prais, PRA::MAG_KEY);
    ASSERT_EQ(v.set(), 0);
    EXPECT_EQ(readAll(v, true), expected);
    ASSERT_EQ(v.set(), 0);
    EXPECT_EQ(readAll(v, false), reversed(expected))
        << "after set(), reading backward gives the last";
    ASSERT_EQ(v.setToEnd(), 0);
    Record r(Table::Prais);
    // A next() at the end reports NoRecord and does no harm: backward reading still gives every
    // line, the last one first.
    EXPECT_EQ(v.next(r), Err::NoRecord);
    EXPECT_EQ(readAll(v, false), reversed(expected));

    // setAt: next reads the first line at or after the key value, previous the last before.
    for (std::size_t at : {std::size_t(0), std::size_t(1), std::size_t(250), sorted.size() - 1}) {
        Record key(Table::Prais);
        // The shop is given in lower case, so placing the view depends on the folded value and not
        // on the spelling stored in the line.
        key.setText(PRA::MAGAZIN, sorted[at].shop.toLower());
        key.setNumber(PRA::DATA, sorted[at].date);
        const auto first = std::find_if(sorted.begin(), sorted.end(), [&](const Line& l) {
            return l.shop.toUpper() == sorted[at].shop.toUpper() && l.date == sorted[at].date;
        });
        const std::size_t firstIndex = std::size_t(first - sorted.begin());
        ASSERT_EQ(v.setAt(key), 0);
        ASSERT_EQ(v.next(r), 0);
        EXPECT_EQ(r.rowId(), expected[firstIndex]);
        // The view is placed anew because the next() above has moved it; previous() would
        // otherwise start from the line just read.
        ASSERT_EQ(v.setAt(key), 0);
        if (firstIndex == 0) {
            EXPECT_EQ(v.previous(r), Err::NoRecord);
        } else {
            ASSERT_EQ(v.previous(r), 0);
            EXPECT_EQ(r.rowId(), expected[firstIndex - 1]);
        }
    }

    // resetTo: the next read in either direction is the record itself; then the view
    // moves on from it, and turning round gives its neighbours.
    for (std::size_t at : {std::size_t(0), std::size_t(99), std::size_t(400), sorted.size() - 1}) {
        // Unlike setAt(), this names one line by its position. Inside a run of duplicates the next
        // read must be that very line, not the first of the run.
        ASSERT_EQ(v.resetTo(expected[at]), 0);
        ASSERT_EQ(v.next(r), 0);
        EXPECT_EQ(r.rowId(), expected[at]);
        // Walks on over at most 39 lines, for at = 99 those from 100 to 138, to show that the
        // order holds after a placement in the middle of duplicates. For the last line the loop
        // does not run at all.
        for (std::size_t k = at + 1; k < std::min(sorted.size(), at + 40); ++k) {
            ASSERT_EQ(v.next(r), 0);
            ASSERT_EQ(r.rowId(), expected[k]);
        }
        ASSERT_EQ(v.resetTo(expected[at]), 0);
        ASSERT_EQ(v.previous(r), 0);
        EXPECT_EQ(r.rowId(), expected[at]);
        if (at > 0) {
            // After the record itself, going back gives the line before it, and turning round
            // gives the record again: a change of direction neither skips a line nor repeats the
            // current one. The first line has no neighbour in front and is left out.
            ASSERT_EQ(v.previous(r), 0);
            EXPECT_EQ(r.rowId(), expected[at - 1]);
            ASSERT_EQ(v.next(r), 0);
            EXPECT_EQ(r.rowId(), expected[at]);
        }
    }
    EXPECT_EQ(v.resetTo(999999), Err::RecordNotFound);
}

TEST_P(StoreContract, StoredOrderAndOtherKeys) {
    createAndOpen(Table::Prais);
    const std::int64_t a = addLine(QStringLiteral("Б"), 3, QStringLiteral("Сушки"));
    const std::int64_t b = addLine(QStringLiteral("А"), 2, QStringLiteral("Батон"));
    const std::int64_t c = addLine(QStringLiteral("В"), 1, QStringLiteral("Сушки"));
    // A key of -1 stands for no key: the records come in stored order, here the order they were
    // added in.
    View stored(Table::Prais, -1);
    EXPECT_EQ(readAll(stored, true), (std::vector<std::int64_t>{a, b, c}));
    // "Батон" comes first, then the two "Сушки" lines. Their product is equal, so a stays ahead of
    // c because it was added earlier, although its date is later.
    View byProduct(Table::Prais, PRA::LUR_KEY);
    EXPECT_EQ(readAll(byProduct, true), (std::vector<std::int64_t>{b, a, c}));
    // By shop the order is А, Б, В, that is b, a, c, and it is read backward here, which gives c,
    // a, b.
    View byShopProduct(Table::Prais, PRA::MAG_LUR_KEY);
    EXPECT_EQ(readAll(byShopProduct, false), (std::vector<std::int64_t>{c, a, b}));
}

TEST_P(StoreContract, FilterArgumentsAreReadAtEverySet) {
    createAndOpen(Table::Prais);
    std::vector<std::int64_t> day1;
    std::vector<std::int64_t> day2;
    for (int i = 0; i < 60; ++i) {
        const QString shop = QStringLiteral("Магазин %1").arg(i % 7);
        day1.push_back(addLine(shop, 100));
        day2.push_back(addLine(shop, 200));
    }
    std::int64_t workDate = 100;
    // The variable is a function that captures workDate by reference, so the filter is compiled
    // once and still sees later values. workDate must outlive each view that uses the filter.
    const FilterVariables variables{
        {QStringLiteral("workdate"), [&] { return QVariant::fromValue<qint64>(workDate); }}};
    View v(Table::Prais, PRA::MAG_KEY,
           compileFilter(QStringLiteral("PRA:data = workdate"), Table::Prais, variables).filter);
    ASSERT_EQ(v.set(), 0);
    std::vector<std::int64_t> got = readAll(v, true);
    std::vector<std::int64_t> want = day1;
    // The view delivers the lines by shop, whereas day1 holds them in the order added. Positions
    // grow with each add, so sorting by position makes the two comparable.
    std::ranges::sort(got);
    EXPECT_EQ(got, want);

    workDate = 200; // takes effect at the next set, not in the middle of a scan
    Record r(Table::Prais);
    // The view was set while workDate was 100, so stepping back from the end must still give a
    // line of the first day although the variable has changed.
    EXPECT_EQ(v.previous(r), 0);
    EXPECT_TRUE(std::ranges::find(day1, r.rowId()) != day1.end());
    ASSERT_EQ(v.set(), 0);
    got = readAll(v, false);
    std::ranges::sort(got);
    EXPECT_EQ(got, day2);

    // A record that does not pass the filter: resetTo still places the view by its key.
    ASSERT_EQ(v.resetTo(day1[10]), 0);
    ASSERT_EQ(v.next(r), 0);
    EXPECT_EQ(r.number(PRA::DATA), 200);
    EXPECT_GE(r.text(PRA::MAGAZIN), QStringLiteral("Магазин 3"));

    v.setFilter(
        compileFilter(QStringLiteral("PRA:data = 100 and PRA:magazin = 'Магазин 2'"), Table::Prais)
            .filter);
    // A filter put into an existing view is used from this set() on. Of i = 0 to 59, nine leave 2
    // when divided by 7 (2, 9, and so on to 58), hence the nine lines of "Магазин 2" expected for
    // date 100.
    ASSERT_EQ(v.set(), 0);
    EXPECT_EQ(readAll(v, true).size(), 9u);
}

TEST_P(StoreContract, ViewsKeepTheirPlacesWhileTheTableIsWritten) {
    createAndOpen(Table::Prais);
    std::vector<std::int64_t> ids;
    // One shop with dates 10 to 109, so the date alone decides the key order, and ids[i] has date
    // 10 + i. Even dates fall on even indexes.
    for (int i = 0; i < 100; ++i)
        ids.push_back(addLine(QStringLiteral("Ромашка"), 10 + i));

    View walker(Table::Prais, PRA::MAG_KEY);
    View other(Table::Prais, PRA::MAG_KEY);
    Record r(Table::Prais);
    ASSERT_EQ(other.set(), 0);
    ASSERT_EQ(other.next(r), 0);
    // The other view is left standing on ids[1], date 11. That line is odd and survives the walk,
    // while its neighbours ids[0] and ids[2] are both removed.
    ASSERT_EQ(other.next(r), 0);
    EXPECT_EQ(r.rowId(), ids[1]);

    // Delete every other line while reading, as the cascading delete does.
    ASSERT_EQ(walker.set(), 0);
    int seen = 0;
    while (walker.next(r) == 0) {
        ++seen;
        if (r.number(PRA::DATA) % 2 == 0) {
            // This removes the very line the walker stands on. The next read must go on from that
            // line's place in the key order, without depending on the record still being there.
            ASSERT_EQ(store().remove(r), 0);
        }
        // By now the walker has read dates 10 to 39. Date 5 sorts behind it and date 501 ahead, so
        // it meets only the second: 100 + 1 = 101 lines seen. Of all of them 50 odd dates and the
        // two new lines remain, 52.
        if (seen == 30) { // a line added behind the walker is not met; one ahead of it is
            addLine(QStringLiteral("Ромашка"), 5);
            addLine(QStringLiteral("Ромашка"), 501);
        }
    }
    EXPECT_EQ(seen, 101);
    EXPECT_EQ(recordCount(store(), Table::Prais), 52);

    // The other view goes on from its own place and does not see deleted lines.
    ASSERT_EQ(other.next(r), 0);
    // The line after ids[1] was ids[2], which is gone, so ids[3] follows. Going back from there
    // passes over ids[2] again, and beyond ids[1] comes the new line with date 5 in place of the
    // removed ids[0].
    EXPECT_EQ(r.rowId(), ids[3]);
    ASSERT_EQ(other.previous(r), 0);
    EXPECT_EQ(r.rowId(), ids[1]);
    ASSERT_EQ(other.previous(r), 0);
    EXPECT_EQ(r.number(PRA::DATA), 5);

    // Closing the table ends every view on it; they work again once it is reopened.
    ASSERT_EQ(store().close(Table::Prais), 0);
    // The view object outlives the closing of its table. It reports NotOpen until the table is
    // open again and then needs a set() before it reads from the start.
    EXPECT_EQ(other.next(r), Err::NotOpen);
    ASSERT_EQ(store().open(Table::Prais), 0);
    ASSERT_EQ(other.set(), 0);
    ASSERT_EQ(other.next(r), 0);
    EXPECT_EQ(r.number(PRA::DATA), 5);
}

TEST_P(StoreContract, ValuesThatDoNotFitAreRefused) {
    createAndOpen(Table::Lurm);
    struct Case {
        const char* what;
        std::function<void(Record&)> set;
        bool fits;
    };
    // Pairs that sit just inside and just outside a limit. The letter 0x0416 takes two bytes in
    // UTF-8, so 25 of them show that the width counts characters. The last two cases overflow:
    // 4294967296 squared is 2 to the 64th, and INT64_MAX / 10 fits as a whole number but not once
    // counted in hundredths. Both must be refused rather than wrap round to a small value that
    // would fit.
    const std::vector<Case> cases{
        {"25 characters", [](Record& r) { r.setText(LUR::LURM, QString(25, QChar(0x0416))); },
         true},
        {"26 characters", [](Record& r) { r.setText(LUR::LURM, QString(26, QLatin1Char('x'))); },
         false},
        {"trailing blanks beyond the width",
         [](Record& r) {
             // 25 letters and 3 blanks make 28 characters, yet the value fits: trailing blanks are
             // not counted against the width.
             r.setText(LUR::LURM, QString(25, QLatin1Char('x')) + QStringLiteral("   "));
         },
         true},
        {"character outside Windows-1251",
         [](Record& r) { r.setText(LUR::STAND, QStringLiteral("ГОСТ ★")); }, false},
        {"Windows-1251 punctuation",
         [](Record& r) { r.setText(LUR::STAND, QStringLiteral("«ГОСТ» № 5 — ok")); }, true},
        {"byte 255", [](Record& r) { r.setNumber(LUR::N, 255); }, true},
        {"byte 256", [](Record& r) { r.setNumber(LUR::N, 256); }, false},
        {"byte -1", [](Record& r) { r.setNumber(LUR::N, -1); }, false},
        {"decimal 9.99", [](Record& r) { r.setDecimal(LUR::CENA, *Decimal::parse(u"9.99")); },
         true},
        {"decimal -9.99", [](Record& r) { r.setDecimal(LUR::CENA, *Decimal::parse(u"-9.99")); },
         true},
        {"decimal 10.00", [](Record& r) { r.setDecimal(LUR::CENA, *Decimal::parse(u"10")); },
         false},
        {"a product beyond any decimal",
         [](Record& r) { r.setDecimal(LUR::CENA, Decimal(4294967296) * Decimal(4294967296)); },
         false},
        {"a whole number beyond the decimal's units",
         [](Record& r) { r.setNumber(LUR::CENA, INT64_MAX / 10); }, false},
    };
    for (const Case& c : cases) {
        Record r(Table::Lurm);
        // Set before the case's own change, so a case about the name replaces it and the others
        // have an ordinary one. The name repeats between cases, which this table accepts.
        r.setText(LUR::LURM, QStringLiteral("Батон"));
        c.set(r);
        // Counted anew for each case, because the cases that fit leave their records in the table.
        const std::int64_t before = recordCount(store(), Table::Lurm);
        const StoreError code = store().add(r);
        if (c.fits) {
            EXPECT_EQ(code, 0) << c.what;
            continue;
        }
        EXPECT_EQ(code.code, Err::ValueTooLarge) << c.what;
        EXPECT_FALSE(code.text.isEmpty());
        EXPECT_EQ(recordCount(store(), Table::Lurm), before) << c.what;
    }
    // put() checks as well and leaves the stored record as it was.
    Record r(Table::Lurm);
    r.setText(LUR::LURM, QStringLiteral("Сушки"));
    ASSERT_EQ(store().add(r), 0);
    // The refused value stays in r in memory only. N was never set before the record was added, so
    // the stored copy must still read 0.
    r.setNumber(LUR::N, 300);
    EXPECT_EQ(store().put(r), Err::ValueTooLarge);
    Record back(Table::Lurm);
    ASSERT_EQ(store().reget(back, r.rowId()), 0);
    EXPECT_EQ(back.number(LUR::N), 0);
}

TEST_P(StoreContract, ManyRecordsAddedAtOnceAreStoredAsOneByOne) {
    createAndOpen(Table::Magazin);
    const std::int64_t before = addShop(QStringLiteral("Колосок"));
    // Texts with what a bulk copy must carry over as it is: a backslash, the copy's own
    // mark of an empty value among them.
    const std::vector<QString> names{QStringLiteral("Ромашка"), QStringLiteral("Бр\\Nус"),
                                     QStringLiteral("Абрикос \\"), QStringLiteral("Яблоко  ")};
    std::vector<Record> shops;
    for (const QString& name : names) {
        shops.emplace_back(Table::Magazin);
        shops.back().setText(MAG::MAGAZIN, name);
        shops.back().setText(MAG::ADREC, QStringLiteral("ул. Мира, 5"));
        shops.back().setNumber(MAG::UPAKOVKA, 1);
    }
    // The records are changed by the call: it writes into each the position and version it was
    // stored with, which the loop below relies on.
    ASSERT_EQ(store().addMany(shops), 0);
    std::int64_t last = before;
    for (std::size_t i = 0; i < shops.size(); ++i) {
        // last starts at the position of the shop added singly, so the check covers both the order
        // within the batch and that the batch follows what was there before.
        EXPECT_GT(shops[i].rowId(), last) << "in the order given, after the earlier records";
        last = shops[i].rowId();
        Record back(Table::Magazin);
        ASSERT_EQ(store().reget(back, shops[i].rowId()), 0);
        // The stored text comes back without trailing blanks, so "Яблоко  " must read as "Яблоко";
        // the backslashes must come back unchanged.
        EXPECT_EQ(back.text(MAG::MAGAZIN), names[i].trimmed());
        EXPECT_EQ(back.number(MAG::UPAKOVKA), 1);
        EXPECT_EQ(back.version(), shops[i].version());
        // Written over as a record that add() stored.
        back.setText(MAG::ADREC, QStringLiteral("ул. Лесная, 1"));
        EXPECT_EQ(store().put(back), 0);
    }
    // The key copies are written too: the key finds them, without regard to case.
    Record key(Table::Magazin);
    key.setText(MAG::MAGAZIN, QStringLiteral("ЯБЛОКО"));
    ASSERT_EQ(store().get(key, MAG::MAG_KEY), 0);
    EXPECT_EQ(key.rowId(), shops[3].rowId());
    View byName(Table::Magazin, MAG::MAG_KEY);
    // The expected order by name is "Абрикос \", "Бр\Nус", "Колосок", "Ромашка", "Яблоко". The
    // shop added singly stands in the middle, so records from both ways of adding share one key.
    EXPECT_EQ(readAll(byName, true),
              (std::vector<std::int64_t>{shops[2].rowId(), shops[1].rowId(), before,
                                         shops[0].rowId(), shops[3].rowId()}));
}

TEST_P(StoreContract, ManyRecordsAddedAtOnceGoInTogetherOrNotAtAll) {
    createAndOpen(Table::Nezaj);
    // Builds one order for a shop and a day. The table accepts a shop only once per day, which is
    // what the first case below runs into.
    const auto order = [](const char* shop, std::int64_t day) {
        Record r(Table::Nezaj);
        r.setText(NEZ::MAGAZIN, QString::fromUtf8(shop));
        r.setNumber(NEZ::DATA, day);
        return r;
    };
    const std::int64_t day = QDate(2024, 3, 1).toJulianDay();
    struct Case {
        const char* what;
        std::vector<Record> records;
        int refused;
    };
    std::vector<Case> cases;
    // The first two orders are good and only the third repeats the first, so a back end that
    // stored records as it went would leave two behind.
    cases.push_back({"one order per shop and day",
                     {order("Колосок", day), order("Ромашка", day), order("Колосок", day)},
                     Err::DuplicateKey});
    cases.push_back(
        {"a value that does not fit",
         {order("Колосок", day), order(QString(80, QLatin1Char('x')).toUtf8().constData(), day)},
         Err::ValueTooLarge});
    for (bool inTransaction : {false, true}) {
        // Copied for each round, as addMany() writes into the records it is given and both rounds
        // must start from the same ones.
        for (Case c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.what << (inTransaction ? ", in a transaction" : ""));
            if (inTransaction) {
                ASSERT_EQ(store().begin({Table::Nezaj}, 1000), 0);
            }
            EXPECT_EQ(store().addMany(c.records).code, c.refused);
            if (inTransaction) {
                // A refused addMany() leaves the caller's transaction open, and ending it is the
                // caller's part; the rollback must therefore still succeed. Outside a transaction,
                // the check after it shows that the call left none of its own open.
                EXPECT_EQ(store().rollback(), 0);
            }
            EXPECT_FALSE(store().inTransaction());
            EXPECT_EQ(recordCount(store(), Table::Nezaj), 0);
        }
    }
    // The same orders on days of their own go in, and an order of another table is refused.
    std::vector<Record> fine{order("Колосок", day), order("Колосок", day + 1)};
    EXPECT_EQ(store().addMany(fine), 0);
    EXPECT_EQ(recordCount(store(), Table::Nezaj), 2);
    // The first order would be accepted by itself. What matters is that the batch fails and that
    // this order is not kept; which code is reported is left open here.
    std::vector<Record> mixed{order("Ромашка", day), Record(Table::Prais)};
    EXPECT_TRUE(store().addMany(mixed).failed());
    EXPECT_EQ(recordCount(store(), Table::Nezaj), 2);
    std::vector<Record> notOpen{Record(Table::Syrje)};
    EXPECT_EQ(store().addMany(notOpen).code, Err::NotOpen);
}

TEST_P(StoreContract, CommitKeepsAndRollbackUndoesBothTables) {
    createAndOpen(Table::Nezaj);
    createAndOpen(Table::Prais);
    // NEZAJ is open and SYRJE is not. One unusable table refuses the whole call, and no
    // transaction may be left open for the other.
    EXPECT_EQ(store().begin({Table::Nezaj, Table::Syrje}, 100), Err::NotOpen);
    EXPECT_FALSE(store().inTransaction());

    ASSERT_EQ(store().begin({Table::Prais, Table::Nezaj}, 1000), 0);
    EXPECT_TRUE(store().inTransaction());
    // Transactions do not nest. The refused call must not disturb the one already running, whose
    // writes and rollback follow.
    EXPECT_EQ(store().begin({Table::Prais}, 10), Err::Transaction);
    Record order(Table::Nezaj);
    order.setText(NEZ::MAGAZIN, QStringLiteral("Ромашка"));
    ASSERT_EQ(store().add(order), 0);
    addLine(QStringLiteral("Ромашка"), 1);
    ASSERT_EQ(store().rollback(), 0);
    EXPECT_FALSE(store().inTransaction());
    EXPECT_EQ(recordCount(store(), Table::Nezaj), 0);
    EXPECT_EQ(recordCount(store(), Table::Prais), 0);
    EXPECT_EQ(store().commit(), Err::Transaction);

    ASSERT_EQ(store().begin({Table::Nezaj, Table::Prais}, 1000), 0);
    // The same order goes in a second time. Shop and day are unique here, so this would be refused
    // as a duplicate if the rollback had left the first one behind.
    ASSERT_EQ(store().add(order), 0);
    addLine(QStringLiteral("Ромашка"), 1);
    ASSERT_EQ(store().commit(), 0);
    // Both are kept: reopened, the tables hold them.
    ASSERT_EQ(store().close(Table::Nezaj), 0);
    ASSERT_EQ(store().open(Table::Nezaj), 0);
    EXPECT_EQ(recordCount(store(), Table::Nezaj), 1);
    ASSERT_EQ(store().close(Table::Prais), 0);
    ASSERT_EQ(store().open(Table::Prais), 0);
    EXPECT_EQ(recordCount(store(), Table::Prais), 1);

    // Outside a transaction every write commits on its own.
    addLine(QStringLiteral("Ромашка"), 2);
    EXPECT_FALSE(store().inTransaction());
    ASSERT_EQ(store().close(Table::Prais), 0);
    ASSERT_EQ(store().open(Table::Prais), 0);
    EXPECT_EQ(recordCount(store(), Table::Prais), 2);
}

namespace {

// Every record of the orders and their lines, in stored order, as "position shop pieces"
// (or without the position).
QStringList ordersAndLines(bool withPositions = true) {
    QStringList out;
    for (Table t : {Table::Nezaj, Table::Prais}) {
        View all(t, -1);
        // An EXPECT and not an ASSERT, because an ASSERT returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(all.set(), 0);
        Record r(t);
        while (all.next(r) == 0)
            out << (withPositions ? QString::number(r.rowId()) + u' ' : QString()) +
                       r.text(t == Table::Nezaj ? int(NEZ::MAGAZIN) : int(PRA::MAGAZIN)) +
                       (t == Table::Nezaj ? QString()
                                          : u' ' + QString::number(r.number(PRA::SHTUK)));
    }
    return out;
}

// One transaction with a write of every kind, as an order's save, change and removal
// make them, the last two taking away the line at `linePosition` and the lines of two
// pieces; after a failed write it rolls back, as they do.
StoreError writeOfEveryKind(std::int64_t linePosition) {
    Store& s = store();
    if (StoreError e = s.begin({Table::Nezaj, Table::Prais}, 1000); e.failed())
        return e;
    // The steps are kept in a function of their own so that each can return at its first error
    // while the rollback stands in one place below. A begin() that fails returns earlier, since
    // there is then nothing to roll back.
    const auto steps = [&s, linePosition]() -> StoreError {
        Record order(Table::Nezaj);
        order.setText(NEZ::MAGAZIN, QStringLiteral("Колосок"));
        if (StoreError e = s.add(order); e.failed())
            return e;
        Record line(Table::Prais);
        line.setText(PRA::MAGAZIN, QStringLiteral("Колосок"));
        line.setNumber(PRA::SHTUK, 4);
        if (StoreError e = s.add(line); e.failed())
            return e;
        // add() has put the position and version into line, so the same object can be written
        // again. The change from 4 pieces to 5 lets the final contents show that the put took
        // place as well as the add.
        line.setNumber(PRA::SHTUK, 5);
        if (StoreError e = s.put(line); e.failed())
            return e;
        Record first(Table::Prais);
        // Read afresh before removal, so that first carries the position and current version of
        // the stored line.
        if (StoreError e = s.reget(first, linePosition); e.failed())
            return e;
        if (StoreError e = s.remove(first); e.failed())
            return e;
        std::int64_t removed = 0;
        return s.removeSome(Table::Prais,
                            compileFilter(QStringLiteral("PRA:shtuk = 2"), Table::Prais).filter, 10,
                            removed);
    };
    if (StoreError e = steps(); e.failed()) {
        // The result is dropped on purpose: the caller should see the error that stopped the work,
        // not what the rollback said.
        std::ignore = s.rollback();
        return e;
    }
    // No rollback follows a commit that fails; the store itself must then have ended the
    // transaction, which the test checks with inTransaction().
    return s.commit();
}

// Every order and line removed on a connection of its own, as the removal of old data
// does; going away uncommitted, the removal rolls back.
StoreError removalApart() {
    std::unique_ptr<ApartRemoval> removal;
    const Table tables[] = {Table::Prais, Table::Nezaj};
    if (StoreError e = store().beginApart(tables, 1000, QStringLiteral("Removal"), removal);
        e.failed())
        return e;
    // Lines are removed before orders, so a failure at the orders comes when the lines are already
    // gone within the transaction, and those must come back.
    for (Table t : tables) {
        std::int64_t removed = 0;
        // The empty filter selects all records. The limit of 100 is far above the few records of
        // the test, so one call for each table is enough.
        if (StoreError e = removal->removeSome(t, {}, 100, removed); e.failed())
            return e;
    }
    return removal->commit();
}

} // namespace

// Whichever call of a transaction fails, nothing of it stays: the calls before it are
// rolled back, a commit that fails leaves no transaction open, and the store goes on.
TEST_P(StoreContract, AFailedWriteOrCommitLeavesNothingOfItsTransaction) {
    createAndOpen(Table::Nezaj);
    createAndOpen(Table::Prais);
    Record order(Table::Nezaj);
    order.setText(NEZ::MAGAZIN, QStringLiteral("Ромашка"));
    ASSERT_EQ(store().add(order), 0);
    const std::int64_t line = addLine(QStringLiteral("Ромашка"), 1, QStringLiteral("Батон"), 1);
    addLine(QStringLiteral("Ромашка"), 1, QStringLiteral("Сушки"), 2);
    // Taken with positions, so a record that was removed and added again with the same contents
    // would still be told from one that was never touched.
    const QStringList before = ordersAndLines();

    struct Case {
        bool apart; // the removal on a connection of its own, else the store's transaction
        Fault fault;
    };
    // One case for each writing call of writeOfEveryKind(), its begin and its commit, in the order
    // they run. Later cases have more work to undo. A write added to that function needs a case
    // here.
    const Case cases[] = {
        {false, {StoreCall::Begin, Table::Prais}},
        {false, {StoreCall::Add, Table::Nezaj}},
        {false, {StoreCall::Add, Table::Prais}},
        {false, {StoreCall::Put, Table::Prais}},
        {false, {StoreCall::Remove, Table::Prais}},
        {false, {StoreCall::RemoveSome, Table::Prais}},
        {false, {StoreCall::Commit, Table::Nezaj}},
        {true, {StoreCall::Begin, Table::Nezaj}},
        {true, {StoreCall::RemoveSome, Table::Nezaj}},
        {true, {StoreCall::Commit, Table::Prais}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.apart ? "apart: " : "") << c.fault);
        {
            // Lives only in this inner block, so the checks after it read the tables with the
            // fault no longer in force.
            StoreFault fault(c.fault);
            const StoreError e = c.apart ? removalApart() : writeOfEveryKind(line);
            // The planted error must arrive with its own code and text; an error from the rollback
            // must not take its place.
            EXPECT_EQ(e.code, c.fault.error.code);
            EXPECT_EQ(e.text, c.fault.error.text);
        }
        EXPECT_FALSE(store().inTransaction());
        EXPECT_EQ(ordersAndLines(), before);
    }

    // Nothing of the failures is left in the way: both run whole now.
    ASSERT_EQ(writeOfEveryKind(line), 0);
    // Compared without positions, since these checks are about contents and the failed runs may
    // have used up numbers. Of the first lines, one goes by its position and the other because it
    // has two pieces, so only the new line with 5 pieces is left.
    EXPECT_EQ(ordersAndLines(false),
              (QStringList{QStringLiteral("Ромашка"), QStringLiteral("Колосок"),
                           QStringLiteral("Колосок 5")}));
    ASSERT_EQ(removalApart(), 0);
    EXPECT_TRUE(ordersAndLines().isEmpty());
}

TEST_P(StoreContract, ResetAtAGoneRecordReadsItsNeighbours) {
    createAndOpen(Table::Prais);
    std::vector<std::int64_t> ids;
    for (int day = 1; day <= 5; ++day)
        ids.push_back(addLine(QStringLiteral("Ромашка"), day));
    View v(Table::Prais, PRA::MAG_KEY);
    Record third(Table::Prais);
    // Read while the record exists: this copy still holds the key values and position after the
    // removal, and resetAt() needs nothing else to find the place.
    ASSERT_EQ(store().reget(third, ids[2]), 0);
    Record r(Table::Prais);
    ASSERT_EQ(v.resetAt(third), 0);
    ASSERT_EQ(v.previous(r), 0);
    EXPECT_EQ(r.rowId(), ids[2]);

    ASSERT_EQ(store().remove(third), 0);
    // resetTo() has only a position to go by and must look the record up, so it fails for a
    // removed one where resetAt() still works.
    EXPECT_EQ(v.resetTo(ids[2]), Err::RecordNotFound);
    ASSERT_EQ(v.resetAt(third), 0);
    ASSERT_EQ(v.next(r), 0);
    EXPECT_EQ(r.rowId(), ids[3]);
    ASSERT_EQ(v.resetAt(third), 0);
    ASSERT_EQ(v.previous(r), 0);
    EXPECT_EQ(r.rowId(), ids[1]);
}

TEST_P(StoreContract, QuickScanReadsTheSameRecords) {
    createAndOpen(Table::Prais);
    ASSERT_EQ(store().begin({Table::Prais}, 1000), 0);
    // 13 shops and 17 days give 221 different pairs, so 3000 lines make runs of 13 or 14 equal
    // keys and the order within duplicates is compared too.
    for (int i = 0; i < 3000; ++i)
        addLine(QStringLiteral("Магазин %1").arg(i % 13), i % 17);
    ASSERT_EQ(store().commit(), 0);
    View v(Table::Prais, PRA::MAG_KEY);
    const std::vector<std::int64_t> normal = readAll(v, true);
    store().setQuickScan(Table::Prais, true);
    ASSERT_EQ(v.set(), 0);
    EXPECT_EQ(readAll(v, true), normal);
    // Switched off again, so that the setting does not stay on for the table after the comparison.
    store().setQuickScan(Table::Prais, false);
    // Without this, two scans that both came back short or empty would agree and pass.
    EXPECT_EQ(normal.size(), 3000u);
}

// The filter language worked out without any back end is the oracle: for every
// expression of the table, a view selects exactly the records the evaluator passes, in
// key order.
TEST_P(StoreContract, FiltersSelectWhatTheEvaluatorPasses) {
    createAndOpen(Table::Prais);
    const QString shops[] = {QStringLiteral("Ромашка"), QStringLiteral("ромашка  "),
                             QStringLiteral("Берёзка"), QStringLiteral("Zebra"), QString()};
    // The three remainders 5, 7 and 11 run independently, so the fields are mixed in many
    // combinations. The shops include case twins, trailing blanks and an empty name, which the
    // expressions below ask for.
    for (int i = 0; i < 60; ++i)
        addLine(shops[i % 5], 100 + i % 7, i % 3 ? QStringLiteral("Батон") : QStringLiteral("Хлеб"),
                i % 11);
    std::int64_t day = 102;
    QString shop = QStringLiteral("Ромашка");
    // Both variables are read through references, and the same compiled filter serves the
    // evaluator and the back end, so both see the same values.
    const FilterVariables variables{
        {QStringLiteral("day"), [&] { return QVariant::fromValue<qint64>(day); }},
        {QStringLiteral("shop"), [&] { return QVariant(shop); }}};
    const char* const expressions[] = {
        "PRA:data = day",
        "PRA:data >= day and PRA:data <= 104",
        "PRA:data <> day or PRA:shtuk > 5",
        "not (PRA:magazin = shop)",
        "PRA:magazin = shop and PRA:data = day",
        "PRA:magazin < 'Р' and PRA:lurm = 'Хлеб'",
        "PRA:magazin = ''",
        "PRA:shtuk = 0 or PRA:shtuk >= 10",
        "day(PRA:data) = day(day) and month(PRA:data) = month(day)",
        "PRA:shtuk > 5 and PRA:data < day or PRA:magazin = 'Zebra'",
    };
    for (const char* text : expressions) {
        // One compilation yields both sides of the comparison: matches() judges a record in
        // memory, and filter is what the back end receives.
        const CompiledFilter f = compileFilter(QString::fromUtf8(text), Table::Prais, variables);
        ASSERT_TRUE(f.ok()) << text << ": " << f.errorText.toStdString();
        std::vector<std::int64_t> passed;
        View all(Table::Prais, PRA::MAG_KEY);
        Record r(Table::Prais);
        ASSERT_EQ(all.set(), 0);
        while (all.next(r) == 0)
            if (f.matches(r))
                passed.push_back(r.rowId());
        // Uses the same key as the unfiltered view, so the lists must agree in order as well as in
        // contents.
        View filtered(Table::Prais, PRA::MAG_KEY, f.filter);
        ASSERT_EQ(filtered.set(), 0) << text;
        EXPECT_EQ(readAll(filtered, true), passed) << text;
        // Starts at a value no count can have, so a call that succeeded without setting it would
        // be noticed.
        std::int64_t counted = -1;
        ASSERT_EQ(store().count(Table::Prais, f.filter, counted), 0) << text;
        EXPECT_EQ(counted, std::int64_t(passed.size())) << text;
    }
}

// The same oracle over the date functions (day numbers across month and year ends, and
// no date) and over decimals compared at different scales.
TEST_P(StoreContract, DateFunctionsAndDecimalsSelectWhatTheEvaluatorPasses) {
    createAndOpen(Table::Prais);
    createAndOpen(Table::Lurm);
    const std::int64_t newYear = QDate(2024, 1, 1).toJulianDay();
    // Runs in steps of 3 days from 27 December 2023 to 8 March 2024, across the year end and two
    // month ends. The steps miss 29 February and 1 March, which are therefore added singly below.
    for (std::int64_t d = newYear - 5; d < newYear + 70; d += 3)
        addLine(QStringLiteral("Ромашка"), d, QStringLiteral("Батон"), d % 7);
    addLine(QStringLiteral("Колосок"), 0); // no date
    addLine(QStringLiteral("Колосок"), QDate(2024, 2, 29).toJulianDay());
    addLine(QStringLiteral("Колосок"), QDate(2024, 3, 1).toJulianDay());
    for (int i = 0; i < 40; ++i) {
        Record r(Table::Lurm);
        r.setText(LUR::LURM, QStringLiteral("Изделие %1").arg(i));
        r.setNumber(LUR::N, i % 9);
        // Runs from -9.99 (i = 0) to 9.51 (i = 39) in steps of 0.50, so the equality tests below
        // have something to hit: i = 25 gives 2.51 and i = 20 gives 0.01.
        r.setDecimal(LUR::CENA, Decimal::fromUnits(i * 50 - 999, 2));
        r.setDecimal(LUR::VES, Decimal::fromUnits((i * 37) % 1000, 2));
        // Every fourth record has both prices equal, the rest have 2.50, which the first price
        // never takes. "LUR:cena <> LUR:cena1" thus selects 30 of the 40.
        r.setDecimal(LUR::CENA1, Decimal::fromUnits(i % 4 == 0 ? i * 50 - 999 : 250, 2));
        ASSERT_EQ(store().add(r), 0);
    }
    std::int64_t day = QDate(2024, 2, 10).toJulianDay();
    const FilterVariables variables{
        {QStringLiteral("day"), [&] { return QVariant::fromValue<qint64>(day); }}};
    struct Case {
        Table table;
        int key;
        const char* text;
    };
    // In these texts date() takes month, day and year, and day followed by a bracket is the
    // function while day alone is the variable above. With day on 10 February 2024,
    // date(month(day), 1, year(day)) is 1 February 2024.
    const Case cases[] = {
        {Table::Prais, PRA::MAG_KEY, "year(PRA:data) = 2024"},
        {Table::Prais, PRA::MAG_KEY, "month(PRA:data) = 2 and day(PRA:data) >= 28"},
        {Table::Prais, PRA::MAG_KEY, "day(PRA:data) = 0 or month(PRA:data) = 12"},
        {Table::Prais, PRA::MAG_KEY, "PRA:data >= date(2, 1, 2024)"},
        {Table::Prais, PRA::MAG_KEY,
         "PRA:data = date(13, 1, 2023) or PRA:data = date(2, 30, 2024)"},
        {Table::Prais, PRA::MAG_KEY, "PRA:data < date(month(day), 1, year(day))"},
        {Table::Prais, PRA::MAG_KEY, "date(month(PRA:data), 1, year(PRA:data)) = date(1, 1, 2024)"},
        {Table::Prais, PRA::MAG_KEY, "PRA:data = date(0, 1, 2024) or PRA:data = date(1, 0, 2024)"},
        {Table::Prais, PRA::MAG_KEY,
         "date(month(PRA:data), day(PRA:data), year(PRA:data)) = PRA:data"},
        {Table::Prais, PRA::LUR_KEY, "year(day) = year(PRA:data) and PRA:shtuk > 2"},
        {Table::Lurm, LUR::LUR_KEY, "LUR:cena > 1.5"},
        {Table::Lurm, LUR::LUR_KEY, "LUR:cena = 2.51 or LUR:cena = 0.01"},
        {Table::Lurm, LUR::LUR_KEY, "LUR:cena >= 2 and LUR:cena < 7"},
        {Table::Lurm, LUR::LUR_KEY, "LUR:cena <> LUR:cena1"},
        {Table::Lurm, LUR::N_KEY, "LUR:ves >= LUR:cena and LUR:n > 3"},
        {Table::Lurm, LUR::N_KEY, "LUR:cena < 0 or LUR:n = 0"},
    };
    for (const Case& c : cases) {
        const CompiledFilter f = compileFilter(QString::fromUtf8(c.text), c.table, variables);
        ASSERT_TRUE(f.ok()) << c.text << ": " << f.errorText.toStdString();
        std::vector<std::int64_t> passed;
        View all(c.table, c.key);
        Record r(c.table);
        ASSERT_EQ(all.set(), 0);
        while (all.next(r) == 0)
            if (f.matches(r))
                passed.push_back(r.rowId());
        // An expression that selects nothing would compare empty lists and prove nothing, so each
        // must pick at least one record of this data.
        EXPECT_FALSE(passed.empty()) << c.text << " selects nothing here";
        View filtered(c.table, c.key, f.filter);
        ASSERT_EQ(filtered.set(), 0) << c.text;
        EXPECT_EQ(readAll(filtered, true), passed) << c.text;
        // The same selection is read from the end as well, since a filter has to work with both
        // directions of a view.
        ASSERT_EQ(filtered.setToEnd(), 0) << c.text;
        EXPECT_EQ(readAll(filtered, false), reversed(passed)) << c.text;
        std::int64_t counted = -1;
        ASSERT_EQ(store().count(c.table, f.filter, counted), 0) << c.text;
        EXPECT_EQ(counted, std::int64_t(passed.size())) << c.text;
    }
}

// Totals by group against the records themselves: folded groups in key order, merged
// also for a text without a folded copy, or the texts as stored; decimal and whole sums.
TEST_P(StoreContract, TotalsByGroupAddUpTheSelectedRecords) {
    createAndOpen(Table::Lurm);
    const QString names[] = {QStringLiteral("Батон"), QStringLiteral("БАТОН  "),
                             QStringLiteral("батон"), QStringLiteral("Ёжик"),
                             QStringLiteral("Zebra"), QString()};
    const QString standards[] = {QStringLiteral("ГОСТ 1"), QStringLiteral("гост 1"),
                                 QStringLiteral("ТУ 5"), QString()};
    // Names repeat every 6 records and standards every 4, so the pairs repeat every 12. The prices
    // run from -3.00 to 4.99, so sums of mixed sign occur within a group.
    for (int i = 0; i < 48; ++i) {
        Record r(Table::Lurm);
        r.setText(LUR::LURM, names[i % 6]);
        r.setText(LUR::STAND, standards[i % 4]);
        r.setNumber(LUR::N, i % 5);
        r.setDecimal(LUR::CENA, Decimal::fromUnits(i * 17 - 300, 2));
        ASSERT_EQ(store().add(r), 0);
    }
    struct Case {
        int group;
        int sum;
        bool folded;
        const char* filter;
    };
    const Case cases[] = {
        {LUR::LURM, LUR::CENA, true, ""},          {LUR::LURM, LUR::N, true, "LUR:n >= 2"},
        {LUR::LURM, LUR::CENA, false, ""},         {LUR::STAND, LUR::CENA, true, "LUR:cena > 0.5"},
        {LUR::STAND, LUR::N, false, "LUR:n <> 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.group << "/" << c.sum << "/" << c.folded << " " << c.filter);
        const CompiledFilter f = compileFilter(QString::fromUtf8(c.filter), Table::Lurm);
        ASSERT_TRUE(f.ok()) << f.errorText.toStdString();
        // The map keeps its keys in QString order, by character code, which is the order the
        // groups must arrive in: an empty name first, Latin next, and "Ё" ahead of "Б".
        std::map<QString, std::pair<Decimal, std::int64_t>> want;
        std::int64_t wantRecords = 0;
        View all(Table::Lurm, -1);
        Record r(Table::Lurm);
        ASSERT_EQ(all.set(), 0);
        while (all.next(r) == 0) {
            if (!f.matches(r))
                continue;
            // Folded, the three spellings of "Батон" fall into one group, so the six names give
            // four groups. Unfolded, only trailing blanks are dropped and the six stay apart.
            const QString key = c.folded ? foldKey(r.text(c.group)) : trimmedRight(r.text(c.group));
            // Does nothing to a group that is already there, so a new group starts from zero and
            // an old one keeps its sum so far.
            auto [it, fresh] = want.try_emplace(key, Decimal(), 0);
            it->second.first = it->second.first + r.decimal(c.sum);
            ++it->second.second;
            ++wantRecords;
        }
        std::vector<GroupSum> groups;
        std::int64_t records = -1;
        ASSERT_EQ(store().sumBy(Table::Lurm, f.filter, c.group, c.sum, groups, records, c.folded),
                  0);
        EXPECT_EQ(records, wantRecords);
        // Must stop the test on a mismatch: the loop below moves through the map in step with the
        // groups and would run past its end if there were more of them.
        ASSERT_EQ(groups.size(), want.size());
        auto w = want.begin();
        for (const GroupSum& g : groups) {
            EXPECT_EQ(g.value, w->first);
            // Compared as text, so the number of decimals shown must agree as well as the amount.
            EXPECT_EQ(g.sum.toString(), w->second.first.toString()) << g.value.toStdString();
            EXPECT_EQ(g.count, w->second.second) << g.value.toStdString();
            ++w;
        }
    }
    std::vector<GroupSum> groups;
    std::int64_t records = 0;
    // Summing a text field is a mistake of the caller and is reported as an error instead of
    // giving a total of 0.
    EXPECT_EQ(store().sumBy(Table::Lurm, {}, LUR::N, LUR::LURM, groups, records), Err::Internal);
}

// Every operation on a table that is not open says so, with the same code and text on
// every back end; the counts among them say it too, rather than give 0 as if the table
// were empty.
TEST_P(StoreContract, EveryOperationOnATableNotOpenSaysSo) {
    createAndOpen(Table::Magazin);
    const std::int64_t shop = addShop(QStringLiteral("Колосок"));
    Record r(Table::Magazin);
    // Record and view are prepared while the table is open, so the writes below have a real
    // position and version and can fail only because the table is closed.
    ASSERT_EQ(store().reget(r, shop), 0);
    View view(Table::Magazin, MAG::MAG_KEY);
    ASSERT_EQ(store().close(Table::Magazin), 0);

    std::int64_t n = -1;
    std::vector<GroupSum> groups;
    std::unique_ptr<ApartRemoval> removal;
    Record read(Table::Magazin);
    // The calls are stored as functions over shared variables, so that one loop can put the same
    // demands on all of them. A new store operation that takes a table or its record belongs in
    // this list.
    const std::pair<const char*, std::function<StoreError()>> operations[] = {
        {"records", [&] { return store().records(Table::Magazin, n); }},
        {"count", [&] { return store().count(Table::Magazin, {}, n); }},
        {"removeSome", [&] { return store().removeSome(Table::Magazin, {}, 10, n); }},
        {"sumBy",
         [&] { return store().sumBy(Table::Magazin, {}, MAG::MAGAZIN, MAG::UPAKOVKA, groups, n); }},
        {"add", [&] { return store().add(r); }},
        {"put", [&] { return store().put(r); }},
        {"remove", [&] { return store().remove(r); }},
        {"watch", [&] { return store().watch(r); }},
        {"reget", [&] { return store().reget(read, shop); }},
        {"get", [&] { return store().get(read, MAG::MAG_KEY); }},
        {"close", [&] { return store().close(Table::Magazin); }},
        {"begin", [&] { return store().begin({Table::Magazin}, 100); }},
        {"beginApart",
         [&] {
             // The array is a temporary that lives until the end of the whole call expression,
             // long enough for the span that points into it.
             return store().beginApart(std::span<const Table>(std::array{Table::Magazin}), 100,
                                       QStringLiteral("тест"), removal);
         }},
        {"view set", [&] { return view.set(); }},
        {"view next", [&] { return view.next(read); }},
    };
    for (const auto& [what, operation] : operations) {
        SCOPED_TRACE(what);
        // Reset for each call, so a number written by the one before cannot be mistaken for its
        // own.
        n = -1;
        const StoreError e = operation();
        EXPECT_EQ(e.code, Err::NotOpen);
        EXPECT_EQ(e.text, QStringLiteral("File Not Open: MAGAZIN"));
        // A failed call may leave the number alone or set it to 0, but must not report anything
        // else.
        if (n != -1) {
            EXPECT_EQ(n, 0);
        }
    }
}

// Runs each test of the suite once per back end. The name given here becomes part of the test
// name, so it must be unique and made of letters, digits and underscores only, as GoogleTest
// requires.
INSTANTIATE_TEST_SUITE_P(BackEnds, StoreContract, testing::ValuesIn(test::backEnds()),
                         [](const testing::TestParamInfo<test::BackEnd*>& info) {
                             return info.param->name();
                         });
