#pragma once
// The region order sheet (LURM024): the day's orders of every shop of one region on one
// landscape page, one row per shop and one column per product place with the product's
// name turned upwards as its title, the totals of every column, the part of them that
// is delivered packed, the lines for the containers received and returned, and the
// manager's approval mark.
//
// The window of the region's orders starts it with its day, region and places; the
// sheet prints those, and nothing another window chooses while it runs.

#include "reports/engine/report_layout.h"
#include "reports/report_job.h"

namespace lurm {

// The layout of the sheet. A shop's row computes, as its value k (1..30), the quantity
// of place k that goes packed: all of it for a packed shop, none otherwise.
reports::ReportLayout regionOrderSheetLayout();

// The run of the sheet over the orders of region `input.reg` on day `input.data`.
ReportJob regionOrderSheetJob(reports::ReportInput input);

} // namespace lurm
