#pragma once
// Control numbers of the daily orders list LURM038 that its screen refers to.

namespace lurm::layout {

// "Заявки как за ...": the orders of an earlier day copied onto the list's day.
inline constexpr int ordersListCopyDay = 6;

} // namespace lurm::layout
