#pragma once
// The quantities of a period's documents net of the returns: what was delivered at a
// place (`kol`), what came back (`returned`) and what remains, which is what the shop
// pays for and what the period's weights count.

#include "reports/engine/report_row.h"
#include "text/decimal.h"

namespace lurm::reports {

// Place k (1..30): delivered less returned.
Decimal netQuantity(const ReportInput& input, int k);
// The sums over the 30 places.
Decimal totalReturned(const ReportInput& input);
Decimal totalNet(const ReportInput& input);

} // namespace lurm::reports
