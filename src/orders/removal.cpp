#include "orders/removal.h"

#include "data/integrity.h"
#include "data/slowdown.h"
#include "data/store.h"
#include "data/store_error.h"
#include "orders/history.h"

#include <array>
#include <tuple>

namespace lurm::orders {

namespace {

StoreError notBegun() {
    return {
        Err::Transaction, QStringLiteral("Transaction Error: the removal has not begun"), 0, {}};
}

} // namespace

Removal::Removal(std::int64_t lastDay) : m_lastDay(lastDay) {
    const std::int64_t* day = &m_lastDay;
    m_variables.insert(QStringLiteral("lastday"), [day] { return QVariant(qlonglong(*day)); });
    m_orders =
        compileFilter(QStringLiteral("NEZ:data <= lastday"), Table::Nezaj, m_variables).filter;
    m_lines =
        compileFilter(QStringLiteral("PRA:data <= lastday"), Table::Prais, m_variables).filter;
    m_returnLines =
        compileFilter(QStringLiteral("VOZ:data <= lastday"), Table::Vozvrat, m_variables).filter;
    // The notes of earlier removals stay: they tell who removed what, when.
    m_variables.insert(QStringLiteral("removalnote"), [] {
        return QVariant(qlonglong(static_cast<int>(HistoryAction::RemovedAsOld)));
    });
    m_history = compileFilter(QStringLiteral("IST:data <= lastday and IST:dejstvie <> removalnote"),
                              Table::Istorija, m_variables)
                    .filter;
}

StoreError Removal::count(RemovalCount& out) {
    Store& store = Store::instance();
    if (m_historyOpen.error().failed())
        return m_historyOpen.error();
    if (StoreError e = store.count(Table::Nezaj, m_orders, out.orders); e.failed())
        return e;
    if (StoreError e = store.count(Table::Prais, m_lines, out.lines); e.failed())
        return e;
    if (StoreError e = store.count(Table::Istorija, m_history, out.history); e.failed())
        return e;
    // The returns of those days go with their orders.
    return store.count(Table::Vozvrat, m_returnLines, out.returnLines);
}

StoreError Removal::begin() {
    m_removed = {};
    m_done = false;
    if (m_historyOpen.error().failed())
        return m_historyOpen.error();
    constexpr std::array tables{Table::Nezaj, Table::Prais, Table::Istorija, Table::Vozvrat};
    return Store::instance().beginApart(tables, transactionWaitMs, QString::fromLatin1(holderName),
                                        m_transaction);
}

StoreError Removal::step(int slice) {
    if (!m_transaction)
        return notBegun();
    slowdown::pause(slowdown::Point::OrderSave);
    std::int64_t removed = 0;
    if (StoreError e = m_transaction->removeSome(Table::Prais, m_lines, slice, removed); e.failed())
        return e;
    m_removed.lines += removed;
    if (removed == slice)
        return {};
    if (StoreError e = m_transaction->removeSome(Table::Nezaj, m_orders, slice, removed);
        e.failed())
        return e;
    m_removed.orders += removed;
    if (removed == slice)
        return {};
    return stepReturns(slice);
}

// After the orders and their lines: the returns of the same days.
StoreError Removal::stepReturns(int slice) {
    std::int64_t removed = 0;
    if (StoreError e = m_transaction->removeSome(Table::Vozvrat, m_returnLines, slice, removed);
        e.failed())
        return e;
    m_removed.returnLines += removed;
    if (removed == slice)
        return {};
    return stepHistory(slice);
}

// Last, the history of those days (the notes of earlier removals aside).
StoreError Removal::stepHistory(int slice) {
    std::int64_t removed = 0;
    if (StoreError e = m_transaction->removeSome(Table::Istorija, m_history, slice, removed);
        e.failed())
        return e;
    m_removed.history += removed;
    m_done = removed < slice;
    return {};
}

StoreError Removal::commit(StoreError* noteError) {
    if (!m_transaction)
        return notBegun();
    StoreError e = m_transaction->commit();
    m_transaction.reset();
    if (e.failed())
        return e;
    StoreError noted = noteRemoval();
    if (noteError)
        *noteError = noted;
    return {};
}

StoreError Removal::noteRemoval() {
    // The removal's own connection writes no records: the note follows on the store's,
    // in a transaction of its own.
    Store& store = Store::instance();
    if (StoreError e = store.begin({Table::Istorija}, transactionWaitMs); e.failed())
        return e;
    StoreError e = recordDayEvent(HistoryAction::RemovedAsOld, m_lastDay,
                                  QStringLiteral("заявок: %1").arg(m_removed.orders));
    if (!e.failed())
        return store.commit();
    std::ignore = store.rollback();
    return e;
}

void Removal::rollback() {
    // Called after a failure that is shown, or on a cancel; the rollback undoes the
    // removal whatever it reports.
    if (m_transaction)
        std::ignore = m_transaction->rollback();
    m_transaction.reset();
    m_removed = {};
}

} // namespace lurm::orders
