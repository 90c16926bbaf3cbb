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

#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <qcoro/qcorotask.h>
#include <vector>

namespace lurm::orders {

// The lines an order stands for: one per place whose quantity is not zero, for the
// product at that place of `places`, with the order's date, shop and region. A place
// without a product gives no line.
std::vector<Record> linesOf(const Record& order, const Parameters& places);

// The quantity a place of an order may hold: a whole number from 0 to 9999. The order
// form, the day sheet and the saving of an order all keep to this one rule.
inline constexpr std::int64_t largestQuantity = 9999;
bool quantityAllowed(std::int64_t quantity);
bool quantityAllowed(const Decimal& quantity);
// What a clerk is told when a quantity breaks the rule.
QString quantityRule();

// How the saving of an order went.
enum class OrderSaved {
    Saved,
    AlreadyOrdered,  // the shop has another order on that day: nothing was written
    QuantityRefused, // a quantity breaks the rule above: nothing was written
    Changed,         // another station wrote the order since it was read (watched): nothing
    CouldNotBegin,   // the transaction could not begin (another station holds the tables)
    Failed,          // a read or a write failed: nothing was written
    DayClosed,       // the day is closed: saved only when the user, asked, confirms it
    LateRefused,     // the day is closed, and the user may not change it: nothing written
};
struct OrderSave {
    OrderSaved outcome = OrderSaved::Saved;
    StoreError error;                 // for Changed, CouldNotBegin and Failed
    Table failedTable = Table::Nezaj; // for Failed: the table whose read or write failed
    bool saved() const { return outcome == OrderSaved::Saved; }
};

// The tables a transaction that saves orders is over; the history (ISTORIJA) and the
// bakery's settings (NASTROJ, for the cut-off) must be open besides NEZAJ and PRAIS.
std::vector<Table> orderWriteTables();

// The history and the settings open while orders are written: each opened (and created,
// in data from before it) unless a screen holds it open already, and closed again when
// this goes if it was opened here. `error()` tells an open that failed.
class OrderTablesUse {
public:
    OrderTablesUse();
    // The same for `tables` (the removal of old data takes the returns too).
    explicit OrderTablesUse(std::initializer_list<Table> tables);
    ~OrderTablesUse();
    OrderTablesUse(const OrderTablesUse&) = delete;
    OrderTablesUse& operator=(const OrderTablesUse&) = delete;
    const StoreError& error() const { return m_error; }
    Table failedTable() const { return m_failed; }

private:
    std::vector<Table> m_opened;
    StoreError m_error;
    Table m_failed = Table::Istorija;
};

// Saves an order with its lines: the one way every writer of orders (the order form, the
// day sheet, the repeat orders) stores one, so that "one order per shop and day" and the
// lines' agreement with the quantities hold in one place. In one transaction over NEZAJ,
// PRAIS and ISTORIJA (all open, and NASTROJ too):
// - the order's day (and, for a stored one, the day it had) must be open at the store's
//   time (orders/cut_off.h), or the current user may change a closed day and
//   `lateConfirmed` says they were asked and agreed (DayClosed when not asked,
//   LateRefused when they may not);
// - the shop must have no other order on the order's day (the database's unique key
//   says the same, for a station that does not ask);
// - a new order (no identity) is added, a stored one written back (refused when it is
//   watched and another station wrote it meanwhile);
// - the lines of the order as it was stored (its shop and day then) are replaced by the
//   lines of the order as saved: one per place with a quantity and a product. A change
//   onto another shop or day takes along only lines that no order owns there;
// - the history gets who saved it, when, from where, and each place's quantity before and
//   after (orders/history.h), marked when the day was closed.
// On success `order` holds the stored order with its identity; otherwise it is as given.
OrderSave saveOrder(Record& order, const Parameters& places, bool lateConfirmed = false);
// The same inside a transaction over orderWriteTables() that the caller began (and rolls
// back when this fails), for a writer that saves several orders at once.
OrderSave saveOrderInTransaction(Record& order, const Parameters& places,
                                 bool lateConfirmed = false);

// What a user who may not change a closed day is told, and what one who may is asked.
QString lateRefusal(std::int64_t day);
QString lateQuestion(std::int64_t day);

// Saves as saveOrder() does, for a window: when the order's day is closed, a user who may
// change it is asked (lateQuestion) and the order saved again if they agree. DayClosed
// (declined) and LateRefused (its error's text is lateRefusal, for the window to tell)
// come back with nothing written; `order` and `places` must outlive the call.
QCoro::Task<OrderSave> saveOrderAsking(Record& order, const Parameters& places);

// The standard warning of a save that could not begin its transaction (CouldNotBegin) or
// failed on a read or write (Failed); `stored` tells a change from an insert. Every
// window that saves orders tells these two the same way.
QCoro::Task<void> warnNotSaved(const OrderSave& saved, bool stored);

// Looks for the order of `shop` (exactly, trailing blanks aside) on `date` other than
// the record at position `except`. `found` tells whether there is one (in `into`); a read
// that failed is returned.
StoreError findOrder(const QString& shop, std::int64_t date, Record& into, bool& found,
                     std::int64_t except = 0);

// The records of `t` (NEZAJ, PRAIS or VOZVRAT, whose MAG_KEY is the shop and the day) of
// `shop` (exactly, trailing blanks aside) on `date`, in key order.
StoreError recordsOfShopDay(Table t, const QString& shop, std::int64_t date,
                            std::vector<Record>& out);

// Deleting an order deletes the lines of its shop and day (deleteRecord). A table from
// before the rule of one order per shop and day may hold a second order of that day,
// whose lines those were too: the lines of every order of the day that remains are
// written again from its quantities, in the delete's transaction (over NEZAJ, PRAIS and
// ISTORIJA, which the delete holds already), so that they stand as if each had just been
// saved. The delete is told in the history; on a closed day only a user who may change it
// deletes (marked in the history), anyone else is refused (Err::DayClosed).
// `places` must outlive the delete.
SaveAlongside keepLinesOfTheDay(const Parameters& places);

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

// The filter of the lines of the day `data` of the parameters the filter is compiled
// with, of every shop, as the processing window and its documents select them.
QString dayLines();

// The filter of the lines of a period, as the period screens and the invoice for a
// period select them: dated from `dn` to `dk` of the parameters the filter is compiled
// with, both days included (none when the period ends before it starts), of every shop
// or only of the shop `mag`.
enum class PeriodScope { AllShops, OneShop };
QString periodLines(PeriodScope scope);

} // namespace lurm::orders
