#include "orders/removal.h"

#include "data/integrity.h"
#include "data/store.h"
#include "data/store_error.h"

namespace lurm::orders {

Removal::Removal(std::int64_t lastDay) : m_lastDay(lastDay) {
    const std::int64_t* day = &m_lastDay;
    m_variables.insert(QStringLiteral("lastday"), [day] { return QVariant(qlonglong(*day)); });
    m_orders = compileFilter(QStringLiteral("NEZ:data <= lastday"), Table::Nezaj, m_variables).sql;
    m_lines = compileFilter(QStringLiteral("PRA:data <= lastday"), Table::Prais, m_variables).sql;
}

int Removal::count(RemovalCount& out) {
    Store& store = Store::instance();
    out.orders = store.count(Table::Nezaj, m_orders);
    if (out.orders < 0)
        return currentError().code;
    out.lines = store.count(Table::Prais, m_lines);
    if (out.lines < 0)
        return currentError().code;
    return Err::None;
}

int Removal::begin() {
    m_removed = {};
    m_done = false;
    return Store::instance().begin({Table::Nezaj, Table::Prais}, transactionWaitMs);
}

int Removal::step(int slice) {
    Store& store = Store::instance();
    std::int64_t removed = 0;
    if (const int code = store.removeSome(Table::Prais, m_lines, slice, removed))
        return code;
    m_removed.lines += removed;
    if (removed == slice)
        return Err::None;
    if (const int code = store.removeSome(Table::Nezaj, m_orders, slice, removed))
        return code;
    m_removed.orders += removed;
    m_done = removed < slice;
    return Err::None;
}

int Removal::commit() {
    return Store::instance().commit();
}

void Removal::rollback() {
    if (Store::instance().inTransaction())
        Store::instance().rollback();
}

} // namespace lurm::orders
