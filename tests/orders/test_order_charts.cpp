// The figures behind the charts, over real tables: each series equals the sums of the
// lines as read back from the table, for a period with a gap, a product that moved to
// another place, and a shop that ordered nothing.

#include "data/open.h"
#include "data/store.h"
#include "orders/order_charts.h"
#include "work_dir.h"

#include <QDate>
#include <QHash>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace lurm;
using namespace lurm::test;

namespace {

QString qs(const char* s) {
    return QString::fromUtf8(s);
}

// Monday 4 January 2027 to Sunday 24 January 2027, three whole weeks.
const std::int64_t monday = QDate(2027, 1, 4).toJulianDay();

struct OrderCharts : ::testing::Test {
    WorkDir dir;
    OrderCharts() {
        for (Table t : {Table::Prais, Table::Magazin})
            QCoro::waitFor(openCounted(t));
        shop("Весна", "Центр");
        shop("Заря", "Центр");
        shop("Тихий", "Центр"); // never orders
        shop("Луч", "Север");
        // Every day but Wednesday of the second week (a gap), two products; "Батон"
        // stood at place 1 and moves to place 7 from the third week, which the lines,
        // named by product, never show.
        for (std::int64_t day = monday - 3; day < monday + 24; ++day) {
            if (day == monday + 9)
                continue;
            line(day, "Весна", "Центр", "Батон", 10 + int(day - monday));
            line(day, "Заря", "Центр", "Батон", 5);
            line(day, "Заря", "Центр", "Сушки", 2);
            line(day, "Луч", "Север", "Сушки", 7);
        }
    }
    ~OrderCharts() override {
        for (Table t : {Table::Prais, Table::Magazin})
            releaseCounted(t);
    }

    static void shop(const char* name, const char* region) {
        Record r(Table::Magazin);
        r.setText(MAG::MAGAZIN, qs(name));
        r.setText(MAG::REGION, qs(region));
        ASSERT_EQ(Store::instance().add(r), 0);
    }
    static void line(std::int64_t day, const char* shop, const char* region, const char* product,
                     int quantity) {
        Record r(Table::Prais);
        r.setNumber(PRA::DATA, day);
        r.setText(PRA::MAGAZIN, qs(shop));
        r.setText(PRA::REGION, qs(region));
        r.setText(PRA::LURM, qs(product));
        r.setDecimal(PRA::SHTUK, Decimal(quantity));
        ASSERT_EQ(Store::instance().add(r), 0);
    }

    // The lines as stored, summed here: by product and the first day of its step, and by
    // shop over a period.
    static double storedSum(const std::function<bool(const Record&)>& counts) {
        View lines(Table::Prais, PRA::LUR_KEY);
        Record r(Table::Prais);
        double sum = 0;
        EXPECT_EQ(lines.set(), 0);
        while (lines.next(r) == 0)
            if (counts(r))
                sum += r.decimal(PRA::SHTUK).toDouble();
        return sum;
    }
};

TEST_F(OrderCharts, ProductSeriesAreTheSumsOfTheLinesPerDayAndPerWeek) {
    struct Case {
        orders::ChartStep step;
        std::int64_t from, to;
        std::size_t points;
    };
    // Days of a period with a gap; weeks of whole weeks; weeks of a period that starts on a
    // Thursday and ends on a Tuesday, whose first and last weeks are cut short.
    const Case cases[] = {{orders::ChartStep::Day, monday + 7, monday + 13, 7},
                          {orders::ChartStep::Week, monday, monday + 20, 3},
                          {orders::ChartStep::Week, monday + 3, monday + 15, 3}};
    for (const Case& c : cases)
        for (const char* product : {"Батон", "Сушки", "Нет такого"}) {
            std::vector<orders::ChartPoint> points;
            ASSERT_EQ(orders::productSeries(qs(product), c.from, c.to, c.step, points), 0);
            ASSERT_EQ(points.size(), c.points) << product;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const std::int64_t start = points[i].day;
                const std::int64_t end = i + 1 < points.size() ? points[i + 1].day - 1 : c.to;
                const double expected = storedSum([&](const Record& r) {
                    const std::int64_t day = r.number(PRA::DATA);
                    return r.text(PRA::LURM).trimmed() == qs(product) && day >= start && day <= end;
                });
                EXPECT_EQ(points[i].quantity.toDouble(), expected)
                    << product << " from " << QDate::fromJulianDay(start).toString().toStdString();
            }
        }
    // The gap is a point of its own, at zero; a cut week starts on the period's first day.
    std::vector<orders::ChartPoint> days;
    ASSERT_EQ(
        orders::productSeries(qs("Батон"), monday + 7, monday + 13, orders::ChartStep::Day, days),
        0);
    EXPECT_EQ(days[2].day, monday + 9);
    EXPECT_TRUE(days[2].quantity.isZero());
    std::vector<orders::ChartPoint> weeks;
    ASSERT_EQ(
        orders::productSeries(qs("Батон"), monday + 3, monday + 15, orders::ChartStep::Week, weeks),
        0);
    EXPECT_EQ(weeks[0].day, monday + 3);
    EXPECT_EQ(weeks[1].day, monday + 7);
}

TEST_F(OrderCharts, ShopBarsPerWeekAgainstThePeriodBefore) {
    // The second and third weeks against the first week and the three days before it.
    const std::int64_t from = monday + 7, to = monday + 20, days = to - from + 1;
    std::vector<orders::ShopBar> bars;
    ASSERT_EQ(orders::shopBars(qs("Центр"), from, to, bars), 0);
    ASSERT_EQ(bars.size(), 3U); // Луч is of another region
    EXPECT_EQ(bars[0].shop, qs("Весна"));
    EXPECT_EQ(bars[1].shop, qs("Заря"));
    EXPECT_EQ(bars[2].shop, qs("Тихий"));
    for (const orders::ShopBar& bar : bars) {
        const auto sum = [&](std::int64_t a, std::int64_t b) {
            return storedSum([&](const Record& r) {
                return r.text(PRA::MAGAZIN).trimmed() == bar.shop && r.number(PRA::DATA) >= a &&
                       r.number(PRA::DATA) <= b;
            });
        };
        const double now = sum(from, to), before = sum(from - days, from - 1);
        EXPECT_NEAR(bar.perWeek.toDouble(), now / 2, 0.05) << bar.shop.toStdString();
        EXPECT_NEAR(bar.previousPerWeek.toDouble(), before / 2, 0.05) << bar.shop.toStdString();
        if (before == 0)
            EXPECT_FALSE(bar.changePercent.has_value());
        else
            EXPECT_NEAR(*bar.changePercent, (now / before - 1) * 100, 1e-9);
    }
    // The shop that never ordered has a bar of zero.
    EXPECT_TRUE(bars[2].perWeek.isZero());
    // Every region: all four shops.
    ASSERT_EQ(orders::shopBars({}, from, to, bars), 0);
    EXPECT_EQ(bars.size(), 4U);
}

TEST_F(OrderCharts, LargestProductsOfThePlacesAreRankedByTheirPeriod) {
    QStringList largest;
    ASSERT_EQ(orders::largestProducts({qs("Сушки"), qs("Пряник"), qs("Батон")}, monday, monday + 20,
                                      5, largest),
              0);
    EXPECT_EQ(largest, QStringList({qs("Батон"), qs("Сушки")})); // Пряник never ordered
    ASSERT_EQ(orders::largestProducts({qs("Сушки"), qs("Батон")}, monday, monday + 20, 1, largest),
              0);
    EXPECT_EQ(largest, QStringList({qs("Батон")}));
}

TEST_F(OrderCharts, OrderedReturnedAndNetPerWeekAreTheSumsOfTheTables) {
    QCoro::waitFor(openCounted(Table::Vozvrat));
    // Returns in the first and third weeks, none in the second.
    for (std::int64_t day : {monday + 1, monday + 2, monday + 15}) {
        Record r(Table::Vozvrat);
        r.setNumber(VOZ::DATA, day);
        r.setText(VOZ::MAGAZIN, qs("Весна"));
        r.setText(VOZ::REGION, qs("Центр"));
        r.setText(VOZ::LURM, qs("Батон"));
        r.setDecimal(VOZ::SHTUK, Decimal(3));
        ASSERT_EQ(Store::instance().add(r), 0);
    }
    std::vector<orders::WeekFlow> weeks;
    ASSERT_EQ(orders::weeklyFlow(monday, monday + 20, weeks), 0);
    ASSERT_EQ(weeks.size(), 3U);
    const double returned[] = {6, 0, 3};
    for (std::size_t i = 0; i < weeks.size(); ++i) {
        const std::int64_t start = monday + 7 * std::int64_t(i), end = start + 6;
        const double ordered = storedSum([&](const Record& r) {
            return r.number(PRA::DATA) >= start && r.number(PRA::DATA) <= end;
        });
        EXPECT_EQ(weeks[i].ordered.toDouble(), ordered) << i;
        EXPECT_EQ(weeks[i].returned.toDouble(), returned[i]) << i;
        EXPECT_EQ(weeks[i].net().toDouble(), ordered - returned[i]) << i;
    }
    releaseCounted(Table::Vozvrat);
}

} // namespace
