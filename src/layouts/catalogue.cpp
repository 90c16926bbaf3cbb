// The catalogue of window descriptions.
//
// To add a window: write src/layouts/<what_it_shows>.cpp defining
//     lurm::layout::Window lurm::layout::whatItShows() { ... }
// with its module id inside, and add the line X(whatItShows) to LURM_LAYOUT_MODULES in
// catalogue.h. The list is spelt out (rather than each file registering itself at
// start-up) because the descriptions live in a static library, whose unreferenced object
// files the linker leaves out.

#include "layouts/catalogue.h"

#include <algorithm>

namespace lurm::layout {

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
