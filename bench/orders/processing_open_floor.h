#pragma once
// The processing list of a day opened as a clerk opens it, against its floor: the same
// first page, last line and totals by product read through the plain SQLite C API on a
// warm connection with the store's cache, and shown in a plain QTableView.

#include "data/globals.h"

#include <QString>

namespace lurm::bench {

// Needs a QApplication; installs the store on the tables of `dir`. `window` holds the day
// and its product places. Opens both `samples` times, alternating which goes first,
// prints their medians and the goal orders.processing_open/floor.
void processingOpenAgainstFloor(const QString& dir, const Parameters& window, int samples);

} // namespace lurm::bench
