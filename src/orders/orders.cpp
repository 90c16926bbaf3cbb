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

int replaceLines(const Record& saved, const Record& before, const Parameters& places) {
    if (before.rowId() != 0)
        if (const int code = deleteDependentRows(before))
            return code;
    // A change that moves the order to another shop or day takes no other order's lines:
    // there is at most one order per shop and day, so what stands there is stray.
    const bool moved =
        before.rowId() == 0 ||
        trimmedRight(before.text(NEZ::MAGAZIN)) != trimmedRight(saved.text(NEZ::MAGAZIN)) ||
        before.number(NEZ::DATA) != saved.number(NEZ::DATA);
    if (moved)
        if (const int code = deleteDependentRows(saved))
            return code;
    for (Record& line : linesOf(saved, places))
        if (const int code = Store::instance().add(line))
            return code;
    return Err::None;
}

SaveAlongside linesAlongside(const Record& before, const Parameters& places) {
    const Parameters* at = &places;
    return {.tables = {Table::Prais},
            .write = [before, at](const Record& saved) { return replaceLines(saved, before, *at); },
            .word = QString::fromLatin1(tableDef(Table::Prais).word)};
}

int findOrder(const QString& shop, std::int64_t date, Record& into, std::int64_t except) {
    Record keyValues(Table::Nezaj);
    keyValues.setText(NEZ::MAGAZIN, shop);
    keyValues.setNumber(NEZ::DATA, date);
    View orders(Table::Nezaj, NEZ::MAG_KEY);
    if (const int code = orders.setAt(keyValues))
        return -code;
    const QString wanted = trimmedRight(shop);
    for (;;) {
        const int code = orders.next(into);
        if (code == Err::NoRecord)
            return 0;
        if (code != Err::None)
            return -code;
        // The key folds letter case: names that differ only in case lie among the
        // matches and are other shops.
        if (into.text(NEZ::MAGAZIN).compare(wanted, Qt::CaseInsensitive) != 0 ||
            into.number(NEZ::DATA) != date)
            return 0;
        if (into.text(NEZ::MAGAZIN) == wanted && into.rowId() != except)
            return 1;
    }
}

int totalLines(const SqlFilter& filter, const Parameters& places, PlaceTotals& out) {
    out = PlaceTotals{};
    // One aggregate over the lines, grouped by the product name as stored.
    std::vector<GroupSum> products;
    if (const int code = Store::instance().sumBy(Table::Prais, filter, PRA::LURM, PRA::SHTUK,
                                                 products, out.lines, false))
        return code;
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
    return Err::None;
}

QString periodLines(PeriodScope scope) {
    // The day numbers compare as the dates do.
    return scope == PeriodScope::OneShop
               ? QStringLiteral("(PRA:data>=dn and PRA:data<=dk and PRA:magazin=mag)")
               : QStringLiteral("(PRA:data>=dn and PRA:data<=dk)");
}

} // namespace lurm::orders
