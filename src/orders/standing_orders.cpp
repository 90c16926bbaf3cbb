/*
 * Turns the weekly orders kept per shop into the real orders of a day, in two phases. Planning
 * reads the no-delivery rules, the weekday's standing orders, the shops that have ordered and,
 * when working ahead, the marks; it sorts each standing order with a quantity into one to make or
 * a list telling why not. Making hands the plan to saveNewOrders with a callback that writes a
 * mark for an order, holding its row id and version. Those two numbers later tell an untouched
 * order from a changed one. Edits of a single standing order go through a transaction wrapper that
 * works on a copy.
 */
#include "orders/standing_orders.h"

#include "data/filter.h"
#include "data/store.h"
#include "orders/orders.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <optional>
#include <tuple>

namespace lurm::orders {

namespace {

bool sameName(const QString& a, const QString& b) {
    return trimmedRight(a) == trimmedRight(b);
}

// The key folds letter case: names that differ only in case sort together, and are
// other shops.
bool sameKeyName(const QString& a, const QString& b) {
    // Looser than sameName on purpose: findStanding uses this one to notice that it has left the
    // key range, and sameName to pick the shop itself.
    return trimmedRight(a).compare(trimmedRight(b), Qt::CaseInsensitive) == 0;
}

// The filter `field = value` over `t`.
Filter equalTo(const QString& field, Table t, std::int64_t value) {
    // The lambda captures `value` by copy, so it stays valid after this function returns.
    const FilterVariables variables{
        {QStringLiteral("wanted"), [value] { return QVariant(qlonglong(value)); }}};
    const CompiledFilter filter = compileFilter(field + QStringLiteral(" = wanted"), t, variables);
    Q_ASSERT(filter.ok()); // without it a view would read every record
    return filter.filter;
}

// Reads every record of `view` into `out`.
StoreError readAll(View& view, Table t, std::vector<Record>& out) {
    // One record is reused for the whole read; push_back copies it, so the next read cannot alter
    // what is already in `out`.
    Record r(t);
    StoreError code = view.set();
    while (code == Err::None && (code = view.next(r)) == Err::None)
        out.push_back(r);
    // Running out of records is the normal end, so an empty view is a success that adds nothing.
    // `out` is appended to, not cleared, and after a real error it still holds what was read
    // before it.
    return code == Err::NoRecord ? StoreError{} : code;
}

StoreError shopsOrderedOn(std::int64_t day, QSet<QString>& out) {
    View orders(Table::Nezaj, NEZ::MAG_KEY, equalTo(QStringLiteral("NEZ:DATA"), Table::Nezaj, day));
    std::vector<Record> read;
    const StoreError code = readAll(orders, Table::Nezaj, read);
    for (const Record& order : read)
        out.insert(trimmedRight(order.text(NEZ::MAGAZIN)));
    return code;
}

StoreError marksOf(std::int64_t day, std::vector<Record>& out) {
    View marks(Table::Postsdel, PSD::MAG_KEY,
               equalTo(QStringLiteral("PSD:DATA"), Table::Postsdel, day));
    return readAll(marks, Table::Postsdel, out);
}

// The shops by their exact name.
StoreError allShops(QHash<QString, Record>& out) {
    View shops(Table::Magazin, MAG::MAG_KEY);
    std::vector<Record> read;
    const StoreError code = readAll(shops, Table::Magazin, read);
    // The map keeps letter case, unlike the key. Were two records to share an exact name, the one
    // read last would stay.
    for (Record& shop : read)
        out.insert(trimmedRight(shop.text(MAG::MAGAZIN)), std::move(shop));
    return code;
}

// Remembers that `order` was made from its standing order, as it stands now: the mark
// its shop's day has from an earlier making (in `marks`, by shop) is written over.
StoreError markMade(const Record& order, QHash<QString, Record>& marks) {
    // The order must be stored before this runs, since its row id and version are what the mark
    // remembers.
    Store& store = Store::instance();
    const QString shop = trimmedRight(order.text(NEZ::MAGAZIN));
    auto at = marks.find(shop);
    const bool found = at != marks.end();
    Record mark = found ? *at : Record(Table::Postsdel);
    if (!found) {
        mark.setText(PSD::MAGAZIN, shop);
        mark.setNumber(PSD::DATA, order.number(NEZ::DATA));
    }
    mark.setNumber(PSD::NOMER, order.rowId());
    mark.setNumber(PSD::VERS, order.version());
    StoreError e = found ? store.put(mark) : store.add(mark);
    // Keeping the map current makes a later order of the same shop in this run overwrite the mark
    // instead of adding a second one.
    if (!e.failed())
        marks.insert(shop, mark);
    return e;
}

} // namespace

int weekdayOf(std::int64_t day) {
    // `day` is a Julian day number: 2451545 (1 January 2000, a Saturday) gives 6.
    return QDate::fromJulianDay(day).dayOfWeek();
}

QString weekdayName(int weekday) {
    static const QString names[] = {QStringLiteral("Понедельник"), QStringLiteral("Вторник"),
                                    QStringLiteral("Среда"),       QStringLiteral("Четверг"),
                                    QStringLiteral("Пятница"),     QStringLiteral("Суббота"),
                                    QStringLiteral("Воскресенье")};
    // Weekdays count from 1 and the array from 0, so 1 reads names[0]; 0 or 8 gives a null string
    // instead of reading outside the array.
    return weekday >= 1 && weekday <= weekdayCount ? names[weekday - 1] : QString();
}

QString weekdayAfterOn(int weekday) {
    static const QString names[] = {QStringLiteral("понедельник"), QStringLiteral("вторник"),
                                    QStringLiteral("среду"),       QStringLiteral("четверг"),
                                    QStringLiteral("пятницу"),     QStringLiteral("субботу"),
                                    QStringLiteral("воскресенье")};
    return weekday >= 1 && weekday <= weekdayCount ? names[weekday - 1] : QString();
}

// ---- standing orders --------------------------------------------------------------------

PlacedQuantities standingQuantities(const Record& standing, const Parameters& places) {
    // Only name and quantity are passed on, not the element's index: the index tells where the
    // product stood when the order was saved, which may no longer be its place.
    std::vector<OrderedProduct> lines;
    for (int i = 1; i <= placeCount; ++i) {
        const Decimal quantity = standing.decimal(POS::SHTUK, i);
        if (!quantity.isZero())
            lines.push_back({standing.text(POS::LURM, i), quantity});
    }
    return placeLines(lines, places);
}

void setStandingQuantities(Record& standing, const std::array<int, placeCount + 1>& quantity,
                           const Parameters& places) {
    for (int i = 1; i <= placeCount; ++i) {
        // A quantity at a place without a product has no name to be stored under, so it is
        // dropped: 12 at a blank place 4 leaves element 4 blank with 0. Writing the blanks also
        // clears what the record held there before.
        const bool kept = quantity[i] != 0 && !trimmedRight(places.izd[i]).isEmpty();
        standing.setText(POS::LURM, kept ? places.izd[i] : QString(), i);
        standing.setNumber(POS::SHTUK, kept ? quantity[i] : 0, i);
    }
}

bool isBlankStanding(const Record& standing) {
    // Quantities alone decide; an element with a name and a zero quantity still counts as blank.
    for (int i = 1; i <= placeCount; ++i)
        if (!standing.decimal(POS::SHTUK, i).isZero())
            return false;
    return true;
}

StoreError standingOrdersOf(int weekday, std::vector<Record>& out) {
    View standing(Table::Postzaj, POS::MAG_KEY,
                  equalTo(QStringLiteral("POS:DEN"), Table::Postzaj, weekday));
    return readAll(standing, Table::Postzaj, out);
}

StoreError findStanding(const QString& shop, int weekday, Record& into, bool& found) {
    // `into` serves as the read buffer, so it may hold another shop's record on return; use it
    // only when `found` is true.
    found = false;
    Record key(Table::Postzaj);
    key.setText(POS::MAGAZIN, shop);
    key.setNumber(POS::DEN, weekday);
    View standing(Table::Postzaj, POS::MAG_KEY);
    StoreError code = standing.setAt(key);
    while (code == Err::None && (code = standing.next(into)) == Err::None) {
        // Names differing only in case share one stretch of the key, so the exact match need not
        // come first. The search goes on through that stretch and stops at the first record beyond
        // it, which means not found.
        if (!sameKeyName(into.text(POS::MAGAZIN), shop) || into.number(POS::DEN) != weekday)
            return {};
        if (sameName(into.text(POS::MAGAZIN), shop)) {
            found = true;
            return {};
        }
    }
    return code == Err::NoRecord ? StoreError{} : code;
}

namespace {

// A duplicate key or a changed record is another station's doing and gets its own outcome; the
// rest is Failed. The error is kept in each case.
StandingSave standingFailed(StoreError e) {
    if (e.code == Err::DuplicateKey)
        return {.outcome = StandingSaved::Taken, .error = e};
    if (e.code == Err::RecordChanged)
        return {.outcome = StandingSaved::Changed, .error = e};
    return {.outcome = StandingSaved::Failed, .error = e};
}

// Runs `write` in a transaction over POSTZAJ; `record` is as given unless it succeeds.
template <typename Write> StandingSave inTransaction(Record& record, Write write) {
    Store& store = Store::instance();
    if (StoreError e = store.begin({Table::Postzaj}, transactionWaitMs); e.failed())
        return {.outcome = StandingSaved::CouldNotBegin, .error = e};
    // `write` gets a copy, because a store call may alter the record before a later step fails.
    // The caller's record is replaced only after the commit.
    Record written = record;
    StandingSave result = write(written);
    // A failed commit turns a successful write into a failure, so it takes the same rollback path
    // below.
    if (result.saved())
        if (StoreError e = store.commit(); e.failed())
            result = standingFailed(e);
    if (!result.saved()) {
        // What failed is told; the rollback undoes the write whatever it reports.
        if (store.inTransaction())
            std::ignore = store.rollback();
        return result;
    }
    record = written;
    return result;
}

} // namespace

StandingSave saveStanding(Record& standing) {
    return inTransaction(standing, [](Record& written) -> StandingSave {
        Record other(Table::Postzaj);
        bool found = false;
        // Looked up inside the transaction, so that the check and the write belong together.
        if (StoreError e = findStanding(written.text(POS::MAGAZIN), int(written.number(POS::DEN)),
                                        other, found);
            e.failed())
            return standingFailed(e);
        // A new record has row id 0, so any standing order found is another one. Saving stored
        // record 17 finds 17 itself and goes on; moving it to a shop and weekday held by record 20
        // gives Taken.
        if (found && other.rowId() != written.rowId())
            return {.outcome = StandingSaved::Taken};
        Store& store = Store::instance();
        if (StoreError e = written.rowId() ? store.put(written) : store.add(written); e.failed())
            return standingFailed(e);
        return {};
    });
}

StandingSave removeStanding(Record& standing) {
    return inTransaction(standing, [](Record& written) -> StandingSave {
        if (StoreError e = Store::instance().remove(written); e.failed())
            return standingFailed(e);
        return {};
    });
}

// ---- days without delivery ----------------------------------------------------------------

StoreError readNoDelivery(std::vector<Record>& out) {
    View rules(Table::Nevyvoz, NEV::MAG_KEY);
    return readAll(rules, Table::Nevyvoz, out);
}

namespace {

// Whether `rule` stops delivery on `day`: on its weekday every week, or from its first
// day to its last (a rule without a last day holds on its first day alone).
bool ruleHolds(const Record& rule, std::int64_t day) {
    // A rule with a weekday ignores its dates altogether.
    if (const std::int64_t weekday = rule.number(NEV::DEN); weekday != 0)
        return weekday == weekdayOf(day);
    const std::int64_t from = rule.number(NEV::NACH);
    // The later of the two days is taken, so an empty last day (0) or one before the first shrinks
    // the rule to its first day: 2460000 with 0 holds on 2460000 only. A rule with neither weekday
    // nor first day never holds.
    const std::int64_t to = std::max(from, rule.number(NEV::KON));
    return from != 0 && day >= from && day <= to;
}

} // namespace

Delivery deliveryOn(const std::vector<Record>& rules, const QString& shop, std::int64_t day,
                    QString* why) {
    // The bakery's own days come first: on them no shop is delivered to.
    for (const Record& rule : rules)
        if (trimmedRight(rule.text(NEV::MAGAZIN)).isEmpty() && ruleHolds(rule, day)) {
            // The first rule that holds, in list order, gives the reason; `why` is left untouched
            // when nothing stops the delivery.
            if (why)
                *why = trimmedRight(rule.text(NEV::PRICH));
            return Delivery::BakeryClosed;
        }
    // A blank name asks about the bakery alone, and its rules have just been tried.
    if (trimmedRight(shop).isEmpty())
        return Delivery::Delivers;
    for (const Record& rule : rules)
        if (sameName(rule.text(NEV::MAGAZIN), shop) && ruleHolds(rule, day)) {
            if (why)
                *why = trimmedRight(rule.text(NEV::PRICH));
            // The kind of rule picks the answer: a weekday rule means NotThatDay, a dated one
            // Paused.
            return rule.number(NEV::DEN) != 0 ? Delivery::NotThatDay : Delivery::Paused;
        }
    return Delivery::Delivers;
}

// ---- the day made from standing orders ------------------------------------------------------

StoreError planStandingDay(std::int64_t day, const Parameters& places, StandingDay& out,
                           bool ahead) {
    out = StandingDay{};
    out.day = day;
    std::vector<Record> rules;
    // Set before each read, so that an early return leaves the name of the table that failed.
    out.failedTable = Table::Nevyvoz;
    if (StoreError e = readNoDelivery(rules); e.failed())
        return e;
    // A closed day ends the plan here, before the other tables are read, with no orders in it.
    if (deliveryOn(rules, QString(), day, &out.closedWhy) == Delivery::BakeryClosed) {
        out.bakeryClosed = true;
        return {};
    }
    std::vector<Record> standing;
    out.failedTable = Table::Postzaj;
    if (StoreError e = standingOrdersOf(weekdayOf(day), standing); e.failed())
        return e;
    QSet<QString> ordered;
    out.failedTable = Table::Nezaj;
    if (StoreError e = shopsOrderedOn(day, ordered); e.failed())
        return e;
    QSet<QString> made;
    if (ahead) {
        std::vector<Record> marks;
        out.failedTable = Table::Postsdel;
        if (StoreError e = marksOf(day, marks); e.failed())
            return e;
        for (const Record& mark : marks)
            made.insert(trimmedRight(mark.text(PSD::MAGAZIN)));
    }
    QHash<QString, Record> shops;
    out.failedTable = Table::Magazin;
    if (StoreError e = allShops(shops); e.failed())
        return e;

    for (const Record& one : standing) {
        // The order of the checks below decides where a shop is listed, and it is listed once: one
        // that has ordered and is also paused appears only under `alreadyOrdered`.
        const QString name = trimmedRight(one.text(POS::MAGAZIN));
        if (isBlankStanding(one))
            continue;
        if (ordered.contains(name)) {
            out.alreadyOrdered << name;
            continue;
        }
        if (made.contains(name)) {
            out.madeBefore << name;
            continue;
        }
        const auto shop = shops.constFind(name);
        if (shop == shops.constEnd()) {
            out.unknownShops << name;
            continue;
        }
        // `continue` inside the switch moves on to the next standing order, while `break` goes on
        // to plan this one.
        switch (deliveryOn(rules, name, day)) {
        case Delivery::Paused:
            out.paused << name;
            continue;
        case Delivery::NotThatDay:
            out.notThatDay << name;
            continue;
        // BakeryClosed cannot come up here, as the same rules and day were tested before the loop;
        // it is listed to cover the enum.
        case Delivery::BakeryClosed:
        case Delivery::Delivers:
            break;
        }
        ordered.insert(name); // one order per shop, however many standing orders it has
        out.orders.push_back(
            plannedOrder(*shop, day, standingQuantities(one, places), out.leftOut));
    }
    return {};
}

StoreError makeStandingDay(StandingDay& plan, const Parameters& places, bool* couldNotBegin) {
    // The marks of the day as they stand inside the transaction, read at the first order.
    std::optional<QHash<QString, Record>> marks;
    // Passed to saveNewOrders to mark an order as made. The marks are read on the first call and
    // then shared by the later ones; a failed read leaves `marks` unset and hands its error back.
    const auto mark = [&](const Record& order) -> StoreError {
        if (!marks) {
            std::vector<Record> read;
            if (StoreError e = marksOf(plan.day, read); e.failed())
                return e;
            marks.emplace();
            for (Record& m : read)
                marks->insert(trimmedRight(m.text(PSD::MAGAZIN)), std::move(m));
        }
        return markMade(order, *marks);
    };
    return saveNewOrders(plan.orders, places, {Table::Postsdel}, mark, plan.alreadyOrdered,
                         couldNotBegin);
}

bool MadeOrders::contains(const Record& order) const {
    // Both numbers must match: an order remembered as position 40, version 1 is no longer
    // recognised once its version is 2.
    for (const auto& [position, version] : identities)
        if (position == order.rowId() && version == order.version())
            return true;
    return false;
}

QString madeFromStandingText() {
    return QStringLiteral("Заявка сделана по постоянной заявке");
}

StoreError madeOrdersOf(std::int64_t day, MadeOrders& out) {
    out = MadeOrders{};
    std::vector<Record> marks;
    const StoreError code = marksOf(day, marks);
    // Marks read before a failure are still added, so check the returned error before relying on
    // `out`.
    for (const Record& mark : marks)
        out.identities.emplace_back(mark.number(PSD::NOMER), mark.number(PSD::VERS));
    return code;
}

StoreError makeDaysAhead(std::int64_t first, int days, const Parameters& places, int& made,
                         bool* couldNotBegin) {
    made = 0;
    // Each day is planned and saved on its own, so a failure on the third day leaves the first two
    // made and counted in `made`. With `days` at 0 or below nothing happens.
    for (int d = 0; d < days; ++d) {
        StandingDay plan;
        if (StoreError e = planStandingDay(first + d, places, plan, true); e.failed())
            return e;
        if (StoreError e = makeStandingDay(plan, places, couldNotBegin); e.failed())
            return e;
        // Counted after the save, because shops that ordered in the meantime are taken out of the
        // plan there.
        made += int(plan.orders.size());
    }
    return {};
}

} // namespace lurm::orders
