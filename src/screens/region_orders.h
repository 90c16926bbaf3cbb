#pragma once
// The orders of a region ("Заявки по районам"): the order lines of the shops of one
// region for one day, selected by the region written into each line when its order was
// entered, under a heading with the region, and the button that prints the region's
// order sheet. The window keeps its own day, region and places; the sheet takes a copy
// of them when the button is pressed.

#include "data/globals.h"
#include "lists/list_description.h"
#include "screens/window_documents.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace lurm {

// A document started from a window with a copy of the window's parameters.
using RegionDocument = WindowDocument;

// The region order sheet of the window's day and region.
QCoro::Task<void> regionOrderSheetFrom(Parameters snapshot);

// The list over the lines of region `window.reg` on day `window.data`, whose button
// starts `sheet`; `window` must outlive it.
ListDescription regionOrdersList(Parameters& window, RegionDocument sheet = regionOrderSheetFrom);

// The list as the menu starts it: the one-date dialog, then the region pick list.
QCoro::Task<void> regionOrdersScreen();

} // namespace lurm
