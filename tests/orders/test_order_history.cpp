// The history of the orders and the cut-off, over real tables (SQLite files, and the test
// server in the run on the server): every writer's rows in the write's own transaction,
// nothing of a failed or killed write, a history the store will not change, the removal
// taking it with its days, and closed days by the clock and by the raw-material request.

#include "../data/child_process.h"
#include "../data/fake_presenter.h"
#include "data/actor.h"
#include "data/bakery_settings.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/store.h"
#include "failing_store.h"
#include "orders/cut_off.h"
#include "orders/history.h"
#include "orders/orders.h"
#include "orders/removal.h"
#include "record_count.h"
#include "work_dir.h"

#include <QDate>
#include <QDateTime>
#include <QThread>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <tuple>

using namespace lurm;
using namespace lurm::test;
using orders::HistoryAction;
using orders::HistoryEntry;
using orders::OrderSaved;

namespace {

QString qs(const char* s) {
    return QString::fromUtf8(s);
}

Store& store() {
    return Store::instance();
}

// A Thursday.
const QDate orderedDate(2027, 1, 14);
const std::int64_t orderedDay = orderedDate.toJulianDay();

std::int64_t at(QDate date, QTime time) {
    return QDateTime(date, time).toMSecsSinceEpoch();
}

Parameters places() {
    Parameters p;
    p.izd[1] = qs("Батон");
    p.izd[2] = qs("Бублик");
    p.izd[3] = qs("Сушки");
    return p;
}

Record newOrder(const QString& shop, std::int64_t day, std::vector<std::int64_t> quantities) {
    Record r(Table::Nezaj);
    r.setText(NEZ::MAGAZIN, shop);
    r.setNumber(NEZ::DATA, day);
    int place = 1;
    for (std::int64_t q : quantities)
        r.setDecimal(NEZ::SHTUK, Decimal(q), place++);
    return r;
}

void actAs(const QString& login, Role role, const QString& station = qs("касса-1")) {
    setCurrentActor({login, station, role, false});
}

// What a history row says, in one line: "создана anna@касса-1 Батон 0→5".
QString told(const HistoryEntry& e) {
    QString text =
        orders::actionText(e.what) + QLatin1Char(' ') + e.login + QLatin1Char('@') + e.station;
    if (e.place != 0)
        text += QStringLiteral(" %1 %2→%3").arg(e.product).arg(e.before).arg(e.after);
    if (e.late)
        text += QStringLiteral(" поздно");
    return text;
}

QStringList toldOfOrder(std::int64_t order) {
    std::vector<HistoryEntry> rows;
    EXPECT_EQ(orders::historyOfOrder(order, rows), 0);
    QStringList out;
    for (const HistoryEntry& e : rows)
        out << told(e);
    return out;
}

// A fresh store with the tables of the order windows open, a fixed clock and no user.
class History : public ::testing::Test {
protected:
    void SetUp() override {
        QCoro::waitFor(m_tables.open());
        setClock(at(orderedDate.addDays(-3), QTime(9, 0)));
        actAs({}, Role::Unrestricted);
    }
    void TearDown() override {
        orders::setHistoryClock({});
        setCurrentActor(m_station);
        m_tables.release();
    }
    void setClock(std::int64_t ms) {
        m_now = ms;
        const std::int64_t* now = &m_now;
        orders::setHistoryClock([now] { return *now; });
    }

    const Actor m_station = currentActor();
    WorkDir m_dir;
    TableUse m_tables{{Table::Nezaj, Table::Prais, Table::Istorija, Table::Nastroj}};
    std::int64_t m_now = 0;
    const Parameters m_places = places();
};

// ---- what every writer records -----------------------------------------------------------

TEST_F(History, EveryWriterRecordsWhoWhenFromWhereAndEachPlaceThatChanged) {
    // The order form's and the day sheet's save: created, then changed at two places.
    actAs(qs("anna"), Role::Operator, qs("касса-1"));
    Record order = newOrder(qs("Ромашка"), orderedDay, {5, 0, 2});
    ASSERT_TRUE(orders::saveOrder(order, m_places).saved());
    setClock(m_now + 60000);
    actAs(qs("boris"), Role::SeniorOperator, qs("склад"));
    order.setDecimal(NEZ::SHTUK, Decimal(7), 1);
    order.setDecimal(NEZ::SHTUK, Decimal(4), 2);
    ASSERT_TRUE(orders::saveOrder(order, m_places).saved());
    // Saved again as it is: who saved it is still told.
    ASSERT_TRUE(orders::saveOrder(order, m_places).saved());

    // Several orders in one transaction, as the repeat and standing orders save them.
    actAs(qs("Колосок"), Role::Operator, qs("web"));
    Record second = newOrder(qs("Колосок"), orderedDay, {1});
    ASSERT_EQ(store().begin(orders::orderWriteTables(), transactionWaitMs), 0);
    ASSERT_TRUE(orders::saveOrderInTransaction(second, m_places).saved());
    ASSERT_EQ(store().commit(), 0);

    // The delete from the orders list and the day sheet.
    actAs(qs("anna"), Role::Operator, qs("касса-1"));
    FakePresenter presenter;
    const SaveAlongside keepLines = orders::keepLinesOfTheDay(m_places);
    ASSERT_EQ(QCoro::waitFor(deleteRecord(order, keepLines)), Integrity::Done);

    EXPECT_EQ(toldOfOrder(order.rowId()), QStringList({
                                              qs("создана anna@касса-1 Батон 0→5"),
                                              qs("создана anna@касса-1 Сушки 0→2"),
                                              qs("изменена boris@склад Батон 5→7"),
                                              qs("изменена boris@склад Бублик 0→4"),
                                              qs("изменена boris@склад"),
                                              qs("удалена anna@касса-1 Батон 7→0"),
                                              qs("удалена anna@касса-1 Бублик 4→0"),
                                              qs("удалена anna@касса-1 Сушки 2→0"),
                                          }));
    EXPECT_EQ(toldOfOrder(second.rowId()), QStringList{qs("создана Колосок@web Батон 0→1")});

    // Stamped with the clock of the write, and found by day and by user.
    std::vector<HistoryEntry> day;
    ASSERT_EQ(orders::historyOfDay(orderedDay, std::nullopt, day), 0);
    ASSERT_EQ(day.size(), 9u);
    EXPECT_EQ(day.front().at, at(orderedDate.addDays(-3), QTime(9, 0)));
    EXPECT_EQ(day[2].at, at(orderedDate.addDays(-3), QTime(9, 1)));
    EXPECT_EQ(day.front().shop, qs("Ромашка"));
    ASSERT_EQ(orders::historyOfDay(orderedDay, qs("boris"), day), 0);
    EXPECT_EQ(day.size(), 3u);
    ASSERT_EQ(orders::historyOfDay(orderedDay + 1, std::nullopt, day), 0);
    EXPECT_TRUE(day.empty());
}

TEST_F(History, TheStoreRefusesToChangeOrDeleteARowOfIt) {
    Record order = newOrder(qs("Ромашка"), orderedDay, {5});
    ASSERT_TRUE(orders::saveOrder(order, m_places).saved());
    View view(Table::Istorija, -1);
    Record row(Table::Istorija);
    ASSERT_EQ(view.set(), 0);
    ASSERT_EQ(view.next(row), 0);
    row.setDecimal(IST::STALO, Decimal(500));
    EXPECT_EQ(store().put(row).code, Err::AccessDenied);
    EXPECT_EQ(store().remove(row).code, Err::AccessDenied);
    EXPECT_EQ(toldOfOrder(order.rowId()), QStringList{qs("создана @касса-1 Батон 0→5")});
}

// ---- all or nothing ------------------------------------------------------------------------

TEST_F(History, AFailedWriteLeavesNoRowOfHistory) {
    Record stored = newOrder(qs("Ромашка"), orderedDay, {5, 1});
    ASSERT_TRUE(orders::saveOrder(stored, m_places).saved());
    const std::int64_t rowsBefore = recordCount(store(), Table::Istorija);
    for (const Fault& fault :
         {Fault{StoreCall::Add, Table::Prais}, Fault{StoreCall::Add, Table::Istorija},
          Fault{StoreCall::Add, Table::Istorija, 2}, Fault{StoreCall::Commit, Table::Istorija}}) {
        for (bool change : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << fault << (change ? ", a change" : ", a new order"));
            Record order = change ? stored : newOrder(qs("Колосок"), orderedDay, {3, 4});
            order.setDecimal(NEZ::SHTUK, Decimal(9), 1);
            order.setDecimal(NEZ::SHTUK, Decimal(8), 2);
            StoreFault failing(fault);
            EXPECT_EQ(orders::saveOrder(order, m_places).outcome, OrderSaved::Failed);
            EXPECT_EQ(recordCount(store(), Table::Istorija), rowsBefore);
            EXPECT_EQ(recordCount(store(), Table::Nezaj), 1);
            EXPECT_EQ(recordCount(store(), Table::Prais), 2);
        }
    }
    // A delete that fails leaves the order, its lines and its history as they were.
    FakePresenter presenter;
    const SaveAlongside keepLines = orders::keepLinesOfTheDay(m_places);
    {
        StoreFault failing({StoreCall::Add, Table::Istorija});
        EXPECT_EQ(QCoro::waitFor(deleteRecord(stored, keepLines)), Integrity::Failed);
    }
    EXPECT_EQ(recordCount(store(), Table::Nezaj), 1);
    EXPECT_EQ(recordCount(store(), Table::Istorija), rowsBefore);
}

// Child: saves orders of many shops, each with its history, until it is killed.
void saveUntilKilled() {
    FakePresenter presenter;
    enterChild(presenter);
    TableUse tables({Table::Nezaj, Table::Prais, Table::Istorija, Table::Nastroj});
    QCoro::waitFor(tables.open());
    const Parameters p = places();
    // Shops after those that the stations killed before had saved.
    const std::int64_t first = recordCount(store(), Table::Nezaj);
    say("STARTED");
    for (std::int64_t shop = first; shop < first + 100000; ++shop) {
        Record order = newOrder(QStringLiteral("Магазин %1").arg(shop), orderedDay, {1, 2, 3});
        const orders::OrderSave saved = orders::saveOrder(order, p);
        ASSERT_TRUE(saved.saved())
            << int(saved.outcome) << " " << describe(saved.error).toStdString();
    }
}

// Each order has its three rows of history and each row its order; no more, no less.
void expectOrdersAndHistoryAgree() {
    std::map<std::int64_t, int> rowsOf;
    View history(Table::Istorija, -1);
    Record row(Table::Istorija);
    ASSERT_EQ(history.set(), 0);
    while (history.next(row) == Err::None)
        ++rowsOf[row.decimal(IST::ZAJAVKA).toWhole()];
    View orders(Table::Nezaj, -1);
    Record order(Table::Nezaj);
    ASSERT_EQ(orders.set(), 0);
    std::size_t count = 0;
    while (orders.next(order) == Err::None) {
        ++count;
        EXPECT_EQ(rowsOf[order.rowId()], 3) << order.rowId();
    }
    EXPECT_EQ(rowsOf.size(), count);
}

// A plain case, not of the fixture: the child takes the parent's store as it is.
TEST(HistoryOfAKilledStation, AKilledSaveLeavesTheOrderWithItsHistoryOrNeither) {
    if (childRole() == QLatin1String("saver")) {
        saveUntilKilled();
        return;
    }
    WorkDir dir;
    {
        TableUse tables({Table::Nezaj, Table::Prais, Table::Istorija, Table::Nastroj});
        QCoro::waitFor(tables.open());
    }
    for (int delay = 20; delay <= 600; delay = delay * 2) {
        SCOPED_TRACE(delay);
        ChildProcess saver({QStringLiteral("saver"), dir.path()});
        ASSERT_TRUE(saver.waitForLine(QStringLiteral("STARTED")));
        QThread::msleep(delay);
        saver.kill();
        const ChildResult r = saver.finish();
        EXPECT_FALSE(r.exitedNormally) << r.output.toStdString();
        TableUse tables({Table::Nezaj, Table::Istorija});
        QCoro::waitFor(tables.open());
        expectOrdersAndHistoryAgree();
    }
    TableUse tables({Table::Nezaj});
    QCoro::waitFor(tables.open());
    EXPECT_GT(recordCount(store(), Table::Nezaj), 0);
}

// ---- the removal of old data ---------------------------------------------------------------

TEST_F(History, TheRemovalTakesTheHistoryOfItsDaysAndNotesItselfThere) {
    actAs(qs("anna"), Role::Administrator);
    for (std::int64_t day : {orderedDay - 1, orderedDay, orderedDay + 1}) {
        Record order = newOrder(qs("Ромашка"), day, {5, 6});
        ASSERT_TRUE(orders::saveOrder(order, m_places).saved());
    }
    orders::RemovalCount count;
    {
        orders::Removal removal(orderedDay);
        ASSERT_EQ(removal.count(count), 0);
        EXPECT_EQ(count.history, 4);
        ASSERT_EQ(removal.begin(), 0);
        while (!removal.done())
            ASSERT_EQ(removal.step(1), 0);
        StoreError noted;
        ASSERT_EQ(removal.commit(&noted), 0);
        EXPECT_EQ(noted, 0);
    }
    std::vector<HistoryEntry> rows;
    ASSERT_EQ(orders::historyOfDay(orderedDay - 1, std::nullopt, rows), 0);
    EXPECT_TRUE(rows.empty());
    ASSERT_EQ(orders::historyOfDay(orderedDay, std::nullopt, rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].what, HistoryAction::RemovedAsOld);
    EXPECT_EQ(rows[0].login, qs("anna"));
    EXPECT_EQ(rows[0].product, qs("заявок: 2"));
    ASSERT_EQ(orders::historyOfDay(orderedDay + 1, std::nullopt, rows), 0);
    EXPECT_EQ(rows.size(), 2u);

    // A later removal keeps the note of the earlier one.
    orders::Removal later(orderedDay + 1);
    ASSERT_EQ(later.begin(), 0);
    while (!later.done())
        ASSERT_EQ(later.step(100), 0);
    ASSERT_EQ(later.commit(), 0);
    ASSERT_EQ(orders::historyOfDay(orderedDay, std::nullopt, rows), 0);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(recordCount(store(), Table::Istorija), 2);
}

// ---- the cut-off ---------------------------------------------------------------------------

TEST(CutOffSetting, ReadsAndWritesTheDaysBeforeAndTheTime) {
    struct Case {
        const char* text;
        std::optional<orders::CutOff> expected;
    };
    for (const Case& c :
         {Case{"1 18:00", orders::CutOff{1, QTime(18, 0)}},
          Case{" 0 6:30 ", orders::CutOff{0, QTime(6, 30)}}, Case{"2 24:00", std::nullopt},
          Case{"18:00", std::nullopt}, Case{"", std::nullopt}, Case{"x 10:00", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(orders::parseCutOff(qs(c.text)), c.expected);
        if (c.expected) {
            EXPECT_EQ(orders::parseCutOff(orders::cutOffValue(*c.expected)), c.expected);
        }
    }
}

TEST_F(History, ADayClosesByItsWeekdaysCutOffOnTheClock) {
    // Thursday's orders are taken until 18:00 of Wednesday; Friday has no cut-off.
    ASSERT_EQ(writeBakerySettings({{orders::cutOffSettingName(4), qs("1 18:00")}}), 0);
    struct Case {
        std::int64_t day;
        std::int64_t clock;
        bool closed;
    };
    const QDate wednesday = orderedDate.addDays(-1);
    for (const Case& c : {Case{orderedDay, at(wednesday, QTime(17, 59, 59)), false},
                          Case{orderedDay, at(wednesday, QTime(18, 0)), true},
                          Case{orderedDay, at(orderedDate.addDays(5), QTime(8, 0)), true},
                          Case{orderedDay + 1, at(orderedDate.addDays(1), QTime(23, 0)), false}}) {
        SCOPED_TRACE(QDateTime::fromMSecsSinceEpoch(c.clock).toString().toStdString());
        orders::DayClosure closure;
        ASSERT_EQ(orders::dayClosure(c.day, c.clock, closure), 0);
        EXPECT_EQ(closure.closed(), c.closed);
        EXPECT_EQ(closure.byTime, c.closed);
    }
}

// The late change of a closed day, for each role: refused in the save itself, or saved
// only once confirmed and then marked in the history.
void expectLateChanges(History& test, std::int64_t day, const Parameters& places) {
    Record order = newOrder(qs("Ромашка"), day, {5});
    actAs({}, Role::Unrestricted);
    orders::OrderSave first = orders::saveOrder(order, places);
    ASSERT_EQ(first.outcome, OrderSaved::DayClosed); // asked of anyone, users or not
    ASSERT_TRUE(orders::saveOrder(order, places, true).saved());
    struct Case {
        Role role;
        OrderSaved unconfirmed;
        bool saves;
    };
    std::int64_t quantity = 5;
    for (const Case& c : {Case{Role::Operator, OrderSaved::LateRefused, false},
                          Case{Role::Viewer, OrderSaved::LateRefused, false},
                          Case{Role::SeniorOperator, OrderSaved::DayClosed, true},
                          Case{Role::Administrator, OrderSaved::DayClosed, true}}) {
        SCOPED_TRACE(int(c.role));
        actAs(qs("user"), c.role);
        Record changed = order;
        changed.setDecimal(NEZ::SHTUK, Decimal(quantity + 1), 1);
        const std::int64_t rows = recordCount(store(), Table::Istorija);
        const orders::OrderSave unconfirmed = orders::saveOrder(changed, places);
        EXPECT_EQ(unconfirmed.outcome, c.unconfirmed);
        EXPECT_EQ(recordCount(store(), Table::Istorija), rows);
        const orders::OrderSave confirmed = orders::saveOrder(changed, places, true);
        EXPECT_EQ(confirmed.saved(), c.saves);
        if (!c.saves) {
            EXPECT_EQ(confirmed.outcome, OrderSaved::LateRefused);
            EXPECT_EQ(confirmed.error.code, Err::DayClosed);
            EXPECT_EQ(recordCount(store(), Table::Istorija), rows);
            continue;
        }
        order = changed;
        EXPECT_EQ(toldOfOrder(order.rowId()).back(),
                  QStringLiteral("изменена user@касса-1 Батон %1→%2 поздно")
                      .arg(quantity)
                      .arg(quantity + 1));
        ++quantity;
    }
    // An operator's delete is refused as well; a senior operator's is marked.
    FakePresenter presenter;
    const SaveAlongside keepLines = orders::keepLinesOfTheDay(places);
    actAs(qs("user"), Role::Operator);
    EXPECT_EQ(QCoro::waitFor(deleteRecord(order, keepLines)), Integrity::Failed);
    EXPECT_EQ(recordCount(store(), Table::Nezaj), 1);
    actAs(qs("user"), Role::SeniorOperator);
    EXPECT_EQ(QCoro::waitFor(deleteRecord(order, keepLines)), Integrity::Done);
    EXPECT_TRUE(toldOfOrder(order.rowId()).back().endsWith(qs("Батон 7→0 поздно")));
    std::ignore = test;
}

TEST_F(History, ALateChangeByTheClockIsRefusedToAnOperatorAndMarkedForASeniorOperator) {
    ASSERT_EQ(writeBakerySettings({{orders::cutOffSettingName(4), qs("0 06:00")}}), 0);
    setClock(at(orderedDate, QTime(7, 0)));
    expectLateChanges(*this, orderedDay, m_places);
}

TEST_F(History, PrintingTheRawMaterialRequestClosesTheDay) {
    orders::DayClosure closure;
    ASSERT_EQ(orders::dayClosure(orderedDay, m_now, closure), 0);
    EXPECT_FALSE(closure.closed());
    ASSERT_EQ(orders::closeDay(orderedDay), 0);
    ASSERT_EQ(orders::dayClosure(orderedDay, m_now, closure), 0);
    EXPECT_TRUE(closure.byPrint);
    EXPECT_FALSE(closure.byTime);
    EXPECT_EQ(closure.closedAt, m_now);
    // Closed from the moment of the close on, and only that day.
    ASSERT_EQ(orders::dayClosure(orderedDay, m_now - 1, closure), 0);
    EXPECT_FALSE(closure.closed());
    ASSERT_EQ(orders::dayClosure(orderedDay + 1, m_now, closure), 0);
    EXPECT_FALSE(closure.closed());
    setClock(m_now + 1000);
    expectLateChanges(*this, orderedDay, m_places);
}

TEST_F(History, AnOrderMovedOutOfAClosedDayIsALateChangeToo) {
    Record order = newOrder(qs("Ромашка"), orderedDay, {5});
    ASSERT_TRUE(orders::saveOrder(order, m_places).saved());
    ASSERT_EQ(orders::closeDay(orderedDay), 0);
    actAs(qs("user"), Role::Operator);
    order.setNumber(NEZ::DATA, orderedDay + 1);
    EXPECT_EQ(orders::saveOrder(order, m_places).outcome, OrderSaved::LateRefused);
    Record other = newOrder(qs("Колосок"), orderedDay + 1, {5});
    EXPECT_TRUE(orders::saveOrder(other, m_places).saved());
}

} // namespace

namespace {

// On a server a transaction's clock is its start: a save that waited for a close's lock
// is stamped before the close it then finds, and must still count as after it.
TEST_F(History, ACloseStampedAfterTheSavesClockClosesTheDayForIt) {
    Record order = newOrder(qs("Ромашка"), orderedDay, {5});
    ASSERT_TRUE(orders::saveOrder(order, m_places).saved());
    const std::int64_t saveClock = m_now;
    setClock(saveClock + 10000);
    ASSERT_EQ(orders::closeDay(orderedDay), 0);
    setClock(saveClock);
    actAs(qs("user"), Role::Operator);
    order.setDecimal(NEZ::SHTUK, Decimal(6), 1);
    EXPECT_EQ(orders::saveOrder(order, m_places).outcome, OrderSaved::LateRefused);
}

} // namespace
