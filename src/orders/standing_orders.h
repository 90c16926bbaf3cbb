#pragma once
// Standing orders: most shops order the same on the same weekday every week, so each shop
// may keep one standing order per weekday (POSTZAJ), and a day's orders are made from the
// standing orders of its weekday in one step; the clerk then changes what differs.
//
// A standing order names its products, as an order's lines do: when products move to
// other places the quantities follow their names, and a product that stands at no place
// any more is left out and named (as the repeat orders do it).
//
// No order is made for a day the bakery does not deliver, nor for a shop that is paused
// then or does not take deliveries on that weekday (NEVYVOZ), nor for a shop that has an
// order of that day already. Every order made is remembered (POSTSDEL) with its position
// and version, so that the clerk sees which orders came from standing orders until they
// are changed, and so that making the days ahead never makes a shop's day twice.

#include "data/globals.h"
#include "data/record.h"
#include "data/store_error.h"
#include "orders/repeat_orders.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace lurm::orders {

// Weekdays are numbered as QDate numbers them: 1 Monday .. 7 Sunday.
inline constexpr int weekdayCount = 7;
int weekdayOf(std::int64_t day);
// "Понедельник" ... "Воскресенье".
QString weekdayName(int weekday);
// The weekday after "на": "понедельник", "вторник", "среду", ... "воскресенье".
QString weekdayAfterOn(int weekday);

// ---- standing orders (POSTZAJ open) ----------------------------------------------------

// The quantities of a standing order at the places of `places`, by product name.
PlacedQuantities standingQuantities(const Record& standing, const Parameters& places);
// Puts `quantity` (by place) into `standing`: each place with a product and a quantity
// gives one element, the product's name with its quantity; every other element is blank.
void setStandingQuantities(Record& standing, const std::array<int, placeCount + 1>& quantity,
                           const Parameters& places);
bool isBlankStanding(const Record& standing);

// The standing orders of a weekday, in shop order.
StoreError standingOrdersOf(int weekday, std::vector<Record>& out);
// The standing order of `shop` (exactly, trailing blanks aside) for `weekday`.
StoreError findStanding(const QString& shop, int weekday, Record& into, bool& found);

enum class StandingSaved {
    Saved,
    Taken,         // another station gave the shop a standing order for that day: nothing
    Changed,       // another station wrote this standing order since it was read (watched)
    CouldNotBegin, // the transaction could not begin
    Failed,
};
struct StandingSave {
    StandingSaved outcome = StandingSaved::Saved;
    StoreError error;
    bool saved() const { return outcome == StandingSaved::Saved; }
};
// Saves a standing order in one transaction over POSTZAJ: a new one (no identity) is
// added unless the shop has one for that weekday (the unique key says so too), a stored
// one written back (refused when watched and written meanwhile). On success `standing`
// holds the stored record.
StandingSave saveStanding(Record& standing);
// Removes a stored standing order (refused when watched and written meanwhile).
StandingSave removeStanding(Record& standing);

// ---- days without delivery (NEVYVOZ open) ------------------------------------------------

enum class Delivery {
    Delivers,
    BakeryClosed, // the bakery does not deliver that day (a holiday, or that weekday)
    Paused,       // the shop is paused that day
    NotThatDay,   // the shop takes no deliveries on that weekday
};
// The days without delivery as the table holds them.
StoreError readNoDelivery(std::vector<Record>& out);
// Whether `shop` (blank: the bakery as a whole) is delivered to on `day` by `rules`; the
// reason of the rule that stops it goes to `why`, if given.
Delivery deliveryOn(const std::vector<Record>& rules, const QString& shop, std::int64_t day,
                    QString* why = nullptr);

// ---- the day made from standing orders (NEZAJ, PRAIS, MAGAZIN, POSTZAJ, NEVYVOZ, POSTSDEL
// open) -------------------------------------------------------------------------------

struct StandingDay {
    std::int64_t day = 0;
    bool bakeryClosed = false; // nothing is made
    QString closedWhy;
    std::vector<Record> orders;            // to make, complete, in shop order
    QStringList alreadyOrdered;            // shops with an order of the day: left alone
    QStringList paused;                    // shops paused that day
    QStringList notThatDay;                // shops that take no deliveries on that weekday
    QStringList madeBefore;                // (ahead only) shops whose day was made once already
    QStringList unknownShops;              // standing orders of shops no longer in the shops table
    std::vector<DayCopy::LeftOut> leftOut; // products at no place, with the orders they miss
    Table failedTable = Table::Postzaj;    // the table whose read failed
};

// Which orders making `day` from the standing orders would make. `ahead`: the shops whose
// day was made once already are left alone too (making ahead never makes a day twice,
// even when the clerk deleted the order made). No error, or the error of a read that
// failed (`failedTable` names its table).
StoreError planStandingDay(std::int64_t day, const Parameters& places, StandingDay& out,
                           bool ahead = false);

// Makes the orders of `plan` in one transaction over NEZAJ, PRAIS and POSTSDEL, each
// saved as every order is, and each remembered as made. A shop that has ordered since the
// plan was made keeps its order (moved to `alreadyOrdered`). No error, or the error of
// the step that failed: everything is rolled back then, and `couldNotBegin` tells whether
// the transaction could not even begin.
StoreError makeStandingDay(StandingDay& plan, const Parameters& places,
                           bool* couldNotBegin = nullptr);

// The orders of a day made from standing orders, as made: an order is still as it was
// made while its position and version are those remembered.
struct MadeOrders {
    std::vector<std::pair<std::int64_t, std::int64_t>> identities; // position, version
    bool contains(const Record& order) const;
};
StoreError madeOrdersOf(std::int64_t day, MadeOrders& out);
// What the mark of such an order says where it is shown.
QString madeFromStandingText();

// Makes the orders of the standing orders for `days` days from `first` on (ahead: shops
// whose day was made once already are left alone). Days the bakery does not deliver are
// passed by. `made` counts the orders made. Stops at the first failure and returns it.
StoreError makeDaysAhead(std::int64_t first, int days, const Parameters& places, int& made,
                         bool* couldNotBegin = nullptr);

} // namespace lurm::orders
