// The catalogue of window descriptions.
//
// To add a module: write src/layouts/<what_it_shows>.cpp defining
//     lurm::layout::Window lurm::layout::lurmNNN() { ... }
// and add the line X(lurmNNN) to LURM_LAYOUT_MODULES below. The list is spelt out here
// (rather than each file registering itself at start-up) because the descriptions live
// in a static library, whose unreferenced object files the linker leaves out.

#include "layouts/layout.h"

#include <algorithm>

// One line per module.
// clang-format off
#define LURM_LAYOUT_MODULES(X) \
    X(lurm001) \
    X(lurm029) \
    X(lurm033) \
    X(lurm012) \
    X(lurm013) \
    X(lurm019) \
    X(lurm020) \
    X(lurm030) \
    X(lurm032) \
    X(lurm035) \
    X(lurm036) \
    X(lurm040) \
    X(lurm008) \
    X(lurm016) \
    X(lurm037) \
    X(lurm038) \
    X(lurm039) \
    X(lurm021) \
    X(lurm031) \
    X(lurm047) \
    X(lurm050) \
    X(lurm049) \
    X(lurm025) \
    X(lurm026) \
    X(lurm041) \
    X(lurm045) \
    X(lurmSettings) \
    X(lurm_sf)
// clang-format on

namespace lurm::layout {

#define LURM_DECLARE_LAYOUT(fn) Window fn();
LURM_LAYOUT_MODULES(LURM_DECLARE_LAYOUT)
#undef LURM_DECLARE_LAYOUT

namespace {

std::vector<Window> describeAll() {
    std::vector<Window> windows;
#define LURM_ADD_LAYOUT(fn) windows.push_back(fn());
    LURM_LAYOUT_MODULES(LURM_ADD_LAYOUT)
#undef LURM_ADD_LAYOUT
    for (Window& w : windows)
        std::sort(w.controls.begin(), w.controls.end(),
                  [](const Control& a, const Control& b) { return a.number < b.number; });
    return windows;
}

const MenuItem* findItem(const std::vector<MenuItem>& items, int number) {
    for (const MenuItem& item : items) {
        if (item.number == number && !item.isSeparator())
            return &item;
        if (const MenuItem* inner = findItem(item.items, number))
            return inner;
    }
    return nullptr;
}

QString moduleName(QString name) {
    name = name.trimmed().toUpper();
    if (name.startsWith(QStringLiteral("LURM$")))
        name.remove(0, 5);
    return name;
}

} // namespace

const std::vector<Window>& all() {
    static const std::vector<Window> windows = describeAll();
    return windows;
}

const Window* find(const QString& module) {
    const QString wanted = moduleName(module);
    for (const Window& w : all())
        if (w.module.toUpper() == wanted)
            return &w;
    return nullptr;
}

const Control* Window::control(int number) const {
    for (const Control& c : controls)
        if (c.number == number)
            return &c;
    return nullptr;
}

const MenuItem* Window::menuItem(int number) const {
    return findItem(menu, number);
}

} // namespace lurm::layout
