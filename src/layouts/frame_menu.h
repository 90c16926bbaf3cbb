#pragma once
// Numbers of the frame's menu items (LURM001) that the application refers to by name.

namespace lurm::layout {

inline constexpr int backupMenuItem = -25; // "Файл" → "Резервная копия"

} // namespace lurm::layout
