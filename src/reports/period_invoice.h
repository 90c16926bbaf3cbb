#pragma once
// The invoice for a period (LURM048): everything one shop ordered from the first to the
// last day of a period on one portrait invoice, one row for each of the 30 product
// places with the quantities of the period (delivered, returned and what remains), the
// price without VAT, the amount of what remains, the VAT rate of 10 percent, the VAT
// amount and the amount with VAT, and the totals row.
//
// The window of the shop's orders for the period starts it with its shop, period,
// places (names, units, prices) and totals by place. The invoice is printed once, on
// one page, however many order lines the period holds; it is printed only when the shop
// has a line in the period.

#include "data/bakery_settings.h"
#include "reports/engine/report_layout.h"
#include "reports/invoice.h"
#include "reports/report_job.h"

namespace lurm {

// The figures of place k (1..30) of the input, as the day invoices work them out: the
// amount is the price times the quantity of the period net of its returns, with its VAT
// and the amount with VAT, each rounded to kopecks.
InvoiceAmounts periodInvoiceRow(const reports::ReportInput& input, int k);

// The layout of the invoice with the supplier's requisites in its heading.
reports::ReportLayout periodInvoiceLayout(const SupplierRequisites& supplier);

// The run of the invoice over the lines of shop `input.mag` from `input.dn` to
// `input.dk`, numbered `input.nomer`.
ReportJob periodInvoiceJob(reports::ReportInput input, const SupplierRequisites& supplier);

} // namespace lurm
