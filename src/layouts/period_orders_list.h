#pragma once
// Control numbers of the orders-for-a-period list LURM047 that its screen refers to.

namespace lurm::layout {

inline constexpr int periodOrdersPrint = 6; // "Распечатка счета -фактуры за период"
inline constexpr int periodOrdersCount = 10; // the number of lines after "ВСЕГО :"

} // namespace lurm::layout
