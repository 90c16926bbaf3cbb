#pragma once
// The price list (LURM007): every product with its weight, price, grade and standard,
// in name order, under the bakery's heading and the date of the day.

#include "reports/engine/report_layout.h"
#include "reports/report_run.h"
#include "shell/settings.h"

#include <cstdint>
#include <qcoro/qcorotask.h>

namespace lurm {

// The layout of the price list, with the supplier's requisites in its heading.
reports::ReportLayout priceListLayout(const SupplierRequisites& supplier);

// The run of the price list of day `date` (a day number, printed under the title): all
// products in LUR:LUR_KEY order.
ReportJob priceListJob(std::int64_t date);

// The price list as a screen: the products list starts it with
// startScreen(startPriceList). It prints the list of today, and makes today the last
// work date chosen, which the next date dialog proposes.
QCoro::Task<void> startPriceList();
// Runs a prepared price list (a test or a benchmark replaces its preview); the run's
// result.
QCoro::Task<int> runPriceList(ReportJob job);

} // namespace lurm
