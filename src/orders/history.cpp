#include "orders/history.h"

#include "data/actor.h"
#include "data/filter.h"
#include "data/store.h"
#include "data/tables.h"

#include <QVariant>
#include <cassert>

namespace lurm::orders {

namespace {

HistoryClock& clockOverride() {
    static HistoryClock clock;
    return clock;
}

// A history row stamped now by the current actor.
StoreError stampedRow(Record& row, HistoryAction what, std::int64_t day) {
    std::int64_t now = 0;
    if (StoreError e = historyNow(now); e.failed())
        return e;
    const Actor& actor = currentActor();
    row.setNumber(IST::DATA, day);
    row.setDecimal(IST::VREMJA, Decimal(now));
    row.setText(IST::KTO, actor.login.left(tableDef(Table::Istorija).fields[IST::KTO].width));
    row.setNumber(IST::SAJT, actor.web ? 1 : 0);
    row.setText(IST::STANCIJA,
                actor.station.left(tableDef(Table::Istorija).fields[IST::STANCIJA].width));
    row.setNumber(IST::DEJSTVIE, static_cast<int>(what));
    return {};
}

// Every row the view selects: a day holds thousands, read in the long batches of a scan.
StoreError readAll(View& view, std::vector<HistoryEntry>& out) {
    out.clear();
    Store& store = Store::instance();
    store.setQuickScan(Table::Istorija, true);
    StoreError e = view.set();
    Record row(Table::Istorija);
    while (!e.failed() && !(e = view.next(row)).failed())
        out.push_back(entryOf(row));
    store.setQuickScan(Table::Istorija, false);
    return e.code == Err::NoRecord ? StoreError{} : e;
}

// The rows of one write, each a copy of `row` (stamped, its order or shop set): one per
// place whose quantity went from `before` to `after`, or `row` alone when none changed.
StoreError addPlaceRows(const Record& row, const PlaceQuantities& before,
                        const PlaceQuantities& after, const Parameters& places) {
    Store& store = Store::instance();
    bool anyPlace = false;
    for (int i = 1; i <= placeCount; ++i) {
        if (before[i] == after[i])
            continue;
        anyPlace = true;
        Record place = row;
        place.setNumber(IST::MESTO, i);
        place.setText(IST::LURM, places.izd[i]);
        place.setDecimal(IST::BYLO, Decimal(before[i]));
        place.setDecimal(IST::STALO, Decimal(after[i]));
        if (StoreError e = store.add(place); e.failed())
            return e;
    }
    // A write that changed no quantity (the same order saved again, or an order without
    // any) still tells who wrote it.
    if (!anyPlace) {
        Record only = row;
        return store.add(only);
    }
    return {};
}

} // namespace

QString actionText(HistoryAction what) {
    switch (what) {
    case HistoryAction::Created:
        return QStringLiteral("создана");
    case HistoryAction::Changed:
        return QStringLiteral("изменена");
    case HistoryAction::Deleted:
        return QStringLiteral("удалена");
    case HistoryAction::RemovedAsOld:
        return QStringLiteral("удалены старые данные");
    case HistoryAction::DayClosed:
        return QStringLiteral("день закрыт");
    case HistoryAction::Printed:
        return QStringLiteral("напечатано");
    case HistoryAction::Returned:
        return QStringLiteral("возврат");
    }
    return {};
}

void setHistoryClock(HistoryClock clock) {
    clockOverride() = std::move(clock);
}

StoreError historyNow(std::int64_t& msSinceEpoch) {
    if (clockOverride()) {
        msSinceEpoch = clockOverride()();
        return {};
    }
    return Store::instance().clock(msSinceEpoch);
}

PlaceQuantities quantitiesOf(const Record* order) {
    PlaceQuantities q{};
    if (order)
        for (int i = 1; i <= placeCount; ++i)
            q[i] = order->decimal(NEZ::SHTUK, i).toWhole();
    return q;
}

StoreError recordOrderWrite(HistoryAction what, const Record& order, const PlaceQuantities& before,
                            const PlaceQuantities& after, bool late, const Parameters& places) {
    Record row(Table::Istorija);
    if (StoreError e = stampedRow(row, what, order.number(NEZ::DATA)); e.failed())
        return e;
    row.setDecimal(IST::ZAJAVKA, Decimal(order.rowId()));
    row.setText(IST::MAGAZIN, order.text(NEZ::MAGAZIN));
    row.setNumber(IST::POZDNO, late ? 1 : 0);
    return addPlaceRows(row, before, after, places);
}

StoreError recordReturnWrite(const QString& shop, std::int64_t day, const PlaceQuantities& before,
                             const PlaceQuantities& after, const Parameters& places) {
    Record row(Table::Istorija);
    if (StoreError e = stampedRow(row, HistoryAction::Returned, day); e.failed())
        return e;
    row.setText(IST::MAGAZIN, shop);
    return addPlaceRows(row, before, after, places);
}

StoreError recordDayEvent(HistoryAction what, std::int64_t day, const QString& note) {
    Record row(Table::Istorija);
    if (StoreError e = stampedRow(row, what, day); e.failed())
        return e;
    row.setText(IST::LURM, note.left(tableDef(Table::Istorija).fields[IST::LURM].width));
    return Store::instance().add(row);
}

HistoryEntry entryOf(const Record& row) {
    // A day's history is read by the thousand rows: each value straight from its slot.
    // Every field of the history is a single value, so a field's slot is its number;
    // texts are held without trailing blanks, whole numbers as themselves (no decimals).
    assert(row.table() == Table::Istorija && row.slotCount() == int(row.def().fields.size()));
    const auto text = [&row](int field) {
        const Record::Value& v = row.slot(field);
        const QString* s = std::get_if<QString>(&v);
        return s ? *s : QString();
    };
    const auto number = [&row](int field) {
        const Record::Value& v = row.slot(field);
        const std::int64_t* n = std::get_if<std::int64_t>(&v);
        return n ? *n : 0;
    };
    return {.order = number(IST::ZAJAVKA),
            .day = number(IST::DATA),
            .shop = text(IST::MAGAZIN),
            .at = number(IST::VREMJA),
            .login = text(IST::KTO),
            .web = number(IST::SAJT) != 0,
            .station = text(IST::STANCIJA),
            .what = static_cast<HistoryAction>(number(IST::DEJSTVIE)),
            .late = number(IST::POZDNO) != 0,
            .place = int(number(IST::MESTO)),
            .product = text(IST::LURM),
            .before = number(IST::BYLO),
            .after = number(IST::STALO)};
}

StoreError historyOfOrder(std::int64_t order, std::vector<HistoryEntry>& out) {
    FilterVariables own;
    own.insert(QStringLiteral("wanted"), [order] { return QVariant(qlonglong(order)); });
    View view(Table::Istorija, IST::ZAJ_KEY,
              compileFilter(QStringLiteral("IST:zajavka = wanted"), Table::Istorija, own).filter);
    return readAll(view, out);
}

StoreError historyOfDay(std::int64_t day, const std::optional<QString>& login,
                        std::vector<HistoryEntry>& out) {
    FilterVariables own;
    own.insert(QStringLiteral("wanted"), [day] { return QVariant(qlonglong(day)); });
    QString text = QStringLiteral("IST:data = wanted");
    if (login) {
        const QString who = *login;
        own.insert(QStringLiteral("who"), [who] { return QVariant(who); });
        text += QStringLiteral(" and IST:kto = who");
    }
    View view(Table::Istorija, IST::DATA_KEY, compileFilter(text, Table::Istorija, own).filter);
    return readAll(view, out);
}

StoreError webOrdersOf(std::int64_t day, std::set<std::int64_t>& out) {
    out.clear();
    // The day's rows written from the web, filtered by the query: most days have none or
    // few, while a busy day has thousands of rows from the stations.
    FilterVariables own;
    own.insert(QStringLiteral("wanted"), [day] { return QVariant(qlonglong(day)); });
    View fromWeb(
        Table::Istorija, IST::DATA_KEY,
        compileFilter(QStringLiteral("IST:data = wanted and IST:sajt = 1"), Table::Istorija, own)
            .filter);
    std::vector<HistoryEntry> webRows;
    if (StoreError e = readAll(fromWeb, webRows); e.failed())
        return e;
    std::set<std::int64_t> candidates;
    for (const HistoryEntry& e : webRows)
        if (e.order != 0)
            candidates.insert(e.order);
    // Each such order's own history, oldest first: its last row tells who wrote it last.
    for (std::int64_t order : candidates) {
        std::vector<HistoryEntry> entries;
        if (StoreError e = historyOfOrder(order, entries); e.failed())
            return e;
        if (!entries.empty() && entries.back().web && entries.back().what != HistoryAction::Deleted)
            out.insert(order);
    }
    return {};
}

QString fromTheWebText() {
    return QStringLiteral("Заявка магазина с сайта");
}

} // namespace lurm::orders
