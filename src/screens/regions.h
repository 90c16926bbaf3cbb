#pragma once
// Regions of the delivery area: the regions list ("Районы"), its region form and the
// region pick list.

#include "engine/form_description.h"
#include "lists/list_description.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

ListDescription regionsList();
ListDescription regionPickList();
FormDescription regionForm();

// The regions list as the menu starts it.
QCoro::Task<void> regionsScreen();
// The region form for `request` (1 insert, 2 change, 3 delete) on `rec`; the response.
QCoro::Task<Response> updateRegion(Request request, Record& rec, QWidget* caller);
// Lets the user pick a region, opening at `at`; the region picked, or nothing.
QCoro::Task<std::optional<Record>> pickRegion(QWidget* caller, const QString& at = {});

} // namespace lurm
