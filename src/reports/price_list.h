#pragma once
// The price list (LURM007): every product with its weight, price, grade and standard,
// in name order, under the bakery's heading and the date of the day.

#include "data/bakery_settings.h"
#include "reports/engine/report_layout.h"
#include "reports/report_job.h"

#include <cstdint>

namespace lurm {

// The layout of the price list, with the supplier's requisites in its heading.
reports::ReportLayout priceListLayout(const SupplierRequisites& supplier);

// The run of the price list of day `date` (a day number, printed under the title): all
// products in LUR:LUR_KEY order.
ReportJob priceListJob(std::int64_t date);

} // namespace lurm
