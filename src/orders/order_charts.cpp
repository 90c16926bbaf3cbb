/*
 * Turns grouped sums from the store into figures ready to draw. A period and an optional condition
 * become a compiled filter, the store sums quantities per day, product or shop under it, and the
 * result is then spread over a prepared list of points or looked up by folded name. The two series
 * functions lay out their zero points first and add the sums afterwards, so gaps stay visible as
 * zeros. A store error ends a function at once, and `out` may then be empty or partly filled, so
 * it is usable only on success. The functions keep no state between calls.
 */
#include "orders/order_charts.h"

#include "data/filter.h"
#include "data/record.h"
#include "data/store.h"
#include "data/tables.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace lurm::orders {

namespace {

// The lines (PRAIS) from `from` to `to`, of one product (`product`), one region
// (`region`) or every line, as `condition` names them.
Filter periodFilter(const QString& condition, std::int64_t from, std::int64_t to,
                    const QString& value = {}) {
    // The values reach the filter as variables and not as part of its text, so a product or region
    // name needs no quoting. `value` is bound even when the condition does not mention it.
    const FilterVariables variables{
        {QStringLiteral("dn"), [from] { return QVariant(qlonglong(from)); }},
        {QStringLiteral("dk"), [to] { return QVariant(qlonglong(to)); }},
        {QStringLiteral("value"), [value] { return QVariant(value); }},
    };
    QString text = QStringLiteral("PRA:data>=dn and PRA:data<=dk");
    if (!condition.isEmpty())
        text += QStringLiteral(" and ") + condition;
    const CompiledFilter filter = compileFilter(text, Table::Prais, variables);
    Q_ASSERT(filter.ok()); // without it the totals would be of every line
    return filter.filter;
}

StoreError sumsBy(const Filter& filter, int groupField, std::vector<GroupSum>& out) {
    std::int64_t records = 0;
    return Store::instance().sumBy(Table::Prais, filter, groupField, PRA::SHTUK, out, records);
}

// The quantity of each shop (folded name) over a period.
StoreError shopTotals(const QString& region, std::int64_t from, std::int64_t to,
                      QHash<QString, Decimal>& out) {
    std::vector<GroupSum> sums;
    // The region is matched on the order line itself, which carries a copy taken from its order,
    // while shopsOf() matches the one in the shop's own record.
    const QString condition = region.isEmpty() ? QString() : QStringLiteral("PRA:region=value");
    if (StoreError e = sumsBy(periodFilter(condition, from, to, region), PRA::MAGAZIN, sums))
        return e;
    for (const GroupSum& s : sums)
        out[s.value] = s.sum;
    return {};
}

// The shops of `region` (every shop when empty), as named in MAGAZIN.
StoreError shopsOf(const QString& region, QStringList& out) {
    const FilterVariables variables{
        {QStringLiteral("value"), [region] { return QVariant(region); }}};
    Filter filter;
    if (!region.isEmpty())
        filter =
            compileFilter(QStringLiteral("MAG:region=value"), Table::Magazin, variables).filter;
    View shops(Table::Magazin, MAG::MAG_KEY, filter);
    Record shop(Table::Magazin);
    StoreError code = shops.set();
    // next() runs only after a successful set() or next(), and running out of records is the
    // normal end, turned into success below.
    while (code == Err::None && (code = shops.next(shop)) == Err::None)
        out << shop.text(MAG::MAGAZIN).trimmed();
    return code == Err::NoRecord ? StoreError{} : code;
}

// To a tenth: a shop that orders 10 a day orders 70.0 a week.
Decimal perWeek(const Decimal& quantity, std::int64_t days) {
    // The quantity is scaled by ten before rounding, and the result is read back with one decimal:
    // 100 over 30 days is 1000 / 4.2857, rounded to 233 units, so 23.3.
    return Decimal::fromUnits(std::llround(quantity.toDouble() * 10 / weeksIn(days)), 1);
}

} // namespace

std::int64_t stepStart(std::int64_t day, ChartStep step) {
    if (step == ChartStep::Day)
        return day;
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Monday stays put and a Thursday
    // goes back three days.
    return day - (QDate::fromJulianDay(day).dayOfWeek() - 1);
}

double weeksIn(std::int64_t days) {
    // A length of zero or less counts as one day, which keeps perWeek() from dividing by zero.
    return std::max<std::int64_t>(days, 1) / 7.0;
}

StoreError productSeries(const QString& product, std::int64_t from, std::int64_t to, ChartStep step,
                         std::vector<ChartPoint>& out) {
    out.clear();
    std::vector<GroupSum> days;
    if (StoreError e = sumsBy(periodFilter(QStringLiteral("PRA:lurm=value"), from, to, product),
                              PRA::DATA, days))
        return e;
    // The first point stands on `from` even in mid-week, and later weekly ones on Mondays: from a
    // Wednesday w, stepStart() gives w - 2 and the next point is w + 5.
    for (std::int64_t day = from; day <= to;
         day = stepStart(day, step) + (step == ChartStep::Day ? 1 : 7))
        out.push_back({day, Decimal()});
    for (const GroupSum& d : days) {
        const std::int64_t day = d.value.toLongLong();
        // Days of a first week cut short belong to the point at `from`, since their Monday lies
        // before the period and has no point.
        const std::int64_t start = std::max(stepStart(day, step), from);
        // The binary search relies on the points having been laid out in ascending order of day.
        auto point = std::ranges::lower_bound(out, start, {}, &ChartPoint::day);
        if (point != out.end() && point->day == start)
            point->quantity = point->quantity + d.sum;
    }
    return {};
}

StoreError weeklyFlow(std::int64_t from, std::int64_t to, std::vector<WeekFlow>& out) {
    out.clear();
    for (std::int64_t day = from; day <= to; day = stepStart(day, ChartStep::Week) + 7)
        out.push_back({day, Decimal(), Decimal()});
    // The member pointer chooses which figure is filled, so order lines and returns share the same
    // filter, week arithmetic and search.
    const auto add = [&](Table t, int dateField, int sumField,
                         Decimal WeekFlow::*into) -> StoreError {
        const QString prefix = QString::fromLatin1(tableDef(t).prefix);
        const FilterVariables variables{
            {QStringLiteral("dn"), [from] { return QVariant(qlonglong(from)); }},
            {QStringLiteral("dk"), [to] { return QVariant(qlonglong(to)); }}};
        const CompiledFilter filter =
            compileFilter(QStringLiteral("%1:data>=dn and %1:data<=dk").arg(prefix), t, variables);
        std::vector<GroupSum> days;
        std::int64_t records = 0;
        if (StoreError e =
                Store::instance().sumBy(t, filter.filter, dateField, sumField, days, records))
            return e;
        for (const GroupSum& d : days) {
            const std::int64_t start =
                std::max(stepStart(d.value.toLongLong(), ChartStep::Week), from);
            auto week = std::ranges::lower_bound(out, start, {}, &WeekFlow::day);
            if (week != out.end() && week->day == start)
                (*week).*into = (*week).*into + d.sum;
        }
        return {};
    };
    if (StoreError e = add(Table::Prais, PRA::DATA, PRA::SHTUK, &WeekFlow::ordered))
        return e;
    return add(Table::Vozvrat, VOZ::DATA, VOZ::SHTUK, &WeekFlow::returned);
}

StoreError largestProducts(const QStringList& products, std::int64_t from, std::int64_t to,
                           int count, QStringList& out) {
    out.clear();
    std::vector<GroupSum> sums;
    if (StoreError e = sumsBy(periodFilter({}, from, to), PRA::LURM, sums))
        return e;
    QHash<QString, Decimal> ordered;
    for (const GroupSum& s : sums)
        ordered[s.value] = s.sum;
    std::vector<std::pair<QString, Decimal>> ranked;
    // A product without lines yields a default zero and is dropped here. The lookup folds the name
    // because the sums are keyed by folded names, while the result keeps the caller's spelling.
    for (const QString& product : products)
        if (const Decimal q = ordered.value(foldKey(product)); !q.isZero())
            ranked.emplace_back(product, q);
    std::ranges::stable_sort(ranked,
                             [](const auto& a, const auto& b) { return b.second < a.second; });
    // A `count` of zero or less leaves the list empty.
    for (const auto& [product, quantity] : ranked)
        if (out.size() < count)
            out << product;
    return {};
}

StoreError shopBars(const QString& region, std::int64_t from, std::int64_t to,
                    std::vector<ShopBar>& out) {
    out.clear();
    // Both end days count: from 100 to 106 is 7 days, and the period before is then 93 to 99.
    const std::int64_t days = to - from + 1;
    QStringList shops;
    QHash<QString, Decimal> now, before;
    if (StoreError e = shopsOf(region, shops))
        return e;
    if (StoreError e = shopTotals(region, from, to, now))
        return e;
    if (StoreError e = shopTotals(region, from - days, from - 1, before))
        return e;
    // The bars follow the shop list and not the sums, so a shop without orders still gets one, and
    // sums under a name missing from the list are not shown.
    for (const QString& shop : shops) {
        const QString key = foldKey(shop);
        ShopBar bar{shop, perWeek(now.value(key), days), perWeek(before.value(key), days), {}};
        // The percentage comes from the full totals, not the rounded weekly figures: 84 after 70
        // gives 20. An earlier total of zero leaves it unset, as there is nothing to divide by.
        if (!before.value(key).isZero())
            bar.changePercent =
                (now.value(key).toDouble() / before.value(key).toDouble() - 1) * 100;
        out.push_back(bar);
    }
    // Shops with equal rounded weekly figures keep the key order in which shopsOf() read them.
    std::ranges::stable_sort(
        out, [](const ShopBar& a, const ShopBar& b) { return b.perWeek < a.perWeek; });
    return {};
}

} // namespace lurm::orders
