#pragma once
// The tables that a removal of this process holds on a connection of its own (see
// Store::beginApart), and the refusal that the store's own connection gives for them:
// at once, since a lock this process holds is not given up while the process waits.

#include "data/store_error.h"
#include "data/tables.h"

#include <QString>
#include <array>
#include <span>

namespace lurm {

class HeldTables {
public:
    void hold(std::span<const Table> tables, const QString& holder);
    void release();
    bool any() const;
    // No error, or 32 with a text naming the holder when one of `tables` is held.
    StoreError refusal(std::span<const Table> tables) const;
    StoreError refusal(Table t) const { return refusal(std::span<const Table>(&t, 1)); }

private:
    std::array<bool, tableCount> m_held{};
    QString m_holder;
};

} // namespace lurm
