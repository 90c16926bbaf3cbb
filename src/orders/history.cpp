#include "orders/history.h"

#include "data/actor.h"
#include "data/filter.h"
#include "data/store.h"
#include "data/tables.h"

#include <QVariant>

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

StoreError readAll(View& view, std::vector<HistoryEntry>& out) {
    out.clear();
    StoreError e = view.set();
    Record row(Table::Istorija);
    while (!e.failed() && !(e = view.next(row)).failed())
        out.push_back(entryOf(row));
    return e.code == Err::NoRecord ? StoreError{} : e;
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
    if (!anyPlace)
        return store.add(row);
    return {};
}

StoreError recordDayEvent(HistoryAction what, std::int64_t day, const QString& note) {
    Record row(Table::Istorija);
    if (StoreError e = stampedRow(row, what, day); e.failed())
        return e;
    row.setText(IST::LURM, note.left(tableDef(Table::Istorija).fields[IST::LURM].width));
    return Store::instance().add(row);
}

HistoryEntry entryOf(const Record& row) {
    return {.order = row.decimal(IST::ZAJAVKA).toWhole(),
            .day = row.number(IST::DATA),
            .shop = trimmedRight(row.text(IST::MAGAZIN)),
            .at = row.decimal(IST::VREMJA).toWhole(),
            .login = trimmedRight(row.text(IST::KTO)),
            .web = row.number(IST::SAJT) != 0,
            .station = trimmedRight(row.text(IST::STANCIJA)),
            .what = static_cast<HistoryAction>(row.number(IST::DEJSTVIE)),
            .late = row.number(IST::POZDNO) != 0,
            .place = int(row.number(IST::MESTO)),
            .product = trimmedRight(row.text(IST::LURM)),
            .before = row.decimal(IST::BYLO).toWhole(),
            .after = row.decimal(IST::STALO).toWhole()};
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

} // namespace lurm::orders
