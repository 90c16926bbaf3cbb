#include "screens/standing_sheet.h"

#include "data/bakery_settings.h"
#include "data/places.h"
#include "data/store.h"
#include "data/warnings.h"
#include "orders/standing_orders.h"
#include "screens/day_sheet_model.h"
#include "screens/parameter_dialogs.h"
#include "shell/access_code.h"
#include "shell/message_boxes.h"
#include "shell/windows.h"
#include "text/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <tuple>

namespace lurm {

namespace {

const QString standingCaption = QStringLiteral("Постоянные заявки");

SheetLook standingLook() {
    return {.caption = standingCaption,
            .title = standingCaption,
            .positionSection = QStringLiteral("PostZaj"),
            .countsText = QStringLiteral("Магазинов: %1    Заявок: %2"),
            .cellSample = QStringLiteral("99999"),
            .unsavedQuestion =
                QStringLiteral("Изменения в заявках магазинов %1 не сохранены. Сохранить их?"),
            .offersLastTime = false};
}

QString word(Table t) {
    return QString::fromLatin1(tableDef(t).word);
}

} // namespace

StandingSheet::StandingSheet(const Parameters& window, int weekday, QWidget* parent)
    : DaySheet(window, standingLook(), parent), m_weekday(weekday) {
    m_weekdays = new QTabBar(this);
    m_weekdays->setAccessibleName(QStringLiteral("День недели"));
    m_weekdays->setFocusPolicy(Qt::NoFocus); // the keyboard stays in the sheet
    for (int d = 1; d <= orders::weekdayCount; ++d)
        m_weekdays->addTab(orders::weekdayName(d));
    m_weekdays->setCurrentIndex(m_weekday - 1);
    topRow()->insertWidget(0, m_weekdays);
    topRow()->insertSpacing(1, 24);

    auto* aheadLabel = new QLabel(QStringLiteral("Делать заявки &вперёд на"), this);
    m_daysAhead = new QSpinBox(this);
    m_daysAhead->setRange(0, largestStandingDaysAhead);
    m_daysAhead->setSuffix(QStringLiteral(" дн."));
    m_daysAhead->setSpecialValueText(QStringLiteral("нет"));
    m_daysAhead->setValue(standingDaysAhead());
    m_daysAhead->setToolTip(
        QStringLiteral("Открывая заявки дня, делать по постоянным заявки на этот и следующие дни"));
    aheadLabel->setBuddy(m_daysAhead);
    topRow()->addSpacing(24);
    topRow()->addWidget(aheadLabel);
    topRow()->addWidget(m_daysAhead);
    connect(m_daysAhead, &QSpinBox::valueChanged, this, [this](int days) {
        if (const StoreError e = setStandingDaysAhead(days); e.failed()) {
            auto task = warn(Warning::UpdateError, e, word(Table::Nastroj));
            Q_UNUSED(task); // the box is awaited on its own
        }
    });
    connect(m_weekdays, &QTabBar::tabBarClicked, this, [this](int index) {
        auto task = weekdayChosen(index);
        Q_UNUSED(task); // runs on by itself
    });
    // The tab bar follows only the choices that went through (see weekdayChosen).
    connect(m_weekdays, &QTabBar::currentChanged, this, [this](int index) {
        if (index != m_weekday - 1)
            m_weekdays->setCurrentIndex(m_weekday - 1);
    });
}

std::array<int, placeCount + 1> StandingSheet::quantitiesOf(const Record& standing) const {
    const orders::PlacedQuantities placed = orders::standingQuantities(standing, parameters());
    std::array<int, placeCount + 1> q{};
    for (int i = 1; i <= placeCount; ++i)
        q[i] = int(placed.quantity[i].rounded(0).units());
    return q;
}

StoreError StandingSheet::readRecords(std::vector<SheetRow>& rows,
                                      const QHash<QString, int>& rowOfShop) {
    std::vector<Record> standing;
    if (StoreError read = orders::standingOrdersOf(m_weekday, standing); read.failed()) {
        setUnreadTable(Table::Postzaj);
        return read;
    }
    for (Record& one : standing) {
        const auto at = rowOfShop.constFind(one.text(POS::MAGAZIN));
        if (at == rowOfShop.constEnd())
            continue; // a shop of another region
        SheetRow& row = rows[*at];
        std::ignore = Store::instance().watch(one); // a record just read
        row.take(one, quantitiesOf(one));
        row.quantity = row.stored();
    }
    return {};
}

QCoro::Task<bool> StandingSheet::writeRow(int r) {
    QPointer<StandingSheet> self = this;
    SheetRow row = model()->row(r);
    const std::array<int, placeCount + 1> typed = row.quantity;
    Record standing = row.order ? *row.order : Record(Table::Postzaj);
    standing.setText(POS::MAGAZIN, row.shop);
    standing.setNumber(POS::DEN, m_weekday);
    orders::setStandingQuantities(standing, typed, parameters());
    const bool stored = row.order.has_value();
    const orders::StandingSave saved = orders::saveStanding(standing);
    switch (saved.outcome) {
    case orders::StandingSaved::Saved:
        if (!stored)
            std::ignore = Store::instance().watch(standing); // a record just written
        row.take(standing, quantitiesOf(standing));
        row.quantity = row.stored();
        model()->replaceRow(r, std::move(row));
        co_return true;
    case orders::StandingSaved::Taken:
    case orders::StandingSaved::Changed: {
        const bool shown = co_await showOthers(r, typed);
        Q_UNUSED(shown);
        co_return false;
    }
    case orders::StandingSaved::CouldNotBegin: {
        QCoro::Task<int> told = warn(Warning::TransactionError, saved.error,
                                     stored ? QStringLiteral("Update") : QStringLiteral("Insert"),
                                     word(Table::Postzaj));
        co_await told;
        break;
    }
    case orders::StandingSaved::Failed: {
        QCoro::Task<int> told = stored
                                    ? warn(Warning::UpdateError, saved.error, word(Table::Postzaj))
                                    : warn(Warning::InsertError, saved.error);
        co_await told;
        break;
    }
    }
    co_return false;
}

QCoro::Task<bool> StandingSheet::showOthers(int r, const std::array<int, placeCount + 1>& typed) {
    QPointer<StandingSheet> self = this;
    SheetRow row = model()->row(r);
    Record other(Table::Postzaj);
    bool found = false;
    const StoreError read = orders::findStanding(row.shop, m_weekday, other, found);
    QCoro::Task<int> shown = found ? warn(Warning::ChangedElsewhere, {})
                                   : warn(Warning::ReadError, read, word(Table::Postzaj));
    co_await shown;
    if (!self || !found)
        co_return false;
    std::ignore = Store::instance().watch(other); // a record just read
    keepForRecall(row.shop, typed);               // the recall key brings the typing back
    row.take(other, quantitiesOf(other));
    row.quantity = row.stored();
    model()->replaceRow(r, std::move(row));
    co_return true;
}

QCoro::Task<bool> StandingSheet::deleteRow(SheetRow row) {
    Record standing = *row.order;
    const orders::StandingSave removed = orders::removeStanding(standing);
    if (removed.saved())
        co_return true;
    QCoro::Task<int> told = warn(Warning::DeleteError, removed.error, word(Table::Postzaj));
    co_await told;
    co_return false;
}

QString StandingSheet::deleteQuestion(const QStringList& shops) const {
    const QString day = orders::weekdayAfterOn(m_weekday);
    return shops.size() == 1 ? QStringLiteral("Удалить постоянную заявку магазина %1 на %2?")
                                   .arg(shops.first(), day)
                             : QStringLiteral("Удалить постоянные заявки магазинов %1 на %2?")
                                   .arg(shops.join(QStringLiteral(", ")), day);
}

bool StandingSheet::readsTable(Table t) const {
    return t == Table::Magazin || t == Table::Region || t == Table::Postzaj;
}

QCoro::Task<void> StandingSheet::weekdayChosen(int index) {
    QPointer<StandingSheet> self = this;
    if (index < 0 || index + 1 == m_weekday)
        co_return;
    const bool left = co_await leaveRows();
    if (!self || !left)
        co_return; // unsaved typing stays in view, on its weekday
    m_weekday = index + 1;
    m_weekdays->setCurrentIndex(index);
    co_await reloadShown();
}

QCoro::Task<void> runStandingSheet(Parameters window, int weekday) {
    // Not a coroutine itself: the sheet is made from the copy the maker holds.
    return runSheet(
        {Table::Magazin, Table::Region, Table::Postzaj},
        [window = std::move(window), weekday] { return new StandingSheet(window, weekday); });
}

QCoro::Task<void> standingOrdersScreen() {
    const std::int64_t seed = dates::today();
    QCoro::Task<std::optional<DateAndPassword>> asking = askDateAndPassword(nullptr, seed);
    std::optional<DateAndPassword> asked = co_await asking;
    // The standing orders make the days' orders: the access code guards them as it guards
    // the day's orders. The date chooses the weekday the sheet opens on.
    if (!asked)
        co_return;
    QCoro::Task<bool> checked = checkAccessCode(asked->password);
    if (!co_await checked)
        co_return;
    Parameters window;
    window.data = asked->date;
    co_await loadProductPlaces(window);
    co_await runStandingSheet(window, orders::weekdayOf(asked->date));
}

} // namespace lurm
