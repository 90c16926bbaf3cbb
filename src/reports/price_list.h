#pragma once
// The price list (LURM007): every product with its weight, price, grade and standard,
// in name order, under the bakery's heading and the date of the day.

#include "reports/engine/report_layout.h"
#include "reports/report_run.h"
#include "shell/settings.h"

#include <qcoro/qcorotask.h>

namespace lurm {

// The layout of the price list, with the supplier's requisites in its heading.
reports::ReportLayout priceListLayout(const SupplierRequisites& supplier);

// The run of the price list: all products in LUR:LUR_KEY order.
ReportJob priceListJob();

// The price list as a screen: sets the work date to today, then runs the document.
// The products list starts it with startScreen(startPriceList).
QCoro::Task<void> startPriceList();
// The same with a prepared run (a test replaces its preview); the run's result.
QCoro::Task<int> runPriceList(ReportJob job);

} // namespace lurm
