#pragma once
// Control numbers of the orders-by-region list LURM031 that its screen refers to.

namespace lurm::layout {

inline constexpr int regionOrdersPrint = 6;    // "Отпечатать заявку"
inline constexpr int regionOrdersHeading = 10; // the region, above the list

} // namespace lurm::layout
