#pragma once
// The period totals report (LURM051): on one portrait page, each of the 30 product
// places with its name, its weight per piece, the quantity delivered over the period,
// the quantity returned, what remains and its total weight, and the grand totals.
//
// The totals window starts it with its period, places (names and weights) and totals
// by place. It prints once, on one page, however many products there are; with no
// product at all there is no report.

#include "reports/engine/report_layout.h"
#include "reports/report_job.h"
#include "text/decimal.h"

namespace lurm {

// The weight of place k (1..30): its quantity net of returns times its weight per piece.
Decimal periodTotalsWeight(const reports::ReportInput& input, int k);

reports::ReportLayout periodTotalsLayout();

// The run of the report over the products, for the period and totals of `input`.
ReportJob periodTotalsJob(reports::ReportInput input);

} // namespace lurm
