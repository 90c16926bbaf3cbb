/*
 * Reads, saves and totals the goods a shop sends back, turning stored return lines, which name
 * products, into quantities by place and back again. A return is read into a ShopReturn together
 * with the records it came from, and those records must stay with it until it is saved. Saving
 * reads the day again inside the transaction, stops if the records differ or more comes back than
 * was delivered, and otherwise replaces the lines and writes the history before the commit. The
 * totals sum lines by product name and then spread the sums over the current places.
 */
#include "orders/returns.h"

#include "data/filter.h"
#include "data/integrity.h"
#include "data/warnings.h"
#include "orders/history.h"

#include <QHash>
#include <optional>
#include <tuple>

namespace lurm::orders {

namespace {

// The place of `product` among `places`, or 0.
int placeOf(const QString& product, const Parameters& places) {
    const QString name = trimmedRight(product);
    // Places count from 1, which leaves 0 free to mean none. An empty name ends the loop at once,
    // so it never matches a place that has no product. A product standing at several places gives
    // the first of them.
    for (int i = 1; i <= placeCount && !name.isEmpty(); ++i)
        if (trimmedRight(places.izd[i]) == name)
            return i;
    return 0;
}

// The return lines of `shop` (exactly) on `date`, in key order.
StoreError linesOfDay(const QString& shop, std::int64_t date, std::vector<Record>& out) {
    return recordsOfShopDay(Table::Vozvrat, shop, date, out);
}

// Whether two readings of a shop's day hold the same lines: a line written again is a
// new record, so the identities tell.
bool sameLines(const std::vector<Record>& a, const std::vector<Record>& b) {
    // The identities are compared position by position, so both readings must come in the same
    // order; linesOfDay() supplies both.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].rowId() != b[i].rowId())
            return false;
    return true;
}

bool quantitiesAllowed(const ShopReturn& ret) {
    // Slot 0 of the array belongs to no place and is skipped. One refused quantity refuses the
    // whole return.
    for (int i = 1; i <= placeCount; ++i)
        if (!quantityAllowed(ret.quantity[i]))
            return false;
    return true;
}

ReturnSave failedOn(Table t, StoreError e) {
    // The store refuses the write of a user whose role may not make it.
    if (e.code == Err::NoRight)
        return {.outcome = ReturnSaved::NotAllowed, .error = e, .failedTable = t};
    // A line the database refuses as a second one of its product: another station's.
    if (e.code == Err::DuplicateKey && t == Table::Vozvrat)
        return {.outcome = ReturnSaved::AlreadyReturned, .error = e};
    return {.outcome = ReturnSaved::Failed, .error = e, .failedTable = t};
}

// Inside the transaction: the checks, then the lines replaced.
ReturnSave saveInTransaction(ShopReturn& ret, const Parameters& places) {
    Store& store = Store::instance();
    std::vector<Record> now;
    if (StoreError e = linesOfDay(ret.shop, ret.date, now); e.failed())
        return failedOn(Table::Vozvrat, e);
    // This catches a write by another station since the return was read. With nothing stored then
    // and one line now, the sizes 0 and 1 differ and the outcome is AlreadyReturned; with two
    // lines then and one of them written again since, it is Changed.
    if (!sameLines(now, ret.stored))
        return {.outcome =
                    ret.stored.empty() ? ReturnSaved::AlreadyReturned : ReturnSaved::Changed};
    PlaceTotals delivered;
    if (StoreError e = deliveredOfDay(ret.shop, ret.date, places, delivered); e.failed())
        return failedOn(Table::Prais, e);
    // Returning exactly what was delivered passes: with 5 delivered, 5 is accepted and 6 stops the
    // save with that place and the 5. Nothing has been removed yet at this point.
    for (int i = 1; i <= placeCount; ++i)
        if (ret.quantity[i] > delivered.quantity[i])
            return {.outcome = ReturnSaved::MoreThanDelivered,
                    .place = i,
                    .delivered = delivered.quantity[i]};
    // The old quantities are worked out before the removal below, because the history needs them
    // beside the new ones.
    ShopReturn before = ret;
    before.stored = now;
    const std::array<Decimal, placeCount + 1> was = before.storedQuantities(places);
    // A line of a product at no place cannot be typed again: it stays as it is.
    for (Record& line : now)
        if (placeOf(line.text(VOZ::LURM), places) != 0)
            if (StoreError e = store.remove(line); e.failed())
                return failedOn(Table::Vozvrat, e);
    std::vector<Record> written = returnLinesOf(ret, places);
    for (Record& line : written)
        if (StoreError e = store.add(line); e.failed())
            return failedOn(Table::Vozvrat, e);
    // In key order, as a reading gives them.
    if (StoreError e = linesOfDay(ret.shop, ret.date, written); e.failed())
        return failedOn(Table::Vozvrat, e);
    // The history tells who changed the shop's return, in the same transaction.
    PlaceQuantities from{};
    PlaceQuantities to{};
    // The history takes whole numbers. A place without a product counts as 0 even if a quantity
    // was given for it, since returnLinesOf() writes no line there.
    for (int i = 1; i <= placeCount; ++i) {
        from[i] = was[i].toWhole();
        to[i] = trimmedRight(places.izd[i]).isEmpty() ? 0 : ret.quantity[i].toWhole();
    }
    if (StoreError e = recordReturnWrite(ret.shop, ret.date, from, to, places); e.failed())
        return failedOn(Table::Istorija, e);
    // The new identities, kept lines included, replace the old ones, so that a second save of the
    // same return passes the sameLines() check.
    ret.stored = std::move(written);
    return {};
}

} // namespace

std::array<Decimal, placeCount + 1> ShopReturn::storedQuantities(const Parameters& places) const {
    std::array<Decimal, placeCount + 1> q{};
    // Lines of one product add up at its place: 3 and 2 give 5. A line whose product stands at no
    // place adds nothing.
    for (const Record& line : stored)
        if (const int i = placeOf(line.text(VOZ::LURM), places))
            q[i] += line.decimal(VOZ::SHTUK);
    return q;
}

std::vector<Record> returnLinesOf(const ShopReturn& ret, const Parameters& places) {
    std::vector<Record> lines;
    for (int i = 1; i <= placeCount; ++i) {
        // A zero quantity makes no line, so saving a return with only zeros removes the day's
        // lines of the placed products and adds none.
        if (ret.quantity[i].isZero() || trimmedRight(places.izd[i]).isEmpty())
            continue;
        Record line(Table::Vozvrat);
        line.setNumber(VOZ::DATA, ret.date);
        line.setText(VOZ::MAGAZIN, ret.shop);
        line.setText(VOZ::REGION, ret.region);
        line.setText(VOZ::LURM, places.izd[i]);
        line.setDecimal(VOZ::SHTUK, ret.quantity[i]);
        lines.push_back(line);
    }
    return lines;
}

StoreError readReturn(const QString& shop, std::int64_t date, const Parameters& places,
                      ShopReturn& out) {
    // Starting afresh keeps lines of a shop read earlier from mixing in, even when the read below
    // fails.
    out = ShopReturn{.shop = shop, .date = date};
    if (StoreError e = linesOfDay(shop, date, out.stored); e.failed())
        return e;
    // The region comes from the first stored line; a day without lines gives none, and
    // returnLinesOf() writes whatever region the return then holds.
    if (!out.stored.empty())
        out.region = out.stored.front().text(VOZ::REGION);
    out.quantity = out.storedQuantities(places);
    return {};
}

StoreError deliveredOfDay(const QString& shop, std::int64_t date, const Parameters& places,
                          PlaceTotals& out) {
    // The filter takes the shop and day from its variables, so they are set in a copy and the
    // caller's parameters stay as they are.
    Parameters day = places;
    day.mag = shop;
    day.data = date;
    const CompiledFilter ofShop =
        compileFilter(QStringLiteral("(PRA:magazin=mag and PRA:data=data)"), Table::Prais,
                      parameterVariables(day));
    return totalLines(ofShop.filter, day, out);
}

ReturnSave saveReturn(ShopReturn& ret, const Parameters& places) {
    // The rights are held by the store itself, at every write (users/rights.h).
    if (!quantitiesAllowed(ret))
        return {.outcome = ReturnSaved::QuantityRefused};
    // Opened before the transaction begins, because the transaction spans the history table too.
    const OrderTablesUse history;
    if (history.error().failed())
        return failedOn(history.failedTable(), history.error());
    Store& store = Store::instance();
    if (StoreError e =
            store.begin({Table::Vozvrat, Table::Prais, Table::Istorija}, transactionWaitMs);
        e.failed())
        return {.outcome = ReturnSaved::CouldNotBegin, .error = e};
    // saveInTransaction() puts the new records into `ret` before the commit. If the commit then
    // fails, those identities were never stored and the next save would wrongly report a change,
    // so the return is put back from this copy.
    const ShopReturn asGiven = ret;
    ReturnSave result = saveInTransaction(ret, places);
    if (result.saved())
        if (StoreError e = store.commit(); e.failed())
            result = failedOn(Table::Vozvrat, e);
    if (!result.saved()) {
        // What failed is told; the rollback undoes the save whatever it reports.
        if (store.inTransaction())
            std::ignore = store.rollback();
        ret = asGiven;
    }
    return result;
}

QString moreThanDelivered(const ReturnSave& saved, const Parameters& places) {
    const QString product = trimmedRight(places.izd[saved.place]);
    // Meant for the outcome MoreThanDelivered, which fills in the place and the delivered
    // quantity. With nothing delivered there is no quantity to quote, so the text names the
    // product, or the place number if no product stands there.
    if (saved.delivered.isZero())
        return product.isEmpty()
                   ? QStringLiteral("На месте %1 нет изделия: его нельзя вернуть.").arg(saved.place)
                   : QStringLiteral("Изделие «%1» в этот день магазину не отпускалось: его "
                                    "нельзя вернуть.")
                         .arg(product);
    return QStringLiteral("Изделия «%1» магазину отпущено %2: вернуть больше нельзя.")
        .arg(product, saved.delivered.toString());
}

QCoro::Task<void> warnReturnNotSaved(const ReturnSave& saved, bool stored) {
    const auto word = [](Table t) { return QString::fromLatin1(tableDef(t).word); };
    const QString operation = stored ? QStringLiteral("Update") : QStringLiteral("Insert");
    // Tested first because saveReturn() sets no failed table for this outcome; the returns table
    // is named instead.
    if (saved.outcome == ReturnSaved::CouldNotBegin) {
        QCoro::Task<int> shown =
            warn(Warning::TransactionError, saved.error, operation, word(Table::Vozvrat));
        co_await shown;
    } else if (stored) {
        QCoro::Task<int> shown = warn(Warning::UpdateError, saved.error, word(saved.failedTable));
        co_await shown;
    } else {
        QCoro::Task<int> shown = warn(Warning::InsertError, saved.error);
        co_await shown;
    }
}

StoreError totalReturnLines(const Filter& filter, const Parameters& places, PlaceTotals& out) {
    out = PlaceTotals{};
    std::vector<GroupSum> products;
    if (StoreError e = Store::instance().sumBy(Table::Vozvrat, filter, VOZ::LURM, VOZ::SHTUK,
                                               products, out.lines, false);
        e.failed())
        return e;
    QHash<QString, Decimal> byName;
    for (const GroupSum& product : products)
        byName.insert(product.value, product.sum);
    // A product without lines under the filter finds no sum and gets a default Decimal. With a sum
    // of 12 for the product at place 2 and no product at place 5, only place 2 receives 12.
    for (int i = 1; i <= placeCount; ++i) {
        const QString name = trimmedRight(places.izd[i]);
        if (!name.isEmpty())
            out.quantity[i] = byName.value(name);
    }
    return {};
}

StoreError totalPeriodReturns(PeriodScope scope, Parameters& window) {
    const CompiledFilter lines =
        compileFilter(periodReturnLines(scope), Table::Vozvrat, parameterVariables(window));
    PlaceTotals totals;
    if (StoreError e = totalReturnLines(lines.filter, window, totals); e.failed())
        return e;
    // `window` supplies the period and the places and also receives the result. It is written only
    // after the totals succeed, so a failed read leaves the earlier figures.
    for (int i = 1; i <= placeCount; ++i)
        window.returned[i] = totals.quantity[i];
    return {};
}

QString dayReturnLines() {
    return QStringLiteral("(VOZ:data=data)");
}

QString periodReturnLines(PeriodScope scope) {
    // Both ends of the period count: dn = 10 and dk = 12 take days 10, 11 and 12.
    return scope == PeriodScope::OneShop
               ? QStringLiteral("(VOZ:data>=dn and VOZ:data<=dk and VOZ:magazin=mag)")
               : QStringLiteral("(VOZ:data>=dn and VOZ:data<=dk)");
}

} // namespace lurm::orders
