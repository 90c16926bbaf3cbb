#pragma once
// The orders of a shop for a period ("Счета - фактуры за период"): the shop's order
// lines from the first to the last day of the period, their number, the totals of every
// product place over the period, and the button that prints the invoice for the period.
// The window keeps its own shop, period, places and totals; the invoice takes a copy of
// them when the button is pressed.

#include "data/globals.h"
#include "lists/list_description.h"
#include "screens/window_documents.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace lurm {

using PeriodDocument = WindowDocument;

// The invoice for the window's shop and period, with its totals by place.
QCoro::Task<void> periodInvoiceFrom(Parameters snapshot);

// The list over the lines of shop `window.mag` from `window.dn` to `window.dk`, whose
// button starts `invoice`; `window` must outlive it.
ListDescription periodOrdersList(Parameters& window, PeriodDocument invoice = periodInvoiceFrom);

// The list as the menu starts it: the shop pick list, then the period dialog.
QCoro::Task<void> periodOrdersScreen();

} // namespace lurm
