#include "orders/cut_off.h"

#include "data/filter.h"
#include "data/integrity.h"
#include "data/store.h"
#include "orders/history.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QVariant>
#include <tuple>

namespace lurm::orders {

QString cutOffSettingName(int weekday) {
    return QStringLiteral("CutOff/%1").arg(weekday);
}

QString cutOffValue(const CutOff& cutOff) {
    return QStringLiteral("%1 %2")
        .arg(cutOff.daysBefore)
        .arg(cutOff.time.toString(QStringLiteral("HH:mm")));
}

std::optional<CutOff> parseCutOff(const QString& value) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,2})\\s+(\\d{1,2}:\\d{2})\\s*$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime time = QTime::fromString(m.captured(2), QStringLiteral("H:mm"));
    if (!time.isValid())
        return std::nullopt;
    return CutOff{m.captured(1).toInt(), time};
}

CutOffWeek cutOffWeek(const SettingValues& settings) {
    CutOffWeek week;
    for (int d = 1; d <= 7; ++d)
        if (auto found = settings.find(cutOffSettingName(d)); found != settings.end())
            week[d] = parseCutOff(found->second);
    return week;
}

std::optional<std::int64_t> closingMoment(std::int64_t day, const CutOffWeek& week) {
    const QDate date = QDate::fromJulianDay(day);
    if (!date.isValid())
        return std::nullopt;
    const std::optional<CutOff>& cutOff = week[date.dayOfWeek()];
    if (!cutOff)
        return std::nullopt;
    return QDateTime(date.addDays(-cutOff->daysBefore), cutOff->time).toMSecsSinceEpoch();
}

namespace {

// The earliest close of `day` recorded in the history, or none.
StoreError firstRecordedClose(std::int64_t day, std::optional<std::int64_t>& at) {
    at.reset();
    FilterVariables own;
    own.insert(QStringLiteral("wanted"), [day] { return QVariant(qlonglong(day)); });
    own.insert(QStringLiteral("closing"),
               [] { return QVariant(qlonglong(static_cast<int>(HistoryAction::DayClosed))); });
    View closes(Table::Istorija, IST::DATA_KEY,
                compileFilter(QStringLiteral("IST:data = wanted and IST:dejstvie = closing"),
                              Table::Istorija, own)
                    .filter);
    StoreError e = closes.set();
    Record row(Table::Istorija);
    while (!e.failed() && !(e = closes.next(row)).failed()) {
        const std::int64_t t = row.decimal(IST::VREMJA).toWhole();
        if (!at || t < *at)
            at = t;
    }
    return e.code == Err::NoRecord ? StoreError{} : e;
}

} // namespace

StoreError dayClosure(std::int64_t day, std::int64_t atMs, DayClosure& out) {
    out = {};
    SettingValues settings;
    if (StoreError e = readBakerySettings(settings); e.failed())
        return e;
    std::optional<std::int64_t> closedAt;
    if (const std::optional<std::int64_t> byTime = closingMoment(day, cutOffWeek(settings));
        byTime && atMs >= *byTime) {
        out.byTime = true;
        closedAt = byTime;
    }
    std::optional<std::int64_t> printed;
    if (StoreError e = firstRecordedClose(day, printed); e.failed()) {
        out = {};
        return e;
    }
    if (printed && atMs >= *printed) {
        out.byPrint = true;
        closedAt = closedAt ? std::min(*closedAt, *printed) : *printed;
    }
    out.closedAt = closedAt.value_or(0);
    return {};
}

bool mayChangeClosedDay(Role role) {
    return role == Role::Unrestricted || role == Role::Administrator ||
           role == Role::SeniorOperator;
}

StoreError closeDay(std::int64_t day) {
    Store& store = Store::instance();
    if (StoreError e = store.begin({Table::Istorija}, transactionWaitMs); e.failed())
        return e;
    StoreError e = recordDayEvent(HistoryAction::DayClosed, day);
    if (!e.failed())
        return store.commit();
    std::ignore = store.rollback();
    return e;
}

} // namespace lurm::orders
