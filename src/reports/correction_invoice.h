#pragma once
// The correction invoice ("Корректировочный счет-фактура") of a shop for a day: the
// day's invoice corrected by what the shop returned. One row per line of the invoice
// (the shop's order lines of the day) with the quantity before and after the return,
// the price without VAT, the amount before and after and by how much it decreased, the
// VAT likewise, and the decrease of the amount with VAT; the totals and the signatures,
// on a landscape page. Supplier and buyer are those of the day's invoice.
//
// The window that offers it asks for the shop and the document number, as for the day's
// invoice, and hands them over in the run's input with its work date. It is printed
// when the shop was delivered something that day.

#include "data/bakery_settings.h"
#include "reports/day_lines.h"
#include "reports/engine/report_layout.h"
#include "reports/report_job.h"

namespace lurm {

// The computed values of a row.
namespace CorrectionValue {
inline constexpr int Returned = 0; // pieces of the line that came back
inline constexpr int After = 1;    // pieces kept: the line's less those returned
inline constexpr int AmountBefore = 2;
inline constexpr int AmountAfter = 3;
inline constexpr int AmountDecrease = 4;
inline constexpr int VatBefore = 5;
inline constexpr int VatAfter = 6;
inline constexpr int VatDecrease = 7;
inline constexpr int WithVatDecrease = 8;
} // namespace CorrectionValue

reports::ReportLayout correctionInvoiceLayout(const SupplierRequisites& supplier);

// The run over the order lines of shop `input.mag` on day `input.data`, corrected by its
// return lines of that day, numbered `input.nomer`.
ReportJob correctionInvoiceJob(reports::ReportInput input, const SupplierRequisites& supplier);

} // namespace lurm
