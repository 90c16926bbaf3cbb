#pragma once
// The raw-material request (LURM018) and its continuation (LURM028): how much of every
// raw material the day's orders need, for production. One row per recipe, with the
// day's quantity of its product and their weight (the request only), and for each raw
// material the recipe's amount per piece times that quantity; a totals row closes every
// column. Thirty raw materials do not fit across one landscape page: the request shows
// places 1 to 14, the continuation places 15 to 30.
//
// The quantities are the totals by place of the window that starts the document (the
// run's input `kol`, with the product names `izd` and raw-material names `syr` of its
// places), as they were when it was started.

#include "reports/engine/report_layout.h"
#include "reports/report_job.h"

namespace lurm {

enum class RequestPart {
    Request,      // LURM018: raw-material places 1 to 14, with quantity and weight
    Continuation, // LURM028: raw-material places 15 to 30
};

// The computed values of a recipe's row: the amount of the raw material of place j at
// index j (1..30), the quantity and the weight.
namespace RequestValue {
inline constexpr int Quantity = placeCount + 1;
inline constexpr int Weight = placeCount + 2;
} // namespace RequestValue

// The first and last raw-material place that `part` shows.
int firstPlace(RequestPart part);
int lastPlace(RequestPart part);

reports::ReportLayout rawMaterialRequestLayout(RequestPart part);

// The run over every recipe in product-name order, for the day `input.data` with the
// quantities `input.kol` of the products `input.izd`.
ReportJob rawMaterialRequestJob(RequestPart part, reports::ReportInput input);

} // namespace lurm
