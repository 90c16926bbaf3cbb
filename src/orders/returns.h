#pragma once
// The returns of unsold bread: a shop gives back, on the day of a delivery, part of what
// it was delivered. A return (VOZVRAT, one per shop and day) holds the quantities
// returned at the 30 product places and stands for one return line (VOZSTR) per place
// with a quantity, as an order stands for its order lines. The return form, the sheet
// of the day's returns and the documents that correct a delivery all go through this
// code, so that a return never exceeds what its shop was delivered that day.

#include "data/globals.h"
#include "data/record.h"
#include "data/store.h"
#include "orders/orders.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace lurm::orders {

// The lines a return stands for: one per place whose quantity is not zero, for the
// product at that place of `places`, with the return's date, shop and region.
std::vector<Record> returnLinesOf(const Record& ret, const Parameters& places);

// What `shop` was delivered on `date`, by place: its order lines of that day (as its
// delivery note prints them) totalled at the places of `places`. PRAIS must be open.
StoreError deliveredOfDay(const QString& shop, std::int64_t date, const Parameters& places,
                          PlaceTotals& out);

// How the saving of a return went.
enum class ReturnSaved {
    Saved,
    AlreadyReturned,   // the shop has another return on that day: nothing was written
    NotAllowed,        // the person at the station may not write returns: nothing
    QuantityRefused,   // a quantity is not a whole number from 0 to 9999: nothing
    MoreThanDelivered, // a place returns more than the shop was delivered: nothing
    Changed,           // another station wrote the return since it was read (watched)
    CouldNotBegin,     // the transaction could not begin (another station holds the tables)
    Failed,            // a read or a write failed: nothing was written
};
struct ReturnSave {
    ReturnSaved outcome = ReturnSaved::Saved;
    StoreError error;                   // for Changed, CouldNotBegin and Failed
    Table failedTable = Table::Vozvrat; // for Failed: the table whose read or write failed
    int place = 0;                      // for MoreThanDelivered: the first place refused
    Decimal delivered;                  // for MoreThanDelivered: what that place was delivered
    bool saved() const { return outcome == ReturnSaved::Saved; }
};

// Saves a return with its lines, the one way every writer of returns stores one. In one
// transaction over VOZVRAT, VOZSTR and PRAIS (all open), so that the day's deliveries
// cannot change under the check:
// - the shop must have no other return on the return's day (the database's unique key
//   says the same, for a station that does not ask);
// - no place may return more than the shop's order lines of that day deliver there (a
//   shop without a delivery that day can return nothing);
// - a new return (no identity) is added, a stored one written back (refused when it is
//   watched and another station wrote it meanwhile), and its lines replaced.
// On success `ret` holds the stored return with its identity; otherwise it is as given.
ReturnSave saveReturn(Record& ret, const Parameters& places);

// What a clerk is told of a return refused for MoreThanDelivered.
QString moreThanDelivered(const ReturnSave& saved, const Parameters& places);

// The standard warning of a save that could not begin or failed (`stored`: a change).
QCoro::Task<void> warnReturnNotSaved(const ReturnSave& saved, bool stored);

// Looks for the return of `shop` (exactly, trailing blanks aside) on `date` other than
// the record at position `except`. `found` tells whether there is one (in `into`).
StoreError findReturn(const QString& shop, std::int64_t date, Record& into, bool& found,
                      std::int64_t except = 0);

// Totals the VOZSTR lines that `filter` selects at the places, as totalLines() totals
// order lines.
StoreError totalReturnLines(const Filter& filter, const Parameters& places, PlaceTotals& out);

// The returns of the period `window.dn` to `window.dk` (of every shop, or of the shop
// `window.mag`) totalled at the places into `window.returned`, as the period windows
// total the order lines into `kol`. VOZSTR must be open. No error or the read's error
// (`returned` is then as it was).
StoreError totalPeriodReturns(PeriodScope scope, Parameters& window);

// The filters of return lines that match dayLines() and periodLines() of order lines.
QString dayReturnLines();
QString periodReturnLines(PeriodScope scope);

} // namespace lurm::orders
