#pragma once
// Place loads: which product (or raw material) stands at place 1..30 of a window's
// parameters (izd, edi, cen, ves; syr). Places are not stored: place i is the i-th record
// with a non-blank name in ascending number order, starting at number 1. A record
// numbered 0 (or below) has no place; a blank name takes no place and leaves no gap;
// records after the 30th place are left out.
//
// A load opens its table by the counted open and releases it at the end. It writes
// places 1..n and leaves the places after n as they were (an empty table changes
// nothing). A read error other than the end of the table stops the load after warning
// 35 ("Record Retrieval Error").

#include "data/globals.h"
#include "data/record.h"
#include "data/store_error.h"

#include <functional>

#include <qcoro/qcorotask.h>

namespace lurm {

// What a product-places load copies besides the names (izd).
struct ProductPlaceValues {
    bool units = false;   // LUR:STYC into edi
    bool prices = false;  // LUR:CENA1 into cen, LUR:NDS into nds
    bool weights = false; // LUR:VES into ves
};

// Loads the product places from LURM into `into`, which must outlive the load;
// completes with the number of places found.
QCoro::Task<int> loadProductPlaces(Parameters& into, ProductPlaceValues values = {});
// The same read without its warning, for a program without windows (LURM open): hands the
// product record of each place to `place`; `found` gets the number of places.
StoreError readProductPlaces(const std::function<void(int, const Record&)>& place, int& found);

// Loads the raw-material places (syr) from SYRJE into `into`; completes with the number
// found.
QCoro::Task<int> loadRawMaterialPlaces(Parameters& into);

} // namespace lurm
