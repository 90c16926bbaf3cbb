#pragma once
// The delivery note (LURM006, and LURM042 for every shop of the day): the order lines of
// a shop for a day with weight, grade, unit, quantity, price and amount, the total and
// the VAT in it, and the signatures; in landscape, two identical copies side by side.
//
// The window that offers the note asks for the shop and the document number and hands
// them over in the run's input, with its work date: the note prints those values, and
// nothing another window chooses while it runs.

#include "data/bakery_settings.h"
#include "reports/day_lines.h"
#include "reports/engine/report_layout.h"
#include "reports/report_job.h"

#include <map>
#include <memory>
#include <set>

namespace lurm {

// The computed values of a line: the amount with VAT and the VAT part of it.
namespace NoteValue {
inline constexpr int Amount = 0;
inline constexpr int Vat = 1;
} // namespace NoteValue

// The layout of the note with the supplier's requisites in its heading: LURM006 for one
// shop, its lines by product name; LURM042 for every shop of the day.
// The VAT rates of each shop's lines (by the shop's key value), as a run gathers them
// while it reads the lines: the footer names the rate of a note whose lines share one.
using ShopRates = std::map<QString, std::set<std::int64_t>>;
reports::ReportLayout deliveryNoteLayout(ShopScope scope, const SupplierRequisites& supplier,
                                         std::shared_ptr<const ShopRates> rates = {});

// The run of the note over the order lines of day `input.data` (and of shop `input.mag`
// for one shop), numbered `input.nomer`.
ReportJob deliveryNoteJob(ShopScope scope, reports::ReportInput input,
                          const SupplierRequisites& supplier);

// The return note of a shop for a day: the delivery note's layout over the shop's return
// lines of day `input.data` (VOZSTR), with the quantities returned and their amounts at
// the delivery's prices, from the shop to the bakery, numbered `input.nomer`.
reports::ReportLayout returnNoteLayout(const SupplierRequisites& supplier,
                                       std::shared_ptr<const ShopRates> rates = {});
ReportJob returnNoteJob(reports::ReportInput input, const SupplierRequisites& supplier);

} // namespace lurm
