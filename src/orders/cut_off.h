#pragma once
// When the orders of a day close for changes. A bakery may set, per weekday of the
// ordered day D, "приём заявок на день D до HH:MM дня D−k": from that moment on the day
// is closed by the clock. A day closes also when its raw-material request is printed for
// production and the clerk agrees to close it (a close recorded in the history). Orders of
// a closed day may be changed only by a senior operator or an administrator (or by anyone
// while the bakery has no users), after a question, and each such change is marked in the
// history. The order services ask this inside the transaction of every write, so that no
// writer of orders (a window, the web pages) can pass by it.

#include "data/actor.h"
#include "data/bakery_settings.h"
#include "data/store_error.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <cstdint>
#include <optional>

namespace lurm::orders {

// "до HH:MM дня D−k": `daysBefore` is k (0: the day itself).
struct CutOff {
    int daysBefore = 0;
    QTime time;
    bool operator==(const CutOff&) const = default;
};
// The cut-off of each weekday of the ordered day, [1] Monday to [7] Sunday; none where
// orders are taken until the day closes by its print (as without any setting).
using CutOffWeek = std::array<std::optional<CutOff>, 8>;

// The settings' names, "CutOff/1" (Monday) to "CutOff/7", and their values, "k HH:MM".
QString cutOffSettingName(int weekday);
QString cutOffValue(const CutOff& cutOff);
std::optional<CutOff> parseCutOff(const QString& value);
CutOffWeek cutOffWeek(const SettingValues& settings);

// The moment, in milliseconds since 1970 UTC, from which the orders of `day` are no longer
// taken by the clock (the bakery's local time), or none without a cut-off for its weekday.
std::optional<std::int64_t> closingMoment(std::int64_t day, const CutOffWeek& week);

struct DayClosure {
    bool byTime = false;
    bool byPrint = false;
    std::int64_t closedAt = 0; // the earliest of the two moments, when closed
    // Whether the history holds a close of the day at all, whenever it was stamped.
    bool closeRecorded = false;
    bool closed() const { return byTime || byPrint; }
};

// Whether `day` is closed at `atMs` (milliseconds since 1970 UTC): by its cut-off in the
// bakery's settings (NASTROJ, open or openable), or by a close recorded in the history
// (ISTORIJA open) before that moment. No error, or the store's (and `out` says open).
StoreError dayClosure(std::int64_t day, std::int64_t atMs, DayClosure& out);

// Whether a user of `role` may change the orders of a closed day.
bool mayChangeClosedDay(Role role);

// Closes `day` now, as production starts on it, in a transaction of its own over
// ISTORIJA (open). A day already closed is closed again: the history tells each close.
StoreError closeDay(std::int64_t day);

// Notes in the history, in a transaction of its own over ISTORIJA (open), that the
// document `name` of `day` was printed now, so that a later change can name it as out
// of date.
StoreError notePrinted(std::int64_t day, const QString& name);

// What changed on `day` after it closed: the number of such changes (each save or
// delete of an order counts once) and the documents printed before the last of them,
// which no longer show the day's orders (each named once, in the order first printed).
struct LateChanges {
    int changes = 0;
    QStringList outOfDate;
};
StoreError lateChanges(std::int64_t day, LateChanges& out);
// "изменено после закрытия: 2; устарели: Накладные, Заявка на сырье", or empty.
QString lateChangesText(const LateChanges& late);

} // namespace lurm::orders
