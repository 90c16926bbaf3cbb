#pragma once
// The totals of a period ("Итоги за период"): the quantity ordered of each of the 30
// product places over every shop from the first to the last day of the period, in
// three columns of ten, recomputed whenever the window is reloaded (opened, brought to
// the front, resized), and the button that prints them with their weights. The window
// keeps its own period, places and totals; the report takes a copy of them.

#include "data/globals.h"
#include "lists/list_description.h"
#include "screens/window_documents.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace lurm {

using TotalsDocument = WindowDocument;

// The totals report of the window's period.
QCoro::Task<void> periodTotalsReportFrom(Parameters snapshot);

// The window over the lines from `window.dn` to `window.dk`, whose button starts
// `report`; `window` must outlive it.
ListDescription periodTotalsWindow(Parameters& window,
                                   TotalsDocument report = periodTotalsReportFrom);

// The window as the menu starts it: the period dialog first.
QCoro::Task<void> periodTotalsScreen();

} // namespace lurm
