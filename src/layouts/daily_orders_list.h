#pragma once
// Control numbers of the daily orders list LURM038 that its screen refers to.

namespace lurm::layout {

// "Заявки как за ...": the orders of an earlier day copied onto the list's day.
inline constexpr int ordersListCopyDay = 6;
// "История": the history of the highlighted order and of its day.
inline constexpr int ordersListHistory = 7;

} // namespace lurm::layout
