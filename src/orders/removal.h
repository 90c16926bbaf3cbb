#pragma once
// The removal of old data: every order and every order line dated on or before a day,
// with the return lines and the history of those days, all in one transaction, so that a
// failure, a cancel or a crash part-way removes nothing and never leaves an order without
// its lines or lines without their order. The notes of earlier removals stay in the
// history, and once the removal is committed a note of its own is added (who removed up
// to which day, and how many orders). The removal goes a slice at a time, so that the
// window that runs it can show its progress and stay responsive between slices. Its
// transaction is on a connection of its own: the other windows go on meanwhile, reading
// what is committed, and what they would write to the orders and their lines is refused
// at once, naming the removal, until it ends.

#include "data/filter.h"
#include "data/store.h"
#include "orders/orders.h"

#include <cstdint>
#include <memory>

namespace lurm::orders {

struct RemovalCount {
    std::int64_t orders = 0;
    std::int64_t lines = 0;
    std::int64_t returnLines = 0;
    std::int64_t history = 0; // rows of the orders' history
    std::int64_t all() const { return orders + lines + returnLines + history; }
};

class Removal {
public:
    // How the store's refusals name the removal to the other windows.
    static constexpr const char* holderName = "The Removal Of Old Data";

    // Everything dated on or before `lastDay`. NEZAJ and PRAIS must be open; ISTORIJA and
    // VOZVRAT are opened for the removal unless they are open.
    explicit Removal(std::int64_t lastDay);
    Removal(const Removal&) = delete;
    Removal& operator=(const Removal&) = delete;

    std::int64_t lastDay() const { return m_lastDay; }

    // What the removal takes: no error or the store's error.
    StoreError count(RemovalCount& out);

    // Begins the transaction: no error, or the error (nothing has been removed).
    StoreError begin();
    // Removes up to `slice` more records; done() tells when nothing is left. On an error
    // the caller rolls back.
    StoreError step(int slice);
    bool done() const { return m_done; }
    const RemovalCount& removed() const { return m_removed; }
    // Commits and notes the removal in the history: no error, or the error (the store has
    // rolled back; nothing was removed). A note that cannot be written after the commit
    // is told in `noteError`: the removal stands.
    StoreError commit(StoreError* noteError = nullptr);
    // Undoes everything removed so far: nothing is removed.
    void rollback();

private:
    StoreError stepReturns(int slice);
    StoreError stepHistory(int slice);
    StoreError noteRemoval();

    // The history (and settings) and the returns, unless a window holds them.
    OrderTablesUse m_historyOpen{Table::Istorija, Table::Nastroj, Table::Vozvrat};
    std::int64_t m_lastDay;
    FilterVariables m_variables;
    Filter m_orders;
    Filter m_lines;
    Filter m_returnLines;
    Filter m_history;
    RemovalCount m_removed;
    bool m_done = false;
    std::unique_ptr<ApartRemoval> m_transaction;
};

} // namespace lurm::orders
