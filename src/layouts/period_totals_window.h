#pragma once
// Control numbers of the totals-for-a-period window LURM050 that its screen refers to.

namespace lurm::layout {

inline constexpr int periodTotalsPrint = 6; // "Распечатка итогов за период"
inline constexpr int periodTotalsStart = 10; // dn
inline constexpr int periodTotalsEnd = 12;   // dk
// The name and the total of place `place` (1..30): three columns of ten.
constexpr int periodTotalsName(int place) {
    return 12 + place;
}
constexpr int periodTotalsQuantity(int place) {
    return 42 + place;
}

} // namespace lurm::layout
