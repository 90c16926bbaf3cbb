#pragma once
// What a shop does on the ordering pages, on the stations' tables and rules: the days it
// may order for, its order of a day (or what it is pre-filled with), the save of an order
// through the stations' one order-saving function (one order per shop and day, lines in
// the same transaction, the history with the shop's login, the cut-off), and its past
// documents. The shop is always the session's: nothing a request names chooses another.
//
// NEZAJ, PRAIS, MAGAZIN, LURM, NASTROJ, ISTORIJA and POSTZAJ must be open.

#include "data/globals.h"
#include "data/store_error.h"
#include "orders/cut_off.h"
#include "text/decimal.h"

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace lurm::web {

// The days a shop may order for: from tomorrow, a week ahead.
inline constexpr int orderDaysAhead = 7;
// The past days whose documents a shop may fetch.
inline constexpr int documentDaysBack = 60;
std::vector<std::int64_t> orderDays(std::int64_t today);
bool isOrderDay(std::int64_t day, std::int64_t today);
bool isDocumentDay(std::int64_t day, std::int64_t today);

// A product a shop may order: its place, name and price with VAT.
struct Product {
    int place = 0;
    QString name;
    Decimal price;
};
// The products at the 30 places, with their prices; `places` gets their names by place.
StoreError orderableProducts(std::vector<Product>& out, Parameters& places);

struct ShopDay {
    std::int64_t day = 0;
    bool ordered = false;                           // the shop has an order of the day
    std::int64_t version = 0;                       // of that order
    std::array<Decimal, placeCount + 1> quantity{}; // [1..30], the order's or the pre-filled
    QString origin; // where pre-filled quantities come from; empty for none
    bool closed = false;
    QString cutOff; // "заявка принимается до 18:00 3 января", "приём заявок закрыт"
};
// The shop's order of `day` as the order page shows it at `nowMs`: the order itself, or
// quantities pre-filled from the shop's standing order for the weekday, else from its last
// order of the same weekday (marked).
// The cut-off of each weekday as the bakery's settings have it now.
StoreError readCutOffWeek(orders::CutOffWeek& out);

StoreError shopDay(const QString& shop, std::int64_t day, const Parameters& places,
                   const orders::CutOffWeek& week, std::int64_t nowMs, ShopDay& out);

enum class WebSaved {
    Saved,
    NotAnOrderDay, // outside the days the shop may order for
    BadQuantity,   // not a whole number from 0 to 9999
    Closed,        // the day closed for changes
    Changed,       // the bakery changed the order since the page was shown
    Failed,        // the store failed; nothing was written
};
struct WebSave {
    WebSaved outcome = WebSaved::Saved;
    QString message; // for the page
};

// Saves the shop's order of `day` with the quantities typed (by place; a place not given
// is zero), as the page showing `version` of it (0: no order then) left it, in the name of
// the shop's login `login`.
WebSave saveShopOrder(const QString& shop, const QString& login, std::int64_t day,
                      const std::map<int, QString>& typed, std::int64_t version,
                      const Parameters& places, std::int64_t today);

// The days in the last documentDaysBack before `today` on which the shop has an order.
StoreError documentDays(const QString& shop, std::int64_t today, std::vector<std::int64_t>& out);

} // namespace lurm::web
