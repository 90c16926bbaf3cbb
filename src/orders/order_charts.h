#pragma once
// The figures behind the charts of the orders: how much of a product was ordered per day
// or per week, which products sold most, and how much each shop of a region orders per
// week against the period before. Each series is one totals-by-group query of the store
// (Store::sumBy), never a reading of the lines one by one, so a year of a large table
// charts about as fast as the same GROUP BY in plain SQL.

#include "data/store_error.h"
#include "text/decimal.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace lurm::orders {

// A chart's points are days or weeks (Monday to Sunday).
enum class ChartStep { Day, Week };

// The first day of the step that holds `day`: the day itself, or the Monday of its week.
std::int64_t stepStart(std::int64_t day, ChartStep step);

struct ChartPoint {
    std::int64_t day = 0; // the first day of the step (of the period, for a week cut short)
    Decimal quantity;
};

// The quantity of `product` ordered by every shop in each step from `from` to `to` (both
// days included): one point per step, in order, zero where nothing was ordered.
StoreError productSeries(const QString& product, std::int64_t from, std::int64_t to, ChartStep step,
                         std::vector<ChartPoint>& out);

// Of `products`, the `count` ordered most from `from` to `to`, largest first (ties in the
// order given); products not ordered at all are left out.
StoreError largestProducts(const QStringList& products, std::int64_t from, std::int64_t to,
                           int count, QStringList& out);

struct ShopBar {
    QString shop;
    Decimal perWeek;         // the shop's quantity over the period, per week of it
    Decimal previousPerWeek; // the same over the period of equal length just before
    // The change against the period before, in percent; none when the shop ordered
    // nothing then.
    std::optional<double> changePercent;
};

// Every shop of `region` (of every region when empty), with how much it ordered per week
// from `from` to `to` and in the as long period before, largest first; a shop that
// ordered nothing has a bar of zero.
StoreError shopBars(const QString& region, std::int64_t from, std::int64_t to,
                    std::vector<ShopBar>& out);

// What went out and came back in one week (or the part of it in the period).
struct WeekFlow {
    std::int64_t day = 0; // the week's first day in the period
    Decimal ordered;
    Decimal returned;
    Decimal net() const { return ordered - returned; }
};
// Ordered and returned per week from `from` to `to`, every week of the period given: one
// totals-by-group query on the order lines and one on the returns.
StoreError weeklyFlow(std::int64_t from, std::int64_t to, std::vector<WeekFlow>& out);

// The number of weeks in a period of `days` days (a part of a week counts as its part).
double weeksIn(std::int64_t days);

} // namespace lurm::orders
