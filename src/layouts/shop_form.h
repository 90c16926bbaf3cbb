#pragma once
// Control numbers of the shop form LURM013 that its screen refers to.

namespace lurm::layout {

// "Доступ через сайт": the shop's login to the ordering pages.
inline constexpr int shopFormWebAccess = 31;

} // namespace lurm::layout
