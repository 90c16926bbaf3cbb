#include "orders/removal.h"

#include "data/integrity.h"
#include "data/slowdown.h"
#include "data/store.h"
#include "data/store_error.h"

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
}

StoreError Removal::count(RemovalCount& out) {
    Store& store = Store::instance();
    if (StoreError e = store.count(Table::Nezaj, m_orders, out.orders); e.failed())
        return e;
    return store.count(Table::Prais, m_lines, out.lines);
}

StoreError Removal::begin() {
    m_removed = {};
    m_done = false;
    constexpr std::array tables{Table::Nezaj, Table::Prais};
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
    m_done = removed < slice;
    return {};
}

StoreError Removal::commit() {
    if (!m_transaction)
        return notBegun();
    StoreError e = m_transaction->commit();
    m_transaction.reset();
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
