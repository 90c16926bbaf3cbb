#pragma once
// The catalogue of window layouts: one function per window, named for what the window
// shows and listed once here. Screens and tests refer to a window by its function
// (layout::regionsList), so that a misspelt window does not compile, and its module id
// ("LURM029", the window's identity in the positions file and the form histories) stays
// inside its layout; layout::find() looks a description up by its module id.

#include "layouts/layout.h"

// One line per window.
// clang-format off
#define LURM_LAYOUT_MODULES(X) \
    X(frame) \
    X(regionsList) \
    X(regionPickList) \
    X(shopsList) \
    X(shopForm) \
    X(productsList) \
    X(productForm) \
    X(regionForm) \
    X(shopPickList) \
    X(rawMaterialsList) \
    X(rawMaterialForm) \
    X(productPickList) \
    X(recipesList) \
    X(recipeForm) \
    X(recipeCompositionList) \
    X(dailyOrdersList) \
    X(orderForm) \
    X(processingList) \
    X(regionOrdersList) \
    X(periodOrdersList) \
    X(periodTotalsWindow) \
    X(removalWindow) \
    X(datePasswordDialog) \
    X(documentNumberDialog) \
    X(invoiceNumberDialog) \
    X(dateDialog) \
    X(periodDialog) \
    X(settingsForm) \
    X(noDeliveryList) \
    X(noDeliveryForm) \
    X(printPreview) \
    X(loginDialog) \
    X(usersList) \
    X(userForm)
// clang-format on

namespace lurm::layout {

#define LURM_DECLARE_LAYOUT(fn) Window fn();
LURM_LAYOUT_MODULES(LURM_DECLARE_LAYOUT)
#undef LURM_DECLARE_LAYOUT

// A window layout's function.
using Layout = Window (*)();

// The module id of a layout, as windows, positions and histories know it.
inline QString moduleOf(Layout layout) {
    return layout().module;
}

} // namespace lurm::layout
