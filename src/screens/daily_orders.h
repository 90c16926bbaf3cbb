#pragma once
// The daily orders ("Ежедневная общая заявка"): behind the date and the access code,
// the orders of the shops for one day, and the order form that records one shop's order
// with its order lines. Each orders window keeps the date it was opened for. A day can
// start from an earlier day's orders ("Заявки как за ...") and an order from the shop's
// previous one ("Как в прошлый раз").

#include "data/globals.h"
#include "engine/form_description.h"
#include "lists/list_description.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

// The orders list over the orders of `window.data`, with the product names of its
// places; `window` must outlive the list.
ListDescription dailyOrdersList(Parameters& window);

// The daily orders list as the menu starts it: the date and password dialog first; a
// password that is not the access code ends it at once.
QCoro::Task<void> dailyOrdersScreen();

// The order form for `request` (1 insert, 2 change, 3 delete) on `order`, for the day
// and places of the list's `window`; completes with the response. A completed insert
// or change has written the order and its lines in one transaction.
QCoro::Task<Response> updateOrder(Request request, Record& order, const Parameters& window,
                                  QWidget* caller);

} // namespace lurm
