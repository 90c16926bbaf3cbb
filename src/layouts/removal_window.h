#pragma once
// Control numbers of the removal window LURM049 that its screen refers to.

namespace lurm::layout {

inline constexpr int removalLines = 1;  // the order lines, on the left
inline constexpr int removalOrders = 3; // the orders, on the window's tab
inline constexpr int removalCount = 5;  // the number of order lines after "Всего :"
inline constexpr int removalButton = 6; // "Удалить старые записи !"

} // namespace lurm::layout
