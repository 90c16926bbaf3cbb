/*
 * Connects the web pages to the order services: which days can be ordered, what a shop's order for
 * a day holds, and how a posted form is saved. The places filled by orderableProducts() are needed
 * by shopDay() and saveShopOrder(), and the week from readCutOffWeek() by shopDay(). The version
 * shopDay() reports has to come back to saveShopOrder(), which uses it to notice changes made in
 * between. Store errors are returned to the caller, or become a message for the shop when saving.
 */
#include "web/shop_orders.h"

#include "data/actor.h"
#include "data/bakery_settings.h"
#include "data/filter.h"
#include "data/places.h"
#include "data/record.h"
#include "data/store.h"
#include "orders/cut_off.h"
#include "orders/orders.h"
#include "orders/repeat_orders.h"
#include "orders/standing_orders.h"
#include "web/html.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace lurm::web {

namespace {

// How many weeks back a pre-filled order looks for the shop's order of the same weekday.
constexpr int weeksBack = 8;

// In the accusative, as the names follow "в" in the origin text; Monday comes first.
const char* const weekdaysAccusative[] = {"понедельник", "вторник", "среду",      "четверг",
                                          "пятницу",     "субботу", "воскресенье"};

// The shop's last order of the weekday of `day`, placed by `places`.
StoreError sameWeekday(const QString& shop, std::int64_t day, const Parameters& places,
                       orders::EarlierOrder& out, bool& found) {
    found = false;
    for (int week = 1; week <= weeksBack; ++week) {
        // The search bound is the day after the wanted one, so an order on that very day is still
        // found. For day 100 the first round asks for orders before 94 and accepts only one dated
        // 93; the next accepts only 86.
        const std::int64_t earlier = day - 7 * week;
        bool any = false;
        if (StoreError e = orders::lastOrderBefore(shop, earlier + 1, places, out, any); e.failed())
            return e;
        // With nothing at or before this day, going further back cannot help. When found stays
        // false, out may still hold an order of another weekday and must not be used.
        if (!any)
            return {};
        if (out.date == earlier) {
            found = true;
            return {};
        }
    }
    return {};
}

QString cutOffText(std::int64_t day, const orders::DayClosure& closure,
                   const std::optional<std::int64_t>& closing) {
    // A closed day takes precedence over any closing moment. The moment is shown in the server's
    // time zone, for the hour and the date alike.
    if (closure.closed())
        return QStringLiteral("приём заявок закрыт");
    if (!closing)
        return QStringLiteral("заявка принимается, пока пекарня не закрыла день");
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(*closing, QTimeZone::systemTimeZone());
    const QDate date = at.date();
    QString text = longDate(date.toJulianDay());
    text.chop(5); // " 2027": the year is the page's
    Q_UNUSED(day);
    return QStringLiteral("заявка принимается до %1 %2")
        .arg(at.toString(QStringLiteral("HH:mm")), text);
}

// The record must be one of Table::Magazin; its name field serves as the search key and the rest
// is read into it.
StoreError readShop(const QString& shop, Record& into) {
    into.setText(MAG::MAGAZIN, shop);
    return Store::instance().get(into, MAG::MAG_KEY);
}

// The actor of the save: the shop's login on the web pages, taking orders of open days.
class WebActor {
public:
    // Remembers the current actor, and the destructor puts it back on every way out of the save.
    // Copying is ruled out because a second destructor would restore the actor again at the wrong
    // time.
    explicit WebActor(const QString& login) : m_before(currentActor()) {
        setCurrentActor({login, QStringLiteral("lurm-web"), Role::Operator, true});
    }
    ~WebActor() { setCurrentActor(m_before); }
    WebActor(const WebActor&) = delete;
    WebActor& operator=(const WebActor&) = delete;

private:
    Actor m_before;
};

bool parseQuantity(const QString& text, Decimal& out) {
    const QString t = text.trimmed();
    // A cleared field counts as no quantity, not as a mistake.
    if (t.isEmpty()) {
        out = Decimal();
        return true;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    // At most four characters are accepted after trimming, so 0012 is read as 12 but 00012 is
    // refused.
    if (!ok || t.size() > 4 || !orders::quantityAllowed(std::int64_t(n)))
        return false;
    out = Decimal(n);
    return true;
}

} // namespace

// Starts with tomorrow and includes the last day ahead; isOrderDay() must keep to the same range,
// or a listed day could not be saved.
std::vector<std::int64_t> orderDays(std::int64_t today) {
    std::vector<std::int64_t> days;
    for (int d = 1; d <= orderDaysAhead; ++d)
        days.push_back(today + d);
    return days;
}

bool isOrderDay(std::int64_t day, std::int64_t today) {
    return day > today && day <= today + orderDaysAhead;
}

bool isDocumentDay(std::int64_t day, std::int64_t today) {
    return day < today && day >= today - documentDaysBack;
}

StoreError orderableProducts(std::vector<Product>& out, Parameters& places) {
    out.clear();
    int found = 0;
    return readProductPlaces(
        [&](int place, const Record& r) {
            // The places keep the name as stored, while the list for the page gets it trimmed.
            // Only places that are read are written, so the caller should pass in fresh
            // Parameters.
            places.izd[place] = r.text(LUR::LURM);
            out.push_back({place, r.text(LUR::LURM).trimmed(), r.decimal(LUR::CENA)});
        },
        found);
}

StoreError readCutOffWeek(orders::CutOffWeek& out) {
    SettingValues settings;
    if (StoreError e = readBakerySettings(settings); e.failed())
        return e;
    out = orders::cutOffWeek(settings);
    return {};
}

StoreError shopDay(const QString& shop, std::int64_t day, const Parameters& places,
                   const orders::CutOffWeek& week, std::int64_t nowMs, ShopDay& out) {
    // Clears what an earlier call left, so quantities or an origin of another day cannot show
    // through.
    out = ShopDay{};
    out.day = day;
    Record order(Table::Nezaj);
    bool found = false;
    if (StoreError e = orders::findOrder(shop, day, order, found); e.failed())
        return e;
    if (found) {
        out.ordered = true;
        out.version = order.version();
        // Places count from 1, so slot 0 of the array stays unused.
        for (int i = 1; i <= placeCount; ++i)
            out.quantity[i] = order.decimal(NEZ::SHTUK, i);
    } else {
        // The shop's standing order for the weekday first, else its last order of it.
        Record standing(Table::Postzaj);
        bool hasStanding = false;
        if (StoreError e =
                orders::findStanding(shop, orders::weekdayOf(day), standing, hasStanding);
            e.failed())
            return e;
        orders::EarlierOrder earlier;
        bool same = false;
        // The search through earlier weeks can take several reads, so it is made only when there
        // is no standing order.
        if (!hasStanding)
            if (StoreError e = sameWeekday(shop, day, places, earlier, same); e.failed())
                return e;
        // Pre-filled quantities are only a proposal: ordered is not set, and the origin asks the
        // shop to check and save. With neither source, both stay blank.
        if (hasStanding) {
            out.quantity = orders::standingQuantities(standing, places).quantity;
            out.origin =
                QStringLiteral("Заполнено по постоянной заявке на %1: проверьте и сохраните")
                    .arg(orders::weekdayAfterOn(orders::weekdayOf(day)));
        } else if (same) {
            out.quantity = earlier.quantities.quantity;
            out.origin =
                QStringLiteral("Заполнено как в прошлый раз, в %1 %2: проверьте и сохраните")
                    .arg(QString::fromUtf8(
                             weekdaysAccusative[QDate::fromJulianDay(day).dayOfWeek() - 1]),
                         QDate::fromJulianDay(earlier.date).toString(QStringLiteral("dd.MM")));
        }
    }
    orders::DayClosure closure;
    if (StoreError e = orders::dayClosure(day, nowMs, closure); e.failed())
        return e;
    out.closed = closure.closed();
    out.cutOff = cutOffText(day, closure, orders::closingMoment(day, week));
    return {};
}

WebSave saveShopOrder(const QString& shop, const QString& login, std::int64_t day,
                      const std::map<int, QString>& typed, std::int64_t version,
                      const Parameters& places, std::int64_t today) {
    if (!isOrderDay(day, today))
        return {WebSaved::NotAnOrderDay, QStringLiteral("На этот день заявку здесь не принимают")};
    // Starts at zero for every place, and all places are written below, so a product absent from
    // the form loses its earlier quantity.
    std::array<Decimal, placeCount + 1> quantity{};
    for (const auto& [place, text] : typed) {
        // The range is tested before the place is used as an index, since the numbers come from
        // the caller. A place without a product name is refused too.
        if (place < 1 || place > placeCount || places.izd[place].trimmed().isEmpty())
            return {WebSaved::BadQuantity, QStringLiteral("Такого изделия нет")};
        if (!parseQuantity(text, quantity[place]))
            return {WebSaved::BadQuantity, orders::quantityRule()};
    }
    Record order(Table::Nezaj);
    bool found = false;
    if (StoreError e = orders::findOrder(shop, day, order, found); e.failed())
        return {WebSaved::Failed,
                QStringLiteral("Заявку не удалось прочитать, попробуйте ещё раз")};
    const QString changed = QStringLiteral("Пока вы заполняли заявку, её изменили в пекарне: вот "
                                           "она сейчас. Проверьте и сохраните снова");
    // An order that does not exist counts as version 0. A form shown with version 5 is turned back
    // if the order is now at 6 or has gone, and a form for a new order if one has since been
    // stored.
    if ((found ? order.version() : 0) != version)
        return {WebSaved::Changed, changed};
    // A new order takes its region and packing from the shop's own row; a stored one keeps its
    // fields and goes through watch() before its quantities are changed.
    if (!found) {
        Record r(Table::Magazin);
        if (StoreError e = readShop(shop, r); e.failed())
            return {WebSaved::Failed, QStringLiteral("Магазин не найден")};
        order.setText(NEZ::MAGAZIN, r.text(MAG::MAGAZIN));
        order.setText(NEZ::REGION, r.text(MAG::REGION));
        order.setNumber(NEZ::UPAKOVKA, r.number(MAG::UPAKOVKA));
        order.setNumber(NEZ::DATA, day);
    } else if (StoreError e = Store::instance().watch(order); e.failed()) {
        return {WebSaved::Failed,
                QStringLiteral("Заявку не удалось сохранить, попробуйте ещё раз")};
    }
    for (int i = 1; i <= placeCount; ++i)
        order.setDecimal(NEZ::SHTUK, quantity[i], i);
    // Has to be a named object: a temporary would put the old actor back before saveOrder() runs.
    const WebActor actor(login);
    const orders::OrderSave saved = orders::saveOrder(order, places);
    switch (saved.outcome) {
    case orders::OrderSaved::Saved:
        return {WebSaved::Saved, QStringLiteral("Заявка сохранена")};
    // The version check above cannot see an order stored after it, so these outcomes get the same
    // answer.
    case orders::OrderSaved::AlreadyOrdered:
    case orders::OrderSaved::Changed:
        return {WebSaved::Changed, changed};
    case orders::OrderSaved::DayClosed:
    case orders::OrderSaved::LateRefused:
        return {WebSaved::Closed, QStringLiteral("Приём заявок на этот день закрыт")};
    case orders::OrderSaved::QuantityRefused:
        return {WebSaved::BadQuantity, orders::quantityRule()};
    // Listed without a default, so that a compiler can warn when a new outcome is not handled.
    case orders::OrderSaved::CouldNotBegin:
    case orders::OrderSaved::Failed:
        break;
    }
    return {WebSaved::Failed, QStringLiteral("Заявку не удалось сохранить, попробуйте ещё раз")};
}

StoreError documentDays(const QString& shop, std::int64_t today, std::vector<std::int64_t>& out) {
    out.clear();
    // Runs from yesterday backwards, so the newest day comes first, over the same range
    // isDocumentDay() accepts. After an error, out may hold only part of the days.
    for (std::int64_t day = today - 1; day >= today - documentDaysBack; --day) {
        Record order(Table::Nezaj);
        bool found = false;
        if (StoreError e = orders::findOrder(shop, day, order, found); e.failed())
            return e;
        if (found)
            out.push_back(day);
    }
    return {};
}

} // namespace lurm::web
