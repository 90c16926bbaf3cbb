#include "orders/orders.h"

#include "data/actor.h"
#include "data/integrity.h"
#include "data/slowdown.h"
#include "data/store_error.h"
#include "data/warnings.h"
#include "orders/cut_off.h"
#include "orders/history.h"
#include "text/picture.h"

#include <QHash>
#include <optional>
#include <tuple>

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

namespace {

// Inside the transaction: the lines of the order as it was stored (`before`; nothing for
// a new order) give way to those of the order as saved.
StoreError replaceLines(const Record& saved, const Record* before, const Parameters& places) {
    if (before)
        if (StoreError e = deleteDependentRows(*before); e.failed())
            return e;
    // An order added or moved to another shop or day finds no other order there (that
    // was checked in this transaction): lines that stand there belong to none.
    const bool moved =
        !before ||
        trimmedRight(before->text(NEZ::MAGAZIN)) != trimmedRight(saved.text(NEZ::MAGAZIN)) ||
        before->number(NEZ::DATA) != saved.number(NEZ::DATA);
    if (moved)
        if (StoreError e = deleteDependentRows(saved); e.failed())
            return e;
    for (Record& line : linesOf(saved, places))
        if (StoreError e = Store::instance().add(line); e.failed())
            return e;
    return {};
}

bool quantitiesAllowed(const Record& order) {
    for (int i = 1; i <= placeCount; ++i)
        if (!quantityAllowed(order.decimal(NEZ::SHTUK, i)))
            return false;
    return true;
}

OrderSave failedOn(Table t, StoreError e) {
    if (e.code == Err::DuplicateKey && t == Table::Nezaj)
        return {.outcome = OrderSaved::AlreadyOrdered, .error = e};
    if (e.code == Err::RecordChanged)
        return {.outcome = OrderSaved::Changed, .error = e};
    return {.outcome = OrderSaved::Failed, .error = e, .failedTable = t};
}

} // namespace

bool quantityAllowed(std::int64_t quantity) {
    return quantity >= 0 && quantity <= largestQuantity;
}

bool quantityAllowed(const Decimal& quantity) {
    return quantity == quantity.rounded(0) && quantity >= Decimal(0) &&
           quantity <= Decimal(largestQuantity);
}

QString quantityRule() {
    return QStringLiteral("Количество — целое число от 0 до %1.").arg(largestQuantity);
}

std::vector<Table> orderWriteTables() {
    return {Table::Nezaj, Table::Prais, Table::Istorija};
}

OrderTablesUse::OrderTablesUse() : OrderTablesUse({Table::Istorija, Table::Nastroj}) {}

OrderTablesUse::OrderTablesUse(std::initializer_list<Table> tables) {
    Store& store = Store::instance();
    for (Table t : tables) {
        if (store.isOpen(t))
            continue;
        StoreError e = store.open(t);
        if (e.code == Err::FileNotFound) {
            e = store.create(t);
            if (!e.failed())
                e = store.open(t);
        }
        if (e.failed()) {
            m_error = e;
            m_failed = t;
            return;
        }
        m_opened.push_back(t);
    }
}

OrderTablesUse::~OrderTablesUse() {
    Store& store = Store::instance();
    if (store.inTransaction())
        return;
    for (Table t : m_opened)
        std::ignore = store.close(t);
}

namespace {
QString dayShown(std::int64_t day) {
    return format(*Picture::parse(QStringLiteral("@d6.")), day).trimmed();
}
} // namespace

QString lateRefusal(std::int64_t day) {
    return QStringLiteral("Приём заявок на %1 закрыт: изменить их может только старший "
                          "оператор или администратор.")
        .arg(dayShown(day));
}

QString lateQuestion(std::int64_t day) {
    return QStringLiteral("Приём заявок на %1 закрыт. Изменить заявку всё же? Изменение будет "
                          "отмечено в истории.")
        .arg(dayShown(day));
}

namespace {

// Whether the current user may write an order of `day` now: none (open), or why not.
// `late` tells a write of a closed day that is let through.
std::optional<OrderSaved> closedDayRefusal(std::int64_t day, bool lateConfirmed, bool& late,
                                           StoreError& error) {
    std::int64_t now = 0;
    if ((error = historyNow(now)).failed())
        return OrderSaved::Failed;
    DayClosure closure;
    if ((error = dayClosure(day, now, closure)).failed())
        return OrderSaved::Failed;
    // A close that this transaction finds was committed before this write commits, even
    // when it is stamped after the write's own time (the server's clock of a transaction
    // is its start, and this one may have waited for the close's lock).
    if (!closure.closed() && !closure.closeRecorded)
        return std::nullopt;
    if (!mayChangeClosedDay(currentActor().role)) {
        error = storeError(Err::DayClosed, lateRefusal(day));
        return OrderSaved::LateRefused;
    }
    if (!lateConfirmed)
        return OrderSaved::DayClosed;
    late = true;
    return std::nullopt;
}

} // namespace

OrderSave saveOrderInTransaction(Record& order, const Parameters& places, bool lateConfirmed) {
    slowdown::pause(slowdown::Point::OrderSave);
    if (!quantitiesAllowed(order))
        return {.outcome = OrderSaved::QuantityRefused};
    Store& store = Store::instance();
    if (!store.isOpen(Table::Istorija))
        return failedOn(Table::Istorija,
                        storeError(Err::NotOpen, QStringLiteral("File Not Open: ISTORIJA")));
    Record other(Table::Nezaj);
    bool found = false;
    if (StoreError e = findOrder(order.text(NEZ::MAGAZIN), order.number(NEZ::DATA), other, found,
                                 order.rowId());
        e.failed())
        return failedOn(Table::Nezaj, e);
    if (found)
        return {.outcome = OrderSaved::AlreadyOrdered};
    // The lines to replace are those of the order as stored now, whatever the writer
    // remembers of it.
    std::optional<Record> before;
    if (order.rowId() != 0) {
        before.emplace(Table::Nezaj);
        if (StoreError e = store.reget(*before, order.rowId()); e.failed())
            return failedOn(Table::Nezaj, e);
    }
    // The day the order is saved on, and the day it leaves, must both take changes.
    bool late = false;
    std::vector<std::int64_t> days{order.number(NEZ::DATA)};
    if (before && before->number(NEZ::DATA) != order.number(NEZ::DATA))
        days.push_back(before->number(NEZ::DATA));
    for (std::int64_t day : days) {
        StoreError error;
        if (std::optional<OrderSaved> refused = closedDayRefusal(day, lateConfirmed, late, error)) {
            if (*refused == OrderSaved::Failed)
                return failedOn(Table::Istorija, error);
            return {.outcome = *refused, .error = error};
        }
    }
    Record saved = order;
    if (StoreError e = before ? store.put(saved) : store.add(saved); e.failed())
        return failedOn(Table::Nezaj, e);
    if (StoreError e = replaceLines(saved, before ? &*before : nullptr, places); e.failed())
        return failedOn(Table::Prais, e);
    if (StoreError e = recordOrderWrite(before ? HistoryAction::Changed : HistoryAction::Created,
                                        saved, quantitiesOf(before ? &*before : nullptr),
                                        quantitiesOf(&saved), late, places);
        e.failed())
        return failedOn(Table::Istorija, e);
    order = saved;
    return {};
}

OrderSave saveOrder(Record& order, const Parameters& places, bool lateConfirmed) {
    Store& store = Store::instance();
    if (!quantitiesAllowed(order))
        return {.outcome = OrderSaved::QuantityRefused};
    const OrderTablesUse history;
    if (history.error().failed())
        return failedOn(history.failedTable(), history.error());
    if (StoreError e = store.begin(orderWriteTables(), transactionWaitMs); e.failed())
        return {.outcome = OrderSaved::CouldNotBegin, .error = e};
    const Record asGiven = order;
    OrderSave result = saveOrderInTransaction(order, places, lateConfirmed);
    if (result.saved())
        if (StoreError e = store.commit(); e.failed())
            result = failedOn(Table::Nezaj, e);
    if (!result.saved()) {
        // What failed is told; the rollback undoes the save whatever it reports.
        if (store.inTransaction())
            std::ignore = store.rollback();
        order = asGiven;
    }
    return result;
}

QCoro::Task<OrderSave> saveOrderAsking(Record& order, const Parameters& places) {
    const QString caption = QStringLiteral("Заявка");
    OrderSave saved = saveOrder(order, places);
    if (saved.outcome == OrderSaved::DayClosed) {
        QCoro::Task<int> asked = ask(caption, lateQuestion(order.number(NEZ::DATA)));
        if (co_await asked == Button::Yes)
            saved = saveOrder(order, places, true);
    }
    co_return saved;
}

QCoro::Task<void> warnNotSaved(const OrderSave& saved, bool stored) {
    const auto word = [](Table t) { return QString::fromLatin1(tableDef(t).word); };
    const QString operation = stored ? QStringLiteral("Update") : QStringLiteral("Insert");
    if (saved.outcome == OrderSaved::CouldNotBegin) {
        QCoro::Task<int> shown =
            warn(Warning::TransactionError, saved.error, operation, word(Table::Nezaj));
        co_await shown;
    } else if (stored) {
        QCoro::Task<int> shown = warn(Warning::UpdateError, saved.error, word(saved.failedTable));
        co_await shown;
    } else {
        QCoro::Task<int> shown = warn(Warning::InsertError, saved.error);
        co_await shown;
    }
}

StoreError recordsOfShopDay(Table t, const QString& shop, std::int64_t date,
                            std::vector<Record>& out) {
    out.clear();
    const TableDef& def = tableDef(t);
    const int shopField = def.fieldIndex(u"MAGAZIN");
    const int dateField = def.fieldIndex(u"DATA");
    Record keyValues(t);
    keyValues.setText(shopField, shop);
    keyValues.setNumber(dateField, date);
    View view(t, def.keyIndex(u"MAG_KEY"));
    if (StoreError e = view.setAt(keyValues); e.failed())
        return e;
    const QString wanted = trimmedRight(shop);
    Record r(t);
    for (;;) {
        StoreError e = view.next(r);
        if (e.code == Err::NoRecord)
            return {};
        if (e.failed())
            return e;
        // The key folds letter case: names that differ only in case are passed over.
        if (r.text(shopField).compare(wanted, Qt::CaseInsensitive) != 0 ||
            r.number(dateField) != date)
            return {};
        if (r.text(shopField) == wanted)
            out.push_back(r);
    }
}

namespace {

// The orders of `shop` (exactly, trailing blanks aside) on `date`, in key order.
StoreError ordersOfDay(const QString& shop, std::int64_t date, std::vector<Record>& out) {
    return recordsOfShopDay(Table::Nezaj, shop, date, out);
}

} // namespace

StoreError findOrder(const QString& shop, std::int64_t date, Record& into, bool& found,
                     std::int64_t except) {
    found = false;
    std::vector<Record> orders;
    if (StoreError e = ordersOfDay(shop, date, orders); e.failed())
        return e;
    for (const Record& order : orders)
        if (order.rowId() != except) {
            into = order;
            found = true;
            return {};
        }
    return {};
}

SaveAlongside keepLinesOfTheDay(const Parameters& places) {
    const Parameters* at = &places;
    return {.tables = {Table::Prais, Table::Istorija},
            .write = [at](const Record& deleted) -> StoreError {
                bool late = false;
                StoreError refused;
                // A delete asks no question of its own: the window that deletes asks
                // it, and a user who may change a closed day deletes from it too.
                if (closedDayRefusal(deleted.number(NEZ::DATA), true, late, refused))
                    return refused;
                if (StoreError e =
                        recordOrderWrite(HistoryAction::Deleted, deleted, quantitiesOf(&deleted),
                                         quantitiesOf(nullptr), late, *at);
                    e.failed())
                    return e;
                std::vector<Record> remaining;
                if (StoreError e = ordersOfDay(deleted.text(NEZ::MAGAZIN),
                                               deleted.number(NEZ::DATA), remaining);
                    e.failed())
                    return e;
                for (const Record& order : remaining)
                    for (Record& line : linesOf(order, *at))
                        if (StoreError e = Store::instance().add(line); e.failed())
                            return e;
                return {};
            },
            .word = QString::fromLatin1(tableDef(Table::Prais).word)};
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

QString dayLines() {
    return QStringLiteral("(PRA:data=data)");
}

QString periodLines(PeriodScope scope) {
    // The day numbers compare as the dates do.
    return scope == PeriodScope::OneShop
               ? QStringLiteral("(PRA:data>=dn and PRA:data<=dk and PRA:magazin=mag)")
               : QStringLiteral("(PRA:data>=dn and PRA:data<=dk)");
}

} // namespace lurm::orders
