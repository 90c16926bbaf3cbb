#pragma once
// The days without delivery ("Дни без доставки"): the bakery's holidays and weekdays off,
// and each shop's pauses and weekdays without delivery, which the making of the days'
// orders from the standing orders keeps to. A list of the rules and the form of one.

#include "engine/form_description.h"
#include "lists/list_description.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

ListDescription noDeliveryList();
FormDescription noDeliveryForm();

// The list as the menu starts it.
QCoro::Task<void> noDeliveryScreen();
// The form for `request` (1 insert, 2 change, 3 delete) on `rec`; the response.
QCoro::Task<Response> updateNoDelivery(Request request, Record& rec, QWidget* caller);

} // namespace lurm
