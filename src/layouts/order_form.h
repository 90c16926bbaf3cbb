#pragma once
// Control numbers of the order form LURM039 that its screen refers to.

namespace lurm::layout {

inline constexpr int orderFormShop = 6;
// "Как в прошлый раз": the quantities of the shop's previous order.
inline constexpr int orderFormAsLastTime = 7;
// "Сделать постоянной на <день недели>": the quantities become the shop's standing order
// for the weekday of the order's day.
inline constexpr int orderFormMakeStanding = 8;
// The display of the product name at place 1..30; its quantity entry is the next number.
int orderFormNameControl(int place);
inline int orderFormQuantityControl(int place) {
    return orderFormNameControl(place) + 1;
}

} // namespace lurm::layout
