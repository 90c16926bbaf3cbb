#include "orders/orders.h"

#include "data/integrity.h"
#include "data/store_error.h"

#include <QHash>

namespace lurm::orders {

std::vector<Record> linesOf(const Record& order, const Parameters& places) {
    std::vector<Record> lines;
    for (int i = 1; i <= placeCount; ++i) {
        const Decimal quantity = order.decimal(NEZ::SHTUK, i);
        if (quantity.isZero() || trimmedRight(places.izd[i]).isEmpty())
            continue;
        Record line(Table::Prais);
        line.setNumber(PRA::DATA, order.number(NEZ::DATA));
        line.setText(PRA::MAGAZIN, order.text(NEZ::MAGAZIN));
        line.setText(PRA::REGION, order.text(NEZ::REGION));
        line.setText(PRA::LURM, places.izd[i]);
        line.setDecimal(PRA::SHTUK, quantity);
        lines.push_back(line);
    }
    return lines;
}

StoreError replaceLines(const Record& saved, const Record& before, const Parameters& places) {
    if (before.rowId() != 0)
        if (StoreError e = deleteDependentRows(before); e.failed())
            return e;
    // A change that moves the order to another shop or day takes no other order's lines:
    // there is at most one order per shop and day, so what stands there is stray.
    const bool moved =
        before.rowId() == 0 ||
        trimmedRight(before.text(NEZ::MAGAZIN)) != trimmedRight(saved.text(NEZ::MAGAZIN)) ||
        before.number(NEZ::DATA) != saved.number(NEZ::DATA);
    if (moved)
        if (StoreError e = deleteDependentRows(saved); e.failed())
            return e;
    for (Record& line : linesOf(saved, places))
        if (StoreError e = Store::instance().add(line); e.failed())
            return e;
    return {};
}

SaveAlongside linesAlongside(const Record& before, const Parameters& places) {
    const Parameters* at = &places;
    return {.tables = {Table::Prais},
            .write = [before, at](const Record& saved) { return replaceLines(saved, before, *at); },
            .word = QString::fromLatin1(tableDef(Table::Prais).word)};
}

StoreError findOrder(const QString& shop, std::int64_t date, Record& into, bool& found,
                     std::int64_t except) {
    found = false;
    Record keyValues(Table::Nezaj);
    keyValues.setText(NEZ::MAGAZIN, shop);
    keyValues.setNumber(NEZ::DATA, date);
    View orders(Table::Nezaj, NEZ::MAG_KEY);
    if (StoreError e = orders.setAt(keyValues); e.failed())
        return e;
    const QString wanted = trimmedRight(shop);
    for (;;) {
        StoreError e = orders.next(into);
        if (e.code == Err::NoRecord)
            return {};
        if (e.failed())
            return e;
        // The key folds letter case: names that differ only in case lie among the
        // matches and are other shops.
        if (into.text(NEZ::MAGAZIN).compare(wanted, Qt::CaseInsensitive) != 0 ||
            into.number(NEZ::DATA) != date)
            return {};
        if (into.text(NEZ::MAGAZIN) == wanted && into.rowId() != except) {
            found = true;
            return {};
        }
    }
}

StoreError totalLines(const Filter& filter, const Parameters& places, PlaceTotals& out) {
    out = PlaceTotals{};
    // One aggregate over the lines, grouped by the product name as stored.
    std::vector<GroupSum> products;
    if (StoreError e = Store::instance().sumBy(Table::Prais, filter, PRA::LURM, PRA::SHTUK,
                                               products, out.lines, false);
        e.failed())
        return e;
    QHash<QString, Decimal> byName;
    for (const GroupSum& product : products)
        byName.insert(product.value, product.sum);
    // A line adds to every place whose product name it carries; a place without a
    // product totals nothing, whatever lines of a blank name say.
    for (int i = 1; i <= placeCount; ++i) {
        const QString name = trimmedRight(places.izd[i]);
        if (!name.isEmpty())
            out.quantity[i] = byName.value(name);
    }
    return {};
}

QString periodLines(PeriodScope scope) {
    // The day numbers compare as the dates do.
    return scope == PeriodScope::OneShop
               ? QStringLiteral("(PRA:data>=dn and PRA:data<=dk and PRA:magazin=mag)")
               : QStringLiteral("(PRA:data>=dn and PRA:data<=dk)");
}

} // namespace lurm::orders
