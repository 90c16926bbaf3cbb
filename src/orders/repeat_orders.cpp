#include "orders/repeat_orders.h"

#include "data/filter.h"
#include "data/integrity.h"
#include "data/store.h"
#include "orders/orders.h"

#include <QHash>
#include <QSet>
#include <tuple>

namespace lurm::orders {

namespace {

bool sameName(const QString& a, const QString& b) {
    return trimmedRight(a) == trimmedRight(b);
}

// The key folds letter case: names that differ only in case sort together, and are
// other shops.
bool sameKeyName(const QString& a, const QString& b) {
    return trimmedRight(a).compare(trimmedRight(b), Qt::CaseInsensitive) == 0;
}

// The filter of the records of `t` (PRAIS or NEZAJ) of one day.
Filter dayFilter(Table t, std::int64_t day) {
    const QString field =
        t == Table::Prais ? QStringLiteral("PRA:DATA") : QStringLiteral("NEZ:DATA");
    const FilterVariables variables{
        {QStringLiteral("day"), [day] { return QVariant(qlonglong(day)); }}};
    const CompiledFilter filter = compileFilter(field + QStringLiteral(" = day"), t, variables);
    Q_ASSERT(filter.ok()); // without it a view would read every day
    return filter.filter;
}

// The lines of one day by shop (exactly as named).
StoreError linesOfDay(std::int64_t day, QHash<QString, std::vector<OrderedProduct>>& out) {
    View lines(Table::Prais, PRA::MAG_KEY, dayFilter(Table::Prais, day));
    Record line(Table::Prais);
    StoreError code = lines.set();
    while (code == Err::None && (code = lines.next(line)) == Err::None)
        out[line.text(PRA::MAGAZIN)].push_back({line.text(PRA::LURM), line.decimal(PRA::SHTUK)});
    return code == Err::NoRecord ? StoreError{} : code;
}

// The orders of one day, in shop order.
StoreError ordersOfDay(std::int64_t day, std::vector<Record>& out) {
    View orders(Table::Nezaj, NEZ::MAG_KEY, dayFilter(Table::Nezaj, day));
    Record order(Table::Nezaj);
    StoreError code = orders.set();
    while (code == Err::None && (code = orders.next(order)) == Err::None)
        out.push_back(order);
    return code == Err::NoRecord ? StoreError{} : code;
}

StoreError shopsOrderedOn(std::int64_t day, QSet<QString>& out) {
    std::vector<Record> orders;
    const StoreError code = ordersOfDay(day, orders);
    for (const Record& order : orders)
        out.insert(order.text(NEZ::MAGAZIN));
    return code;
}

// The lines of the order of `shop` on `date`.
StoreError linesOfOrder(const QString& shop, std::int64_t date, std::vector<OrderedProduct>& out) {
    std::vector<Record> lines;
    const StoreError code = recordsOfShopDay(Table::Prais, shop, date, lines);
    for (const Record& line : lines)
        out.push_back({line.text(PRA::LURM), line.decimal(PRA::SHTUK)});
    return code;
}

// Looks a shop up by its exact name in `shops` (a view of MAGAZIN in name order):
// `found` tells whether the shop is in `into`; a read that failed is returned.
StoreError findShop(View& shops, const QString& name, Record& into, bool& found) {
    found = false;
    Record key(Table::Magazin);
    key.setText(MAG::MAGAZIN, name);
    StoreError code = shops.setAt(key);
    while (code == Err::None && (code = shops.next(into)) == Err::None) {
        if (!sameKeyName(into.text(MAG::MAGAZIN), name))
            return {};
        if (sameName(into.text(MAG::MAGAZIN), name)) {
            found = true;
            return {};
        }
    }
    return code == Err::NoRecord ? StoreError{} : code;
}

} // namespace

PlacedQuantities placeLines(const std::vector<OrderedProduct>& lines, const Parameters& places) {
    PlacedQuantities out;
    QHash<QString, std::vector<int>> placesOf;
    for (int i = 1; i <= placeCount; ++i)
        if (const QString name = trimmedRight(places.izd[i]); !name.isEmpty())
            placesOf[name].push_back(i);
    QHash<QString, std::size_t> taken; // places of a product filled so far
    for (const OrderedProduct& line : lines) {
        const QString name = trimmedRight(line.product);
        if (name.isEmpty())
            continue; // no product: nothing to place, nothing to name
        const auto at = placesOf.constFind(name);
        if (at == placesOf.constEnd()) {
            if (!out.leftOut.contains(name))
                out.leftOut << name;
            continue;
        }
        std::size_t& n = taken[name];
        const int place = n < at->size() ? (*at)[n++] : at->front();
        out.quantity[place] += line.quantity;
    }
    return out;
}

StoreError lastOrderBefore(const QString& shop, std::int64_t before, const Parameters& places,
                           EarlierOrder& out, bool& found) {
    out = EarlierOrder{};
    found = false;
    Record key(Table::Nezaj);
    key.setText(NEZ::MAGAZIN, shop);
    key.setNumber(NEZ::DATA, before);
    View orders(Table::Nezaj, NEZ::MAG_KEY);
    Record order(Table::Nezaj);
    StoreError code = orders.setAt(key);
    // Backward from the day: the shop's orders come latest first.
    while (code == Err::None && (code = orders.previous(order)) == Err::None) {
        if (!sameKeyName(order.text(NEZ::MAGAZIN), shop))
            return {};
        if (!sameName(order.text(NEZ::MAGAZIN), shop) || order.number(NEZ::DATA) >= before)
            continue;
        std::vector<OrderedProduct> lines;
        if (StoreError read = linesOfOrder(shop, order.number(NEZ::DATA), lines); read.failed())
            return read;
        out.date = order.number(NEZ::DATA);
        out.quantities = placeLines(lines, places);
        found = true;
        return {};
    }
    return code == Err::NoRecord ? StoreError{} : code;
}

StoreError planDayCopy(std::int64_t from, std::int64_t to, const Parameters& places, DayCopy& out) {
    out = DayCopy{};
    out.from = from;
    out.to = to;
    QHash<QString, std::vector<OrderedProduct>> lines;
    std::vector<Record> sources;
    QSet<QString> ordered;
    out.failedTable = Table::Prais;
    if (const StoreError code = linesOfDay(from, lines))
        return code;
    out.failedTable = Table::Nezaj;
    if (const StoreError code = ordersOfDay(from, sources))
        return code;
    if (const StoreError code = shopsOrderedOn(to, ordered))
        return code;

    View shops(Table::Magazin, MAG::MAG_KEY);
    Record shop(Table::Magazin);
    for (const Record& source : sources) {
        const QString name = source.text(NEZ::MAGAZIN);
        // One order per shop and day: a shop that has one keeps it, and a second order
        // of the same shop on the earlier day is not copied beside the first.
        if (ordered.contains(name)) {
            if (!out.alreadyOrdered.contains(name))
                out.alreadyOrdered << name;
            continue;
        }
        bool found = false;
        if (StoreError read = findShop(shops, name, shop, found); read.failed()) {
            out.failedTable = Table::Magazin;
            return read;
        }
        if (!found) {
            out.unknownShops << name;
            continue;
        }
        ordered.insert(name);
        out.orders.push_back(
            plannedOrder(shop, to, placeLines(lines.value(name), places), out.leftOut));
    }
    return {};
}

Record plannedOrder(const Record& shop, std::int64_t day, const PlacedQuantities& placed,
                    std::vector<DayCopy::LeftOut>& leftOut) {
    Record order(Table::Nezaj);
    order.setNumber(NEZ::DATA, day);
    order.setText(NEZ::MAGAZIN, shop.text(MAG::MAGAZIN));
    order.setText(NEZ::REGION, shop.text(MAG::REGION));
    order.setNumber(NEZ::UPAKOVKA, shop.number(MAG::UPAKOVKA));
    for (int i = 1; i <= placeCount; ++i)
        order.setDecimal(NEZ::SHTUK, placed.quantity[i], i);
    for (const QString& product : placed.leftOut) {
        auto counted = std::ranges::find(leftOut, product, &DayCopy::LeftOut::product);
        if (counted == leftOut.end())
            leftOut.push_back({product, 1});
        else
            ++counted->orders;
    }
    return order;
}

StoreError saveNewOrders(std::vector<Record>& orders, const Parameters& places,
                         const std::vector<Table>& alsoWritten,
                         const std::function<StoreError(const Record&)>& afterEach,
                         QStringList& alreadyOrdered, bool* couldNotBegin) {
    Store& store = Store::instance();
    if (couldNotBegin)
        *couldNotBegin = false;
    if (orders.empty())
        return {};
    // The orders are written with their history, and the cut-off read, as every save does.
    const OrderTablesUse history;
    if (history.error().failed())
        return history.error();
    std::vector<Table> tables = orderWriteTables();
    tables.insert(tables.end(), alsoWritten.begin(), alsoWritten.end());
    if (const StoreError code = store.begin(tables, transactionWaitMs); code.failed()) {
        if (couldNotBegin)
            *couldNotBegin = true;
        return code;
    }
    // Each order is saved as every order is; a shop that another station has given an
    // order meanwhile keeps that one.
    StoreError code;
    std::vector<Record> written;
    for (Record& order : orders) {
        const OrderSave saved = saveOrderInTransaction(order, places);
        if (saved.outcome == OrderSaved::AlreadyOrdered) {
            alreadyOrdered << trimmedRight(order.text(NEZ::MAGAZIN));
            continue;
        }
        if (!saved.saved()) {
            code =
                saved.error.failed() ? saved.error : StoreError{Err::ValueTooLarge, quantityRule()};
            break;
        }
        if (afterEach && (code = afterEach(order)).failed())
            break;
        written.push_back(order);
    }
    if (code == Err::None)
        code = store.commit();
    if (code != Err::None) {
        // What failed is shown; the rollback undoes the writing whatever it reports.
        if (store.inTransaction())
            std::ignore = store.rollback();
        for (Record& order : orders)
            order.setIdentity(0, 0); // nothing was stored
        return code;
    }
    orders = std::move(written);
    return code;
}

StoreError writeDayCopy(DayCopy& copy, const Parameters& places, bool* couldNotBegin) {
    return saveNewOrders(copy.orders, places, {}, {}, copy.alreadyOrdered, couldNotBegin);
}

} // namespace lurm::orders
