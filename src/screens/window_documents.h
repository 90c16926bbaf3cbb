#pragma once
// What the order screens share: a document started from a window with a copy of that
// window's parameters, the totals by place a window of order lines keeps, and the day
// as windows show it in their captions.

#include "data/globals.h"
#include "data/store.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <qcoro/qcorotask.h>

namespace lurm {

class LayoutWindow;

// A document started with a copy of the parameters of the window whose button was
// pressed (its day, period, shop, region, places and totals), taken at that moment.
using WindowDocument = std::function<QCoro::Task<void>(Parameters snapshot)>;

// The action of a window's document button: starts `document` with a copy of `*window`
// as it is when the button is pressed; `window` must outlive the button.
std::function<void()> startWithSnapshot(const Parameters* window, WindowDocument document);

// Recomputes the totals by place (`kol`) of `window` over the order lines `lines`
// selects, and shows their number in control `countControl` through `countPicture`.
// No error, or the store's error of a read that failed.
StoreError recomputeTotals(LayoutWindow& list, Parameters& window, const Filter& lines,
                           int countControl, const QString& countPicture);

// A day as windows show it: "18.12.2026".
QString dayText(std::int64_t day);

} // namespace lurm
