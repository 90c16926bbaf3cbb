#include "orders/returns.h"

#include "data/actor.h"
#include "data/filter.h"
#include "data/integrity.h"
#include "data/warnings.h"

#include <QHash>
#include <optional>
#include <tuple>

namespace lurm::orders {

std::vector<Record> returnLinesOf(const Record& ret, const Parameters& places) {
    std::vector<Record> lines;
    for (int i = 1; i <= placeCount; ++i) {
        const Decimal quantity = ret.decimal(VOZ::SHTUK, i);
        if (quantity.isZero() || trimmedRight(places.izd[i]).isEmpty())
            continue;
        Record line(Table::Vozstr);
        line.setNumber(VZS::DATA, ret.number(VOZ::DATA));
        line.setText(VZS::MAGAZIN, ret.text(VOZ::MAGAZIN));
        line.setText(VZS::REGION, ret.text(VOZ::REGION));
        line.setText(VZS::LURM, places.izd[i]);
        line.setDecimal(VZS::SHTUK, quantity);
        lines.push_back(line);
    }
    return lines;
}

StoreError deliveredOfDay(const QString& shop, std::int64_t date, const Parameters& places,
                          PlaceTotals& out) {
    Parameters day = places;
    day.mag = shop;
    day.data = date;
    const CompiledFilter ofShop =
        compileFilter(QStringLiteral("(PRA:magazin=mag and PRA:data=data)"), Table::Prais,
                      parameterVariables(day));
    return totalLines(ofShop.filter, day, out);
}

namespace {

ReturnSave failedOn(Table t, StoreError e) {
    if (e.code == Err::DuplicateKey && t == Table::Vozvrat)
        return {.outcome = ReturnSaved::AlreadyReturned, .error = e};
    if (e.code == Err::RecordChanged)
        return {.outcome = ReturnSaved::Changed, .error = e};
    return {.outcome = ReturnSaved::Failed, .error = e, .failedTable = t};
}

bool quantitiesAllowed(const Record& ret) {
    for (int i = 1; i <= placeCount; ++i)
        if (!quantityAllowed(ret.decimal(VOZ::SHTUK, i)))
            return false;
    return true;
}

// The first place of `ret` that returns more than `delivered` holds there; a place
// without a product delivers nothing.
std::optional<int> placeOverDelivered(const Record& ret, const PlaceTotals& delivered) {
    for (int i = 1; i <= placeCount; ++i)
        if (ret.decimal(VOZ::SHTUK, i) > delivered.quantity[i])
            return i;
    return std::nullopt;
}

// Inside the transaction: the checks, the return, then its lines in place of those of
// the return as it was stored.
ReturnSave saveInTransaction(Record& ret, const Parameters& places) {
    Store& store = Store::instance();
    Record other(Table::Vozvrat);
    bool found = false;
    if (StoreError e =
            findReturn(ret.text(VOZ::MAGAZIN), ret.number(VOZ::DATA), other, found, ret.rowId());
        e.failed())
        return failedOn(Table::Vozvrat, e);
    if (found)
        return {.outcome = ReturnSaved::AlreadyReturned};
    PlaceTotals delivered;
    if (StoreError e =
            deliveredOfDay(ret.text(VOZ::MAGAZIN), ret.number(VOZ::DATA), places, delivered);
        e.failed())
        return failedOn(Table::Prais, e);
    if (const std::optional<int> place = placeOverDelivered(ret, delivered))
        return {.outcome = ReturnSaved::MoreThanDelivered,
                .place = *place,
                .delivered = delivered.quantity[*place]};
    std::optional<Record> before;
    if (ret.rowId() != 0) {
        before.emplace(Table::Vozvrat);
        if (StoreError e = store.reget(*before, ret.rowId()); e.failed())
            return failedOn(Table::Vozvrat, e);
    }
    Record saved = ret;
    if (StoreError e = before ? store.put(saved) : store.add(saved); e.failed())
        return failedOn(Table::Vozvrat, e);
    // Lines standing at the shop's day belong to no other return (checked above).
    if (before)
        if (StoreError e = deleteDependentRows(*before); e.failed())
            return failedOn(Table::Vozstr, e);
    if (StoreError e = deleteDependentRows(saved); e.failed())
        return failedOn(Table::Vozstr, e);
    for (Record& line : returnLinesOf(saved, places))
        if (StoreError e = store.add(line); e.failed())
            return failedOn(Table::Vozstr, e);
    ret = saved;
    return {};
}

} // namespace

ReturnSave saveReturn(Record& ret, const Parameters& places) {
    // Rights are held where the write happens, whatever a window shows.
    if (currentActor().role == Role::Viewer)
        return {.outcome = ReturnSaved::NotAllowed};
    if (!quantitiesAllowed(ret))
        return {.outcome = ReturnSaved::QuantityRefused};
    Store& store = Store::instance();
    if (StoreError e =
            store.begin({Table::Vozvrat, Table::Vozstr, Table::Prais}, transactionWaitMs);
        e.failed())
        return {.outcome = ReturnSaved::CouldNotBegin, .error = e};
    const Record asGiven = ret;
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

StoreError findReturn(const QString& shop, std::int64_t date, Record& into, bool& found,
                      std::int64_t except) {
    found = false;
    Record keyValues(Table::Vozvrat);
    keyValues.setText(VOZ::MAGAZIN, shop);
    keyValues.setNumber(VOZ::DATA, date);
    View returns(Table::Vozvrat, VOZ::MAG_KEY);
    if (StoreError e = returns.setAt(keyValues); e.failed())
        return e;
    const QString wanted = trimmedRight(shop);
    Record ret(Table::Vozvrat);
    for (;;) {
        StoreError e = returns.next(ret);
        if (e.code == Err::NoRecord)
            return {};
        if (e.failed())
            return e;
        // The key folds letter case: names that differ only in case are passed over.
        if (ret.text(VOZ::MAGAZIN).compare(wanted, Qt::CaseInsensitive) != 0 ||
            ret.number(VOZ::DATA) != date)
            return {};
        if (ret.text(VOZ::MAGAZIN) == wanted && ret.rowId() != except) {
            into = ret;
            found = true;
            return {};
        }
    }
}

StoreError totalReturnLines(const Filter& filter, const Parameters& places, PlaceTotals& out) {
    out = PlaceTotals{};
    std::vector<GroupSum> products;
    if (StoreError e = Store::instance().sumBy(Table::Vozstr, filter, VZS::LURM, VZS::SHTUK,
                                               products, out.lines, false);
        e.failed())
        return e;
    QHash<QString, Decimal> byName;
    for (const GroupSum& product : products)
        byName.insert(product.value, product.sum);
    for (int i = 1; i <= placeCount; ++i) {
        const QString name = trimmedRight(places.izd[i]);
        if (!name.isEmpty())
            out.quantity[i] = byName.value(name);
    }
    return {};
}

StoreError totalPeriodReturns(PeriodScope scope, Parameters& window) {
    const CompiledFilter lines =
        compileFilter(periodReturnLines(scope), Table::Vozstr, parameterVariables(window));
    PlaceTotals totals;
    if (StoreError e = totalReturnLines(lines.filter, window, totals); e.failed())
        return e;
    for (int i = 1; i <= placeCount; ++i)
        window.returned[i] = totals.quantity[i];
    return {};
}

QString dayReturnLines() {
    return QStringLiteral("(VZS:data=data)");
}

QString periodReturnLines(PeriodScope scope) {
    return scope == PeriodScope::OneShop
               ? QStringLiteral("(VZS:data>=dn and VZS:data<=dk and VZS:magazin=mag)")
               : QStringLiteral("(VZS:data>=dn and VZS:data<=dk)");
}

} // namespace lurm::orders
