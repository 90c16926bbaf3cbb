#pragma once
// The bakery's orders, shared by every screen that writes or totals them: an order
// (NEZAJ, one per shop and day) holds the quantities of the 30 product places, and
// stands for one order line (PRAIS) per place with a quantity. The order form, the day
// sheet and the repeat orders all write orders through this code, so that orders and
// lines always agree; the processing, period and totals screens total lines with it.

#include "data/globals.h"
#include "data/integrity.h"
#include "data/record.h"
#include "data/store.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lurm::orders {

// The lines an order stands for: one per place whose quantity is not zero, for the
// product at that place of `places`, with the order's date, shop and region. A place
// without a product gives no line.
std::vector<Record> linesOf(const Record& order, const Parameters& places);

// Inside a transaction over NEZAJ and PRAIS: removes the lines of the order as it was
// read (`before`, its shop and date; nothing for a new order) and adds the lines of the
// order as saved. Returns no error or the store's error.
StoreError replaceLines(const Record& saved, const Record& before, const Parameters& places);

// The order lines as they are saved with an order, in the order's own transaction
// (addRecord, updateRecord): the lines of the order as read (`before`, copied; a cleared
// record for a new order) are replaced by those of the order as saved. `places` must
// outlive the save.
SaveAlongside linesAlongside(const Record& before, const Parameters& places);

// Looks for the order of `shop` (exactly, trailing blanks aside) on `date` other than
// the record at position `except`. `found` tells whether there is one (in `into`); a read
// that failed is returned.
StoreError findOrder(const QString& shop, std::int64_t date, Record& into, bool& found,
                     std::int64_t except = 0);

// The totals of a set of order lines: the quantity ordered of the product at each place
// (a line adds to every place whose product name it carries exactly, trailing blanks
// aside; a line of a product at no place adds to none) and the number of lines.
struct PlaceTotals {
    std::array<Decimal, placeCount + 1> quantity{}; // [1..30]
    std::int64_t lines = 0;
};

// Totals the PRAIS lines that `filter` selects. Returns no error or the error of a read
// that failed (the totals are then not to be used).
StoreError totalLines(const Filter& filter, const Parameters& places, PlaceTotals& out);

// The filter of the lines of a period, as the period screens and the invoice for a
// period select them: dated from `dn` to `dk` of the parameters the filter is compiled
// with, both days included (none when the period ends before it starts), of every shop
// or only of the shop `mag`.
enum class PeriodScope { AllShops, OneShop };
QString periodLines(PeriodScope scope);

} // namespace lurm::orders
