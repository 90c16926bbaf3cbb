#pragma once
// Control numbers of the daily orders list LURM038 that its screen refers to.

namespace lurm::layout {

// "Заявки как за ...": the orders of an earlier day copied onto the list's day.
inline constexpr int ordersListCopyDay = 6;
// "История": the history of the highlighted order and of its day.
inline constexpr int ordersListHistory = 7;
// "Заявки по постоянным": the day's orders made from the standing orders of its weekday.
inline constexpr int ordersListStanding = 8;
// "Возврат" of the popup menu (no control of its own): the day's returns at the shop of
// the highlighted order.
inline constexpr int ordersListReturns = 90;

} // namespace lurm::layout
