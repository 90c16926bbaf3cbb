#include "orders/cut_off.h"

#include "data/filter.h"
#include "data/integrity.h"
#include "data/store.h"
#include "orders/history.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QVariant>
#include <algorithm>
#include <set>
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
    // What concerns the whole day has no order: ZAJ_KEY finds it apart from the orders'.
    View closes(Table::Istorija, IST::ZAJ_KEY,
                compileFilter(QStringLiteral("IST:zajavka = 0 and IST:data = wanted and "
                                             "IST:dejstvie = closing"),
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

namespace {

// The cut-off settings that concern `day`: only its weekday's, read by its key where the
// settings are open (every save of an order asks), else all of them.
StoreError cutOffOf(std::int64_t day, CutOffWeek& week) {
    week = {};
    const QDate date = QDate::fromJulianDay(day);
    if (!date.isValid())
        return {};
    Store& store = Store::instance();
    if (!store.isOpen(Table::Nastroj)) {
        SettingValues settings;
        if (StoreError e = readBakerySettings(settings); e.failed())
            return e;
        week = cutOffWeek(settings);
        return {};
    }
    Record setting(Table::Nastroj);
    setting.setText(NAS::NAME, cutOffSettingName(date.dayOfWeek()));
    const StoreError e = store.get(setting, NAS::NAME_KEY);
    if (e.code == Err::RecordNotFound)
        return {};
    if (e.failed())
        return e;
    // The key compares without regard to case: the name must be the setting's own.
    if (setting.text(NAS::NAME) == cutOffSettingName(date.dayOfWeek()))
        week[date.dayOfWeek()] = parseCutOff(setting.text(NAS::VALUE));
    return {};
}

} // namespace

StoreError dayClosure(std::int64_t day, std::int64_t atMs, DayClosure& out) {
    out = {};
    CutOffWeek week;
    if (StoreError e = cutOffOf(day, week); e.failed())
        return e;
    std::optional<std::int64_t> closedAt;
    if (const std::optional<std::int64_t> byTime = closingMoment(day, week);
        byTime && atMs >= *byTime) {
        out.byTime = true;
        closedAt = byTime;
    }
    std::optional<std::int64_t> printed;
    if (StoreError e = firstRecordedClose(day, printed); e.failed()) {
        out = {};
        return e;
    }
    out.closeRecorded = printed.has_value();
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

StoreError notePrinted(std::int64_t day, const QString& name) {
    Store& store = Store::instance();
    if (StoreError e = store.begin({Table::Istorija}, transactionWaitMs); e.failed())
        return e;
    StoreError e = recordDayEvent(HistoryAction::Printed, day, name);
    if (!e.failed())
        return store.commit();
    std::ignore = store.rollback();
    return e;
}

StoreError lateChanges(std::int64_t day, LateChanges& out) {
    out = {};
    FilterVariables own;
    own.insert(QStringLiteral("wanted"), [day] { return QVariant(qlonglong(day)); });
    own.insert(QStringLiteral("printed"),
               [] { return QVariant(qlonglong(static_cast<int>(HistoryAction::Printed))); });
    View rows(Table::Istorija, IST::DATA_KEY,
              compileFilter(QStringLiteral("IST:data = wanted and (IST:dejstvie = printed or "
                                           "IST:pozdno = 1)"),
                            Table::Istorija, own)
                  .filter);
    // The rows of one write share their order and their time.
    std::set<std::pair<std::int64_t, std::int64_t>> writes;
    std::int64_t lastChange = 0;
    std::vector<std::pair<QString, std::int64_t>> prints; // each document's last print
    StoreError e = rows.set();
    Record row(Table::Istorija);
    while (!e.failed() && !(e = rows.next(row)).failed()) {
        const HistoryEntry entry = entryOf(row);
        if (entry.what == HistoryAction::Printed) {
            auto it =
                std::ranges::find(prints, entry.product, &std::pair<QString, std::int64_t>::first);
            if (it == prints.end())
                prints.emplace_back(entry.product, entry.at);
            else
                it->second = std::max(it->second, entry.at);
            continue;
        }
        writes.insert({entry.order, entry.at});
        lastChange = std::max(lastChange, entry.at);
    }
    if (e.code != Err::NoRecord)
        return e;
    out.changes = int(writes.size());
    for (const auto& [name, printedAt] : prints)
        if (printedAt < lastChange)
            out.outOfDate << name;
    return {};
}

QString lateChangesText(const LateChanges& late) {
    if (late.changes == 0)
        return {};
    QString text = QStringLiteral("изменено после закрытия: %1").arg(late.changes);
    if (!late.outOfDate.isEmpty())
        text += QStringLiteral("; устарели: ") + late.outOfDate.join(QStringLiteral(", "));
    return text;
}

} // namespace lurm::orders
