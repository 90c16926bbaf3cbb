#pragma once
// The catalogue of window layouts: one function per window, listed once here. Screens
// refer to their window by its function (layout::lurm029), so that a misspelt window
// does not compile; layout::find() looks a description up by its module name.

#include "layouts/layout.h"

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

// A window layout's function.
using Layout = Window (*)();

// The module name of a layout ("LURM029"), as windows, positions and histories know it.
inline QString moduleOf(Layout layout) {
    return layout().module;
}

} // namespace lurm::layout
