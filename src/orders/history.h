#pragma once
// The history of the orders: who wrote which order when, from which station, and how the
// quantity of each place changed. Every writer of orders records it through the order
// services, in the transaction of the write itself, so that a write and its history are
// stored together or not at all. The history is only ever appended to (the store refuses
// to change or delete a row of it); the removal of old data takes it away with the days
// it belongs to. Besides the writes of orders it holds what concerns a whole day: its
// close for changes, and the documents printed of it.

#include "data/globals.h"
#include "data/record.h"
#include "data/store_error.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace lurm::orders {

// What a history row tells (stored as its number).
enum class HistoryAction {
    Created = 1,      // an order was added
    Changed = 2,      // an order was written again
    Deleted = 3,      // an order was deleted with its lines
    RemovedAsOld = 4, // the removal of old data took the days up to this one
    DayClosed = 5,    // the day was closed for changes (its raw-material request printed)
    Printed = 6,      // a document of the day was printed (its name in the product field)
    Returned = 7,     // a shop's return of the day was written (it has no order: ZAJAVKA 0)
};
// "создана", "изменена", ... as the history window and its document show it.
QString actionText(HistoryAction what);

// The clock the history is stamped with, in milliseconds since 1970 UTC. Unset: the
// store's (the server's time on a server, this machine's for files). Tests set a fixed one.
using HistoryClock = std::function<std::int64_t()>;
void setHistoryClock(HistoryClock clock);
StoreError historyNow(std::int64_t& msSinceEpoch);

// The quantities of the 30 places of an order ([1..30]); all zero for none.
using PlaceQuantities = std::array<std::int64_t, placeCount + 1>;
PlaceQuantities quantitiesOf(const Record* order);

// Inside the write's transaction (ISTORIJA open): the rows of one write of `order` (as
// stored after it, or as it was when deleted) by the current actor: one per place whose
// quantity went from `before` to `after`, or one without a place when none changed.
// `late` marks a write after the order's day closed. No error, or the store's.
StoreError recordOrderWrite(HistoryAction what, const Record& order, const PlaceQuantities& before,
                            const PlaceQuantities& after, bool late, const Parameters& places);
// Inside the write's transaction (ISTORIJA open): the rows of one write of the return of
// `shop` on `day` by the current actor, as recordOrderWrite() records an order's: one per
// place whose returned quantity went from `before` to `after`, or one without a place.
StoreError recordReturnWrite(const QString& shop, std::int64_t day, const PlaceQuantities& before,
                             const PlaceQuantities& after, const Parameters& places);
// Inside a transaction over ISTORIJA: one row of what concerns the whole `day`, with a
// `note` (a document's name).
StoreError recordDayEvent(HistoryAction what, std::int64_t day, const QString& note = {});

// One row of the history, as the window and the document show it.
struct HistoryEntry {
    std::int64_t order = 0; // the order's position; 0 for what concerns the whole day
    std::int64_t day = 0;
    QString shop;
    std::int64_t at = 0; // milliseconds since 1970 UTC
    QString login;
    bool web = false;
    QString station;
    HistoryAction what = HistoryAction::Changed;
    bool late = false;
    int place = 0;
    QString product;
    std::int64_t before = 0;
    std::int64_t after = 0;
};
HistoryEntry entryOf(const Record& row);

// The history of one order, oldest first. ISTORIJA must be open.
StoreError historyOfOrder(std::int64_t order, std::vector<HistoryEntry>& out);
// The history of one day, oldest first: of every user, or only of `login`.
StoreError historyOfDay(std::int64_t day, const std::optional<QString>& login,
                        std::vector<HistoryEntry>& out);

// The orders of `day` whose last write came from a shop on the ordering pages (the
// clerks' lists mark them until a clerk changes them), by position. ISTORIJA must be open.
StoreError webOrdersOf(std::int64_t day, std::set<std::int64_t>& out);
// What the mark of such an order says where it is shown.
QString fromTheWebText();

} // namespace lurm::orders
