// Reads of the order tables through the filters and key orders the screens use: the
// index each read goes through (EXPLAIN QUERY PLAN), the records it gives in every
// direction and from every place, what writes through a view re-read, and the totals.

#include "data/filter.h"
#include "data/sqlite/diagnostics.h"
#include "data/store.h"
#include "sqlite_file.h"
#include "store_steps.h"
#include "work_dir.h"

#include <QDate>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace lurm;
using lurm::test::SqliteFile;
using lurm::test::store;
using lurm::test::WorkDir;

namespace {

// The values the filters read, as the process-wide variables hold them.
struct Variables {
    qint64 data = 0, dn = 0, dk = 0;
    QString mag, reg;
};
Variables& vars() {
    static Variables v;
    return v;
}

void registerTestVariables() {
    registerVariable(QStringLiteral("data"), [] { return QVariant(vars().data); });
    registerVariable(QStringLiteral("dn"), [] { return QVariant(vars().dn); });
    registerVariable(QStringLiteral("dk"), [] { return QVariant(vars().dk); });
    registerVariable(QStringLiteral("mag"), [] { return QVariant(vars().mag); });
    registerVariable(QStringLiteral("reg"), [] { return QVariant(vars().reg); });
}

Filter filter(const char* text, Table t) {
    const CompiledFilter f = compileFilter(QString::fromUtf8(text), t);
    EXPECT_TRUE(f.ok()) << f.errorText.toStdString();
    return f.filter;
}

const std::int64_t day0 = QDate(2024, 3, 1).toJulianDay();
const QStringList shops{QStringLiteral("Магазин № 1"), QStringLiteral("магазин № 2"),
                        QStringLiteral("Ёлочка"), QStringLiteral("Berry")};
const QStringList products{QStringLiteral("Батон"), QStringLiteral("Хлеб"), QStringLiteral("булка"),
                           QStringLiteral("Сушки")};
const QStringList regions{QStringLiteral("Центр"), QStringLiteral("Север")};

// One line per shop, day and product, the days and shops in a shuffled order, so that
// record positions do not follow any key.
void fillLines(int days) {
    ASSERT_EQ(store().begin({Table::Prais}, 1000), 0);
    for (int d = 0; d < days; ++d)
        for (int s = 0; s < int(shops.size()); ++s)
            for (int p = 0; p < int(products.size()); ++p) {
                Record r(Table::Prais);
                const int day = (d * 5 + 1) % days;
                const int shop = (s + d) % int(shops.size());
                r.setNumber(PRA::DATA, day0 + day);
                r.setText(PRA::MAGAZIN, shops[shop]);
                r.setText(PRA::REGION, regions[shop % 2]);
                r.setText(PRA::LURM, products[(p + shop) % int(products.size())]);
                r.setNumber(PRA::SHTUK, 1 + d + 2 * p + shop);
                ASSERT_EQ(store().add(r), 0);
            }
    ASSERT_EQ(store().commit(), 0);
}

void fillOrders(int days) {
    for (int d = 0; d < days; ++d)
        for (int s = 0; s < int(shops.size()); ++s) {
            Record r(Table::Nezaj);
            r.setNumber(NEZ::DATA, day0 + (d * 5 + 1) % days);
            r.setText(NEZ::MAGAZIN, shops[(s + d) % int(shops.size())]);
            r.setText(NEZ::REGION, regions[(s + d) % int(shops.size()) % 2]);
            ASSERT_EQ(store().add(r), 0);
        }
}

void openTables() {
    for (Table t : {Table::Prais, Table::Nezaj}) {
        ASSERT_EQ(store().create(t), 0);
        ASSERT_EQ(store().open(t), 0);
    }
}

// What a line or an order must hold to pass, tested on the record itself.
enum Need { Day = 1, Period = 2, Shop = 4, Region = 8 };

struct Case {
    const char* name;
    Table table;
    int key;
    const char* filter;
    const char* index; // the index the read must go through
    bool sorted;       // whether its matches are sorted (the index does not give the order)
    int need;
};

const Case cases[] = {
    {"day by shop", Table::Prais, PRA::MAG_KEY, "(PRA:data=data)", "pra_aux_data_mag", false, Day},
    {"day by product", Table::Prais, PRA::LUR_KEY, "(PRA:data=data)", "pra_aux_data_lur", false,
     Day},
    {"day by shop and product", Table::Prais, PRA::MAG_LUR_KEY, "PRA:data=data", "pra_aux_data_mag",
     true, Day},
    {"shop and day by product", Table::Prais, PRA::LUR_KEY, "PRA:magazin=mag and PRA:data=data",
     "pra_mag_key", true, Day | Shop},
    {"shop and day by shop", Table::Prais, PRA::MAG_KEY, "PRA:magazin=mag and PRA:data=data",
     "pra_mag_key", false, Day | Shop},
    {"shop by product", Table::Prais, PRA::LUR_KEY, "PRA:magazin=mag", "pra_mag_lur_key", false,
     Shop},
    {"shop by shop and product", Table::Prais, PRA::MAG_LUR_KEY, "PRA:magazin=mag",
     "pra_mag_lur_key", false, Shop},
    {"region and day by shop", Table::Prais, PRA::MAG_KEY, "(PRA:region=reg and PRA:data=data)",
     "pra_aux_region_data", true, Day | Region},
    {"region by product", Table::Prais, PRA::LUR_KEY, "PRA:region=reg", "pra_aux_region_data", true,
     Region},
    {"period and shop by shop", Table::Prais, PRA::MAG_KEY,
     "(date(month(PRA:data),day(PRA:data),year(PRA:data)) >= date(month(dn),day(dn),year(dn)) "
     "and date(month(PRA:data),day(PRA:data),year(PRA:data)) <= date(month(dk),day(dk),year(dk)) "
     "and PRA:magazin=mag)",
     "pra_mag_key", false, Period | Shop},
    {"period by product", Table::Prais, PRA::LUR_KEY,
     "(date(month(PRA:data),day(PRA:data),year(PRA:data)) >= date(month(dn),day(dn),year(dn)) "
     "and date(month(PRA:data),day(PRA:data),year(PRA:data)) <= date(month(dk),day(dk),year(dk)) )",
     "pra_aux_data_mag", true, Period},
    {"period by shop", Table::Prais, PRA::MAG_KEY, "PRA:data >= dn and PRA:data <= dk",
     "pra_aux_data_mag", true, Period},
    {"period and region by shop and product", Table::Prais, PRA::MAG_LUR_KEY,
     "PRA:data >= dn and PRA:data <= dk and PRA:region=reg", "pra_aux_region_data", true,
     Period | Region},
    {"orders of the day", Table::Nezaj, NEZ::MAG_KEY, "(NEZ:data=data)", "nez_aux_data_mag", false,
     Day},
    {"orders of a region's day", Table::Nezaj, NEZ::MAG_KEY, "NEZ:region=reg and NEZ:data=data",
     "nez_aux_region_data", true, Day | Region},
    {"orders of a shop", Table::Nezaj, NEZ::MAG_KEY, "NEZ:magazin=mag", "nez_mag_key", false, Shop},
    {"orders of a period", Table::Nezaj, NEZ::MAG_KEY, "NEZ:data >= dn and NEZ:data <= dk",
     "nez_aux_data_mag", true, Period},
};

QString planText(const QStringList& lines) {
    return lines.join(QStringLiteral(" | "));
}

// Whether the plan reads the table through `index` over a range, never the whole table.
void expectPlan(const Case& c, const View& v) {
    const QString plan = planText(diagnostics::explainRead(v));
    SCOPED_TRACE(std::string(c.name) + ": " + plan.toStdString());
    EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH"))) << "the read scans";
    EXPECT_FALSE(plan.contains(QStringLiteral("SCAN"))) << "the read scans";
    EXPECT_TRUE(plan.contains(QStringLiteral("INDEX ") + QLatin1String(c.index) + u' '));
    bool sorted = false;
    EXPECT_EQ(diagnostics::readIndex(v, &sorted), QLatin1String(c.index));
    EXPECT_EQ(sorted, c.sorted);
    // A read in key order that the index gives needs no sorting at all.
    EXPECT_EQ(plan.contains(QStringLiteral("TEMP B-TREE")), c.sorted);
}

void setVariables() {
    vars() = {day0 + 2, day0 + 1, day0 + 6, shops[1], regions[0]};
}

// The key value of a record as the key orders it, with its position last if asked.
std::vector<Record::Value> keyValues(int key, const Record& rec, bool withId) {
    const TableDef& def = rec.def();
    std::vector<Record::Value> v;
    for (int f : def.keys[key].components)
        v.push_back(def.fields[f].type == FieldType::String ? Record::Value(foldKey(rec.text(f)))
                                                            : rec.slot(def.slotOf(f)));
    if (withId)
        v.push_back(rec.rowId());
    return v;
}

// The records a filter selects, in key order, computed without the store.
std::vector<std::int64_t> expected(Table t, int key,
                                   const std::function<bool(const Record&)>& pass) {
    View all(t, -1);
    std::vector<Record> rows;
    Record r(t);
    while (all.next(r) == 0)
        if (pass(r))
            rows.push_back(r);
    std::ranges::sort(rows, [&](const Record& a, const Record& b) {
        return keyValues(key, a, true) < keyValues(key, b, true);
    });
    std::vector<std::int64_t> ids;
    for (const Record& rec : rows)
        ids.push_back(rec.rowId());
    return ids;
}

bool passes(const Case& c, const Record& r) {
    const bool prais = c.table == Table::Prais;
    const std::int64_t date = r.number(prais ? int(PRA::DATA) : int(NEZ::DATA));
    const QString shop = r.text(prais ? int(PRA::MAGAZIN) : int(NEZ::MAGAZIN));
    const QString region = r.text(prais ? int(PRA::REGION) : int(NEZ::REGION));
    return (!(c.need & Day) || date == vars().data) &&
           (!(c.need & Period) || (date >= vars().dn && date <= vars().dk)) &&
           (!(c.need & Shop) || shop == vars().mag) && (!(c.need & Region) || region == vars().reg);
}

std::vector<std::int64_t> readAll(View& v, bool forward) {
    std::vector<std::int64_t> ids;
    Record r(v.table());
    StoreError read;
    while ((read = forward ? v.next(r) : v.previous(r)) == 0)
        ids.push_back(r.rowId());
    EXPECT_EQ(read.code, Err::NoRecord);
    return ids;
}

} // namespace

class StorePlans : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestVariables();
        setVariables();
        openTables();
        fillLines(12);
        fillOrders(12);
    }
    WorkDir dir;
};

TEST_F(StorePlans, EveryScreenFilterReadsThroughAnIndexRange) {
    for (const Case& c : cases) {
        View v(c.table, c.key, filter(c.filter, c.table));
        ASSERT_EQ(v.set(), 0) << c.name << ": ";
        expectPlan(c, v);
    }
}

TEST_F(StorePlans, FilteredReadsGiveTheMatchesInKeyOrderFromEveryPlace) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::int64_t> want =
            expected(c.table, c.key, [&](const Record& r) { return passes(c, r); });
        ASSERT_FALSE(want.empty());
        View v(c.table, c.key, filter(c.filter, c.table));
        ASSERT_EQ(v.set(), 0);
        EXPECT_EQ(readAll(v, true), want);
        ASSERT_EQ(v.setToEnd(), 0);
        std::vector<std::int64_t> back = readAll(v, false);
        std::ranges::reverse(back);
        EXPECT_EQ(back, want);

        // Back to a record in the middle, then on in both directions.
        const std::size_t mid = want.size() / 2;
        Record at(c.table);
        ASSERT_EQ(store().reget(at, want[mid]), 0);
        ASSERT_EQ(v.resetAt(at), 0);
        Record r(c.table);
        ASSERT_EQ(v.next(r), 0);
        EXPECT_EQ(r.rowId(), want[mid]);
        ASSERT_EQ(v.resetTo(want[mid]), 0);
        ASSERT_EQ(v.previous(r), 0);
        EXPECT_EQ(r.rowId(), want[mid]);
        if (mid > 0) {
            ASSERT_EQ(v.previous(r), 0);
            EXPECT_EQ(r.rowId(), want[mid - 1]);
        }
        // At a key value: the first match at or after it.
        ASSERT_EQ(v.setAt(at), 0);
        ASSERT_EQ(v.next(r), 0);
        const auto first = std::ranges::find_if(want, [&](std::int64_t id) {
            Record w(c.table);
            EXPECT_EQ(store().reget(w, id), 0);
            return keyValues(c.key, w, false) == keyValues(c.key, at, false);
        });
        ASSERT_NE(first, want.end());
        EXPECT_EQ(r.rowId(), *first);
        ASSERT_EQ(v.setAt(at), 0);
        ASSERT_EQ(v.previous(r), first == want.begin() ? Err::NoRecord : Err::None);
        if (first != want.begin()) {
            EXPECT_EQ(r.rowId(), *(first - 1));
        }
    }
}

TEST_F(StorePlans, AReadOfAPageOrLessEndsWithItsFirstQuery) {
    // A shop with exactly a list page of lines on one day: its lines of the day and all
    // its lines, read to the end in either direction as a document reads them.
    vars().mag = QStringLiteral("Ромашка");
    for (int i = 0; i < 20; ++i) {
        Record r(Table::Prais);
        r.setText(PRA::MAGAZIN, vars().mag);
        r.setNumber(PRA::DATA, vars().data);
        r.setText(PRA::LURM, products[i % products.size()]);
        ASSERT_EQ(store().add(r), 0);
    }
    int read = 0;
    for (const Case& c : cases) {
        if (c.table != Table::Prais || !(c.need & Shop) || (c.need & (Period | Region)))
            continue;
        ++read;
        for (bool forward : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (forward ? ", forward" : ", backward"));
            View v(c.table, c.key, filter(c.filter, c.table));
            ASSERT_EQ(forward ? v.set() : v.setToEnd(), 0);
            diagnostics::countRows(true);
            const std::int64_t before = diagnostics::statementsRun();
            EXPECT_EQ(readAll(v, forward).size(), 20u);
            const std::int64_t run = diagnostics::statementsRun() - before;
            diagnostics::countRows(false);
            EXPECT_EQ(run, 1);
        }
    }
    EXPECT_EQ(read, 4);
}

TEST_F(StorePlans, PlansAreTheSameWithAndWithoutStatistics) {
    // A bulk load leaves statistics; files the application writes record by record have
    // none. The reads must not depend on them.
    auto plans = [] {
        QStringList all;
        for (const Case& c : cases) {
            View v(c.table, c.key, filter(c.filter, c.table));
            EXPECT_EQ(v.set(), 0);
            all << planText(diagnostics::explainRead(v));
        }
        return all;
    };
    const QStringList without = plans();
    fillLines(700); // 11,200 lines in one transaction: the commit refreshes the statistics
    ASSERT_EQ(store().close(Table::Prais), 0);
    {
        SqliteFile f(dir.file(QStringLiteral("PRAIS.db")));
        ASSERT_FALSE(f.column(QStringLiteral("SELECT count(*) FROM sqlite_stat1")).isEmpty())
            << "a bulk load refreshes the statistics";
    }
    ASSERT_EQ(store().open(Table::Prais), 0);
    EXPECT_EQ(plans(), without);
}

TEST_F(StorePlans, AFileWithoutAFilterIndexGetsItOnOpenWithoutAQuestion) {
    ASSERT_EQ(store().close(Table::Prais), 0);
    {
        SqliteFile f(dir.file(QStringLiteral("PRAIS.db")));
        ASSERT_EQ(f.exec(QStringLiteral("DROP INDEX pra_aux_region_data")), SQLITE_OK);
    }
    ASSERT_EQ(store().open(Table::Prais), 0);
    SqliteFile f(dir.file(QStringLiteral("PRAIS.db")));
    EXPECT_TRUE(f.objects("index").contains(QStringLiteral("pra_aux_region_data")));
}

TEST_F(StorePlans, WritesThroughAViewKeepWhatItReadAhead) {
    // A cascade: the lines of one shop and day read in key order and deleted one by one.
    vars().mag = shops[0];
    const Case& c = cases[4]; // shop and day by shop
    View v(Table::Prais, PRA::MAG_KEY, filter(c.filter, Table::Prais));
    ASSERT_EQ(v.set(), 0);
    diagnostics::countRows(true);
    const std::int64_t before = diagnostics::rowsStepped();
    Record r(Table::Prais);
    int deleted = 0;
    while (v.next(r) == 0) {
        ASSERT_EQ(store().remove(r), 0);
        ++deleted;
    }
    const std::int64_t stepped = diagnostics::rowsStepped() - before;
    diagnostics::countRows(false);
    EXPECT_EQ(deleted, int(products.size()));
    EXPECT_EQ(stepped, deleted) << "the deletes re-read what the view had read ahead";

    // A line added beyond what was read ahead, and one added inside it: both are read.
    View all(Table::Prais, PRA::MAG_KEY);
    ASSERT_EQ(all.set(), 0);
    ASSERT_EQ(all.next(r), 0);
    const QString firstShop = r.text(PRA::MAGAZIN);
    Record add(Table::Prais);
    add.setText(PRA::MAGAZIN, QStringLiteral("Яблонька")); // sorts last
    add.setNumber(PRA::DATA, day0);
    ASSERT_EQ(store().add(add), 0);
    Record inside(Table::Prais);
    inside.setText(PRA::MAGAZIN, firstShop);
    inside.setNumber(PRA::DATA, day0 + 100); // after this shop's lines read so far
    ASSERT_EQ(store().add(inside), 0);
    std::vector<std::int64_t> rest = readAll(all, true);
    EXPECT_EQ(std::ranges::count(rest, inside.rowId()), 1);
    EXPECT_EQ(rest.back(), add.rowId());
}

TEST_F(StorePlans, SortedReadsFollowWrites) {
    const Case& c = cases[10]; // period by product: matches are sorted
    View v(Table::Prais, PRA::LUR_KEY, filter(c.filter, Table::Prais));
    ASSERT_EQ(v.set(), 0);
    Record r(Table::Prais);
    ASSERT_EQ(v.next(r), 0);
    Record second(Table::Prais);
    ASSERT_EQ(v.next(second), 0);
    // Remove the next match ahead and add one that sorts first among the rest.
    std::vector<std::int64_t> want =
        expected(Table::Prais, PRA::LUR_KEY, [&](const Record& x) { return passes(c, x); });
    const auto at = std::ranges::find(want, second.rowId());
    ASSERT_NE(at + 1, want.end());
    Record gone(Table::Prais);
    ASSERT_EQ(store().reget(gone, *(at + 1)), 0);
    ASSERT_EQ(store().remove(gone), 0);
    Record added(Table::Prais);
    added.setText(PRA::LURM, second.text(PRA::LURM));
    added.setNumber(PRA::DATA, vars().dn);
    ASSERT_EQ(store().add(added), 0);
    want = expected(Table::Prais, PRA::LUR_KEY, [&](const Record& x) { return passes(c, x); });
    const std::vector<std::int64_t> rest = readAll(v, true);
    EXPECT_EQ(rest,
              std::vector<std::int64_t>(std::ranges::find(want, second.rowId()) + 1, want.end()));
}

TEST_F(StorePlans, TotalsByProductOfADayAndOfAPeriod) {
    // A product name typed in another case is the same product.
    Record odd(Table::Prais);
    odd.setText(PRA::LURM, QStringLiteral("БАТОН  "));
    odd.setText(PRA::REGION, regions[0]);
    odd.setNumber(PRA::DATA, vars().data);
    odd.setNumber(PRA::SHTUK, 1000);
    ASSERT_EQ(store().add(odd), 0);
    for (const Case& c : {cases[0], cases[10], cases[7]}) {
        SCOPED_TRACE(c.name);
        const Filter f = filter(c.filter, Table::Prais);
        std::map<QString, std::pair<std::int64_t, std::int64_t>> want; // sum, count
        std::int64_t wantRecords = 0;
        View all(Table::Prais, -1);
        Record r(Table::Prais);
        while (all.next(r) == 0)
            if (passes(c, r)) {
                auto& [sum, count] = want[foldKey(r.text(PRA::LURM))];
                sum += r.number(PRA::SHTUK);
                ++count;
                ++wantRecords;
            }
        std::vector<GroupSum> groups;
        std::int64_t records = -1;
        ASSERT_EQ(store().sumBy(Table::Prais, f, PRA::LURM, PRA::SHTUK, groups, records), 0);
        EXPECT_EQ(records, wantRecords);
        std::int64_t counted = -1;
        EXPECT_EQ(store().count(Table::Prais, f, counted), 0);
        EXPECT_EQ(counted, wantRecords);
        ASSERT_EQ(groups.size(), want.size());
        auto w = want.begin();
        for (const GroupSum& g : groups) {
            EXPECT_EQ(g.value, w->first);
            EXPECT_EQ(g.sum.units(), w->second.first);
            EXPECT_EQ(g.sum.scale(), 0);
            EXPECT_EQ(g.count, w->second.second);
            ++w;
        }
        const QString plan =
            planText(diagnostics::explainSumBy(Table::Prais, f, PRA::LURM, PRA::SHTUK));
        EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN"))) << plan.toStdString();
    }
    // Groups of a text without a folded copy are folded and merged all the same.
    std::vector<GroupSum> byRegion;
    std::int64_t records = 0;
    ASSERT_EQ(store().sumBy(Table::Prais, {}, PRA::REGION, PRA::SHTUK, byRegion, records), 0);
    ASSERT_EQ(byRegion.size(), 2u);
    EXPECT_EQ(byRegion[0].value, foldKey(regions[1]));
    EXPECT_EQ(byRegion[0].count + byRegion[1].count, records);
    // As stored: the product typed in capitals is a group of its own.
    std::vector<GroupSum> exact;
    ASSERT_EQ(store().sumBy(Table::Prais, filter(cases[0].filter, Table::Prais), PRA::LURM,
                            PRA::SHTUK, exact, records, false),
              0);
    const auto capitals = std::ranges::find(exact, QStringLiteral("БАТОН"), &GroupSum::value);
    ASSERT_NE(capitals, exact.end());
    EXPECT_EQ(capitals->sum.units(), 1000);
    EXPECT_EQ(capitals->count, 1);
    EXPECT_NE(std::ranges::find(exact, QStringLiteral("Батон"), &GroupSum::value), exact.end());
    // Fields that are not a text and a number are refused.
    EXPECT_EQ(store().sumBy(Table::Prais, {}, PRA::SHTUK, PRA::LURM, byRegion, records),
              Err::Internal);
}
