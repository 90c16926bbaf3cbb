#pragma once
// Repeat orders: most shops order nearly the same every day, so a day can start from an
// earlier day's orders and a single order from the shop's previous one, and the clerk
// changes only what differs.
//
// An earlier order is taken by its lines, which name the products, not by the places of
// its quantities: places move when products are added, renamed or removed. Each
// quantity goes to the place where its product stands now; a product that stands at no
// place now is left out, and named, so that the clerk can see what is missing. The
// orders written carry the shop's region and packaging flag as they are now, exactly as
// the order form writes an order with its lines.
//
// Every function here needs NEZAJ, PRAIS and (for the shops) MAGAZIN open.

#include "data/globals.h"
#include "data/record.h"
#include "data/store_error.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace lurm::orders {

// One order line as the earlier order has it: the product's name and its quantity.
struct OrderedProduct {
    QString product;
    Decimal quantity;
};

// Quantities by place for the products of an earlier order.
struct PlacedQuantities {
    std::array<Decimal, placeCount + 1> quantity{}; // [1..30]
    QStringList leftOut; // products that stand at no place of `places`, each named once
};

// Puts each line's quantity at the place of `places` that holds its product (exactly,
// trailing blanks aside). A product standing at several places fills them in turn, one
// line each, and adds any further line to the first of them.
PlacedQuantities placeLines(const std::vector<OrderedProduct>& lines, const Parameters& places);

// The latest order of a shop before a day.
struct EarlierOrder {
    std::int64_t date = 0;
    PlacedQuantities quantities;
};

// Looks for the latest order of `shop` (exactly, trailing blanks aside) dated before
// `before`, and places its lines by `places`. `found` tells whether the shop has one (in
// `out`); a read that failed is returned.
StoreError lastOrderBefore(const QString& shop, std::int64_t before, const Parameters& places,
                           EarlierOrder& out, bool& found);

// What copying the orders of one day onto another does, worked out before anything is
// written so that the clerk can confirm it.
struct DayCopy {
    std::int64_t from = 0;
    std::int64_t to = 0;
    // The orders to add, complete (the day `to`, the shop's current region and packaging
    // flag, the quantities at the current places), in shop order.
    std::vector<Record> orders;
    // Shops of the day `from` that already have an order on `to`: left alone.
    QStringList alreadyOrdered;
    // Shops of the day `from` that are no longer in the shops table: not copied.
    QStringList unknownShops;
    // Products of the copied orders that stand at no place now, with the number of
    // orders they were left out of, in the order first met.
    struct LeftOut {
        QString product;
        int orders = 0;
    };
    std::vector<LeftOut> leftOut;
    // The table whose read failed, when planning failed.
    Table failedTable = Table::Nezaj;
};

// A new order of `shop` (a MAGAZIN record) on `day` with the quantities `placed`, carrying
// the shop's region and packaging flag as they are now; the products it leaves out are
// counted into `leftOut` (one order each, in the order first met).
Record plannedOrder(const Record& shop, std::int64_t day, const PlacedQuantities& placed,
                    std::vector<DayCopy::LeftOut>& leftOut);

// Saves the new `orders` of a day, each as saveOrderInTransaction() saves one, in one
// transaction over orderWriteTables() and `alsoWritten`: all of them or none. A shop that
// has an order of that day by now keeps it and is named in `alreadyOrdered`; `afterEach`
// runs inside the transaction on each order saved (writing what goes with it). On success
// `orders` holds the orders saved; otherwise nothing was stored, and `couldNotBegin` tells
// whether the transaction could not even begin.
StoreError saveNewOrders(std::vector<Record>& orders, const Parameters& places,
                         const std::vector<Table>& alsoWritten,
                         const std::function<StoreError(const Record&)>& afterEach,
                         QStringList& alreadyOrdered, bool* couldNotBegin);

// Works out the copy of the orders of day `from` onto day `to` with the product places
// `places`. Returns no error, or the error of a read that failed (`failedTable` names its
// table).
StoreError planDayCopy(std::int64_t from, std::int64_t to, const Parameters& places, DayCopy& out);

// Writes the orders of `copy` with their lines in one transaction over NEZAJ and PRAIS,
// as the order form writes each of them. Shops that have ordered on `copy.to` since the
// copy was planned are left alone (moved to `alreadyOrdered`). Returns no error, or the
// error of the step that failed; everything is rolled back then, and `couldNotBegin`
// tells whether the transaction could not even begin.
StoreError writeDayCopy(DayCopy& copy, const Parameters& places, bool* couldNotBegin = nullptr);

} // namespace lurm::orders
