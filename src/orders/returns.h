#pragma once
// The returns of unsold bread: a shop gives back, on the day of a delivery, part of what
// it was delivered. A shop's return of a day is its return lines (VOZVRAT), one per
// product returned with the quantity, laid out as the order lines: the database holds one
// line per product of a shop's day, and a save replaces the day's lines as a whole, so
// that a shop's day has one return. The return form, the sheet of the day's returns and
// the documents that correct a delivery all go through this code, so that a return never
// exceeds what its shop was delivered that day.

#include "data/globals.h"
#include "data/record.h"
#include "data/store.h"
#include "orders/orders.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace lurm::orders {

// A shop's return of a day: the quantity returned at each product place, and the lines
// it was read from (none while the shop has returned nothing that day).
struct ShopReturn {
    QString shop;
    QString region; // written into its lines
    std::int64_t date = 0;
    std::array<Decimal, placeCount + 1> quantity{}; // [1..30]
    std::vector<Record> stored;                     // the lines as read, in key order

    // The quantities of the lines as read, at the places of `places`.
    std::array<Decimal, placeCount + 1> storedQuantities(const Parameters& places) const;
};

// The lines a return stands for: one per place whose quantity is not zero, for the
// product at that place of `places`, with the return's date, shop and region.
std::vector<Record> returnLinesOf(const ShopReturn& ret, const Parameters& places);

// Reads the return of `shop` (exactly, trailing blanks aside) on `date` into `out`, its
// quantities at the places of `places` (a line of a product at no place is kept with the
// lines read, and shown at none). VOZVRAT must be open.
StoreError readReturn(const QString& shop, std::int64_t date, const Parameters& places,
                      ShopReturn& out);

// What `shop` was delivered on `date`, by place: its order lines of that day (as its
// delivery note prints them) totalled at the places of `places`. PRAIS must be open.
StoreError deliveredOfDay(const QString& shop, std::int64_t date, const Parameters& places,
                          PlaceTotals& out);

// How the saving of a return went.
enum class ReturnSaved {
    Saved,
    AlreadyReturned,   // another station wrote a return of the shop's day meanwhile
    Changed,           // another station changed the return since it was read
    NotAllowed,        // the store refused the user's write (their role's rights): nothing
    QuantityRefused,   // a quantity is not a whole number from 0 to 9999: nothing
    MoreThanDelivered, // a place returns more than the shop was delivered: nothing
    CouldNotBegin,     // the transaction could not begin (another station holds the tables)
    Failed,            // a read or a write failed: nothing was written
};
struct ReturnSave {
    ReturnSaved outcome = ReturnSaved::Saved;
    StoreError error;                   // for CouldNotBegin and Failed
    Table failedTable = Table::Vozvrat; // for Failed: the table whose read or write failed
    int place = 0;                      // for MoreThanDelivered: the first place refused
    Decimal delivered;                  // for MoreThanDelivered: what that place was delivered
    bool saved() const { return outcome == ReturnSaved::Saved; }
};

// Saves a return, the one way every writer of returns stores one. In one transaction over
// VOZVRAT, PRAIS (both open) and ISTORIJA (opened unless open), so that the day's
// deliveries cannot change under the check and the history is written with the return:
// - the shop's lines of the day must be those `ret` was read with (none for a return not
//   read from any): otherwise another station wrote the shop's return meanwhile
//   (AlreadyReturned when `ret` was read with none, Changed otherwise) and nothing is
//   written;
// - no place may return more than the shop's order lines of that day deliver there (a
//   shop without a delivery that day can return nothing, a place without a product too);
// - the lines of the products at the places are replaced by those of `ret` (a return of
//   nothing leaves the shop's day without them); a line of a product at no place, which
//   no window shows, stays;
// - the history gets who wrote the shop's return, when, from where, and each place's
//   returned quantity before and after (orders/history.h, HistoryAction::Returned).
// The store refuses the write of a user whose role may not write returns (NotAllowed).
// On success `ret.stored` holds the lines written; otherwise `ret` is as given.
ReturnSave saveReturn(ShopReturn& ret, const Parameters& places);

// What a clerk is told of a return refused for MoreThanDelivered.
QString moreThanDelivered(const ReturnSave& saved, const Parameters& places);

// The standard warning of a save that could not begin or failed (`stored`: a change).
QCoro::Task<void> warnReturnNotSaved(const ReturnSave& saved, bool stored);

// Totals the VOZVRAT lines that `filter` selects at the places, as totalLines() totals
// order lines.
StoreError totalReturnLines(const Filter& filter, const Parameters& places, PlaceTotals& out);

// The returns of the period `window.dn` to `window.dk` (of every shop, or of the shop
// `window.mag`) totalled at the places into `window.returned`, as the period windows
// total the order lines into `kol`. VOZVRAT must be open. No error or the read's error
// (`returned` is then as it was).
StoreError totalPeriodReturns(PeriodScope scope, Parameters& window);

// The filters of return lines that match dayLines() and periodLines() of order lines.
QString dayReturnLines();
QString periodReturnLines(PeriodScope scope);

} // namespace lurm::orders
