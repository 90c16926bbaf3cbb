#pragma once
// The controls of the user form (layout::userForm) that its screen works with itself:
// the new password and its repetition, bound to no field (the table keeps only a hash).

namespace lurm::layout {

inline constexpr int userFormPassword = 14;
inline constexpr int userFormRepeat = 16;

} // namespace lurm::layout
