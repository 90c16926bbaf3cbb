#include "data/held_tables.h"

#include <algorithm>

namespace lurm {

void HeldTables::hold(std::span<const Table> tables, const QString& holder) {
    for (Table t : tables)
        m_held[static_cast<std::size_t>(t)] = true;
    m_holder = holder;
}

void HeldTables::release() {
    m_held.fill(false);
    m_holder.clear();
}

bool HeldTables::any() const {
    return std::ranges::any_of(m_held, [](bool held) { return held; });
}

StoreError HeldTables::refusal(std::span<const Table> tables) const {
    for (Table t : tables)
        if (m_held[static_cast<std::size_t>(t)])
            return {Err::Locked, QStringLiteral("File Is Locked By ") + m_holder, 0, {}};
    return {};
}

} // namespace lurm
