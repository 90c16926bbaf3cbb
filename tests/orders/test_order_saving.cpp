// Saving an order with its lines, as every writer of orders does: one order per shop and
// day, held inside the save's transaction and by the database itself, also when three
// stations save the same shop's day at the same moment; quantities kept to 0..9999; and
// tables from before the rule whose records break it reported, never changed.
//
// The stations are this program run again in child processes (child_process.h), on the
// same SQLite files or, in the run on the server, the same database.

#include "../data/child_process.h"
#include "../data/fake_presenter.h"
#include "../data/table_sql.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/store.h"
#include "orders/orders.h"
#include "postgres_server.h"
#include "record_count.h"
#include "work_dir.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace lurm;
using namespace lurm::test;

namespace {

QString qs(const char* s) {
    return QString::fromUtf8(s);
}

Store& store() {
    return Store::instance();
}

const std::int64_t firstDay = QDate(2026, 12, 1).toJulianDay();
const QString shop = qs("Ромашка");

Parameters places() {
    Parameters p;
    p.izd[1] = qs("Батон");
    p.izd[2] = qs("Бублик");
    p.izd[3] = qs("Сушки");
    return p;
}

Record newOrder(const QString& name, std::int64_t day, std::vector<std::int64_t> quantities) {
    Record r(Table::Nezaj);
    r.setText(NEZ::MAGAZIN, name);
    r.setNumber(NEZ::DATA, day);
    int place = 1;
    for (std::int64_t q : quantities)
        r.setDecimal(NEZ::SHTUK, Decimal(q), place++);
    return r;
}

void openOrderTables() {
    for (Table t : {Table::Nezaj, Table::Prais}) {
        if (store().open(t).code == Err::FileNotFound) {
            ASSERT_EQ(store().create(t), 0);
        }
        if (!store().isOpen(t)) {
            ASSERT_EQ(store().open(t), 0);
        }
    }
}

// Every record of a table, in stored order.
std::vector<Record> all(Table t) {
    std::vector<Record> out;
    View view(t, -1);
    Record r(t);
    EXPECT_EQ(view.set(), 0);
    while (view.next(r) == Err::None)
        out.push_back(r);
    return out;
}

// What the tables hold: each order (shop, day, quantities) and each line.
QStringList contents() {
    QStringList out;
    for (const Record& o : all(Table::Nezaj))
        out << QStringLiteral("order %1 %2 %3 %4 %5")
                   .arg(o.text(NEZ::MAGAZIN))
                   .arg(o.number(NEZ::DATA) - firstDay)
                   .arg(o.decimal(NEZ::SHTUK, 1).toString(), o.decimal(NEZ::SHTUK, 2).toString(),
                        o.decimal(NEZ::SHTUK, 3).toString());
    for (const Record& l : all(Table::Prais))
        out << QStringLiteral("line %1 %2 %3 %4")
                   .arg(l.text(PRA::MAGAZIN))
                   .arg(l.number(PRA::DATA) - firstDay)
                   .arg(l.text(PRA::LURM), l.decimal(PRA::SHTUK).toString());
    out.sort();
    return out;
}

// ---- three stations -----------------------------------------------------------------

constexpr int stations = 3;
constexpr int rounds = 80;

// Child: station `k` enters the shop's order for each day in turn. Stations 1 and 2 look
// for the day's order first, as the order form and the day sheet do, and change it when
// it is there; station 3 saves without looking, as a writer that does not ask would.
void playStation(int k) {
    FakePresenter presenter;
    enterChild(presenter);
    openOrderTables();
    const Parameters p = places();
    std::map<orders::OrderSaved, int> outcomes;
    say("ready");
    waitForParent();
    for (int d = 0; d < rounds; ++d) {
        const std::int64_t day = firstDay + d;
        Record order = newOrder(shop, day, {100 * k + d, 10 * k, k});
        Record found(Table::Nezaj);
        bool there = false;
        if (k != 3) {
            ASSERT_EQ(orders::findOrder(shop, day, found, there), 0);
        }
        if (there) {
            for (int i = 1; i <= 3; ++i)
                found.setDecimal(NEZ::SHTUK, order.decimal(NEZ::SHTUK, i), i);
            order = found;
        }
        const orders::OrderSave saved = orders::saveOrder(order, p);
        ASSERT_TRUE(saved.saved() || saved.outcome == orders::OrderSaved::AlreadyOrdered ||
                    saved.outcome == orders::OrderSaved::CouldNotBegin)
            << int(saved.outcome) << " " << describe(saved.error).toStdString();
        ++outcomes[saved.outcome];
        if (there && saved.saved())
            ++outcomes[orders::OrderSaved::Changed]; // counted here: changes that went through
    }
    std::printf("station %d: saved %d (changes %d), already ordered %d, could not begin %d\n", k,
                outcomes[orders::OrderSaved::Saved], outcomes[orders::OrderSaved::Changed],
                outcomes[orders::OrderSaved::AlreadyOrdered],
                outcomes[orders::OrderSaved::CouldNotBegin]);
    std::fflush(stdout);
}

// The three stations race on the shop's days; `keyMissing`: on a table from before the
// rule, which opens without its unique key (another shop's day is ordered twice), so
// that only the check inside the save's transaction holds the rule.
void raceThreeStations(bool keyMissing) {
    WorkDir dir;
    openOrderTables();
    if (keyMissing) {
        ASSERT_EQ(store().close(Table::Nezaj), 0);
        const QString insert = QStringLiteral(
            "INSERT INTO nezaj (magazin, magazin_fold, data) VALUES ('Колосок', '%1', %2)");
        runOnTable(dir, Table::Nezaj,
                   QStringLiteral("DROP INDEX nez_one_per_shop_day; ") +
                       insert.arg(foldKey(qs("Колосок"))).arg(firstDay - 10) +
                       QStringLiteral("; ") +
                       insert.arg(foldKey(qs("Колосок"))).arg(firstDay - 10));
        ASSERT_EQ(store().open(Table::Nezaj), 0);
        ASSERT_EQ(store().brokenRules(Table::Nezaj).size(), 1u);
    }
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int k = 1; k <= stations; ++k) {
        children.push_back(std::make_unique<ChildProcess>(
            ChildOptions(QStringLiteral("station %1").arg(k), dir.path())));
        ASSERT_TRUE(children.back()->waitForLine(QStringLiteral("ready")));
    }
    for (auto& child : children)
        child->closeInput(); // all at once: they go through the days side by side
    QStringList said;
    for (auto& child : children) {
        const ChildResult r = child->finish(600000);
        ASSERT_TRUE(r.exitedNormally && r.exitCode == 0) << r.output.toStdString();
        for (const QString& line : r.output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("station ")))
                said << line;
    }

    // Exactly one order per day, and its lines are its quantities.
    std::map<std::int64_t, int> ordersOfDay;
    std::map<std::int64_t, Record> orderOfDay;
    for (const Record& o : all(Table::Nezaj)) {
        if (o.text(NEZ::MAGAZIN) != shop)
            continue;
        ++ordersOfDay[o.number(NEZ::DATA)];
        orderOfDay.emplace(o.number(NEZ::DATA), o);
    }
    std::map<std::int64_t, std::map<QString, Decimal>> linesOfDay;
    std::map<std::int64_t, int> lineCount;
    for (const Record& l : all(Table::Prais)) {
        linesOfDay[l.number(PRA::DATA)][l.text(PRA::LURM)] += l.decimal(PRA::SHTUK);
        ++lineCount[l.number(PRA::DATA)];
    }
    const Parameters p = places();
    int wrong = 0;
    for (int d = 0; d < rounds; ++d) {
        const std::int64_t day = firstDay + d;
        EXPECT_EQ(ordersOfDay[day], 1) << "day " << d;
        if (ordersOfDay[day] != 1) {
            ++wrong;
            continue;
        }
        EXPECT_EQ(lineCount[day], 3) << "day " << d;
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(linesOfDay[day][p.izd[i]], orderOfDay.at(day).decimal(NEZ::SHTUK, i))
                << "day " << d << ", place " << i;
    }
    EXPECT_EQ(int(ordersOfDay.size()), rounds);
    std::printf("%s, %d rounds of %d stations: %d orders, %zu lines, %d days wrong\n%s\n",
                onServer() ? "server" : "SQLite files", rounds, stations,
                int(all(Table::Nezaj).size()), all(Table::Prais).size(), wrong,
                qPrintable(said.join(QLatin1Char('\n'))));
    if (keyMissing) {
        EXPECT_EQ(store().brokenRules(Table::Nezaj).size(), 1u) << "the key stayed out";
    }
}

} // namespace

TEST(OrderStations, ThreeStationsOnOneShopsDayLeaveOneOrderWithItsLines) {
    if (const QStringList role = childRole().split(QLatin1Char(' '));
        role.first() == QLatin1String("station"))
        return playStation(role[1].toInt());
    raceThreeStations(false);
}

TEST(OrderStations, WithoutTheUniqueKeyTheSavesCheckAloneLeavesOneOrder) {
    if (const QStringList role = childRole().split(QLatin1Char(' '));
        role.first() == QLatin1String("station"))
        return playStation(role[1].toInt());
    raceThreeStations(true);
}

// ---- one station --------------------------------------------------------------------

struct OrderSaving : ::testing::Test {
    WorkDir dir;
    const Parameters p = places();
    OrderSaving() { openOrderTables(); }

    Record saved(Record r) {
        EXPECT_TRUE(orders::saveOrder(r, p).saved());
        return r;
    }
};

TEST_F(OrderSaving, ASecondOrderOfAShopsDayIsRefusedAndWritesNothing) {
    saved(newOrder(shop, firstDay, {5, 0, 7}));
    Record tomorrow = saved(newOrder(shop, firstDay + 1, {1, 2, 3}));
    saved(newOrder(qs("РОМАШКА"), firstDay, {4})); // differs in letter case: another shop
    const QStringList before = contents();

    Record second = newOrder(shop, firstDay, {9, 9, 9});
    EXPECT_EQ(orders::saveOrder(second, p).outcome, orders::OrderSaved::AlreadyOrdered);
    EXPECT_EQ(second.rowId(), 0);
    // Moving an order onto a day the shop has ordered for is the same.
    tomorrow.setNumber(NEZ::DATA, firstDay);
    EXPECT_EQ(orders::saveOrder(tomorrow, p).outcome, orders::OrderSaved::AlreadyOrdered);
    EXPECT_EQ(tomorrow.number(NEZ::DATA), firstDay) << "the order is as given, to save again";
    EXPECT_EQ(contents(), before);

    // The database refuses it too, for a writer that does not ask.
    Record blind = newOrder(shop, firstDay, {1});
    EXPECT_EQ(store().add(blind).code, Err::DuplicateKey);
    EXPECT_EQ(contents(), before);
}

TEST_F(OrderSaving, AChangeReplacesOnlyTheLinesOfItsOwnOrder) {
    Record order = saved(newOrder(shop, firstDay, {5, 0, 7}));
    saved(newOrder(qs("Колосок"), firstDay, {1}));
    saved(newOrder(shop, firstDay + 1, {2}));
    order.setDecimal(NEZ::SHTUK, Decimal(0), 1);
    order.setDecimal(NEZ::SHTUK, Decimal(6), 2);
    ASSERT_TRUE(orders::saveOrder(order, p).saved());
    // Moved to a free day, it takes its lines along.
    order.setNumber(NEZ::DATA, firstDay + 2);
    ASSERT_TRUE(orders::saveOrder(order, p).saved());
    EXPECT_EQ(contents(), QStringList({
                              qs("line Колосок 0 Батон 1"),
                              qs("line Ромашка 1 Батон 2"),
                              qs("line Ромашка 2 Бублик 6"),
                              qs("line Ромашка 2 Сушки 7"),
                              qs("order Колосок 0 1 0 0"),
                              qs("order Ромашка 1 2 0 0"),
                              qs("order Ромашка 2 0 6 7"),
                          }));
}

TEST_F(OrderSaving, QuantitiesAreWholeNumbersFrom0To9999) {
    struct Case {
        std::int64_t quantity;
        bool allowed;
    };
    for (const Case& c :
         {Case{0, true}, Case{9999, true}, Case{-5, false}, Case{-1, false}, Case{10000, false}}) {
        EXPECT_EQ(orders::quantityAllowed(c.quantity), c.allowed) << c.quantity;
        Record order = newOrder(shop, firstDay + 10 + c.quantity, {3, c.quantity});
        EXPECT_EQ(orders::saveOrder(order, p).saved(), c.allowed) << c.quantity;
    }
    EXPECT_FALSE(orders::quantityAllowed(Decimal::fromUnits(15, 1))) << "1.5";
    EXPECT_EQ(all(Table::Nezaj).size(), 2u);
    for (const Record& line : all(Table::Prais))
        EXPECT_FALSE(line.decimal(PRA::SHTUK).isNegative());
}

TEST(OneRecipePerProduct, IsHeldByTheDatabase) {
    WorkDir dir;
    ASSERT_EQ(store().create(Table::Recept), 0);
    ASSERT_EQ(store().open(Table::Recept), 0);
    Record recipe(Table::Recept);
    recipe.setText(REC::LURM, qs("Батон"));
    ASSERT_EQ(store().add(recipe), 0);
    Record twin(Table::Recept);
    twin.setText(REC::LURM, qs("Батон"));
    EXPECT_EQ(store().add(twin).code, Err::DuplicateKey);
    twin.setText(REC::LURM, qs("БАТОН")); // another product's name
    EXPECT_EQ(store().add(twin), 0);
}

// ---- tables from before the rule ----------------------------------------------------

namespace {

// A table as it was before the rule: no unique key, the shop's first day ordered twice
// (5 and 7 of place 1), and Колосок's order of that day; each order with the line the
// saving of those days wrote for it. `alsoDropped`: another key lost besides.
void writeTwoOrdersOfADay(const WorkDir& dir, const QString& alsoDropped = {}) {
    for (Table t : {Table::Nezaj, Table::Prais})
        ASSERT_EQ(store().create(t), 0);
    const QString insert = QStringLiteral("INSERT INTO nezaj (magazin, magazin_fold, data, "
                                          "shtuk_1) VALUES ('%1', '%2', %3, %4)");
    QString sql = QStringLiteral("DROP INDEX nez_one_per_shop_day; ") +
                  insert.arg(shop, foldKey(shop)).arg(firstDay).arg(5) + QStringLiteral("; ") +
                  insert.arg(shop, foldKey(shop)).arg(firstDay).arg(7) + QStringLiteral("; ") +
                  insert.arg(qs("Колосок"), foldKey(qs("Колосок"))).arg(firstDay).arg(1);
    if (!alsoDropped.isEmpty())
        sql += QStringLiteral("; DROP INDEX ") + alsoDropped;
    runOnTable(dir, Table::Nezaj, sql);
    ASSERT_EQ(store().open(Table::Prais), 0);
    for (const auto& [name, quantity] :
         {std::pair{shop, 5}, std::pair{shop, 7}, std::pair{qs("Колосок"), 1}})
        for (Record& line : orders::linesOf(newOrder(name, firstDay, {quantity}), places()))
            ASSERT_EQ(store().add(line), 0);
    ASSERT_EQ(store().close(Table::Prais), 0);
}

// The order tables by the counted open, as the screens open them.
// The tables a window that deletes orders holds: the orders, their lines, their history
// and the settings that say when a day closes.
void openCountedOrders() {
    QCoro::waitFor(openCounted(Table::Nezaj));
    QCoro::waitFor(openCounted(Table::Prais));
    QCoro::waitFor(openCounted(Table::Istorija));
    QCoro::waitFor(openCounted(Table::Nastroj));
}

void releaseCountedOrders() {
    releaseCounted(Table::Nastroj);
    releaseCounted(Table::Istorija);
    releaseCounted(Table::Prais);
    releaseCounted(Table::Nezaj);
}

Record orderWith(std::int64_t quantity) {
    for (const Record& o : all(Table::Nezaj))
        if (o.decimal(NEZ::SHTUK, 1) == Decimal(quantity))
            return o;
    ADD_FAILURE() << "no order of " << quantity;
    return Record(Table::Nezaj);
}

} // namespace

TEST(OrdersFromBeforeTheRule, OpenWithoutTheKeyWorkAndNameTheDuplicates) {
    WorkDir dir;
    writeTwoOrdersOfADay(dir);
    FakePresenter presenter;
    openCountedOrders();

    // Open, told once, and not ended.
    ASSERT_TRUE(store().isOpen(Table::Nezaj));
    EXPECT_TRUE(presenter.halts.isEmpty());
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].caption, qs("Повторные заявки"));
    EXPECT_TRUE(presenter.boxes[0].text.contains(qs("Ромашка, 01.12.26 (заявок: 2).")))
        << presenter.boxes[0].text.toStdString();
    const std::vector<BrokenRule> broken = store().brokenRules(Table::Nezaj);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].key, QStringLiteral("nez_one_per_shop_day"));
    EXPECT_EQ(broken[0].valueCount, 1);

    // Nothing was merged or dropped; other orders save, a third of the day does not.
    EXPECT_EQ(all(Table::Nezaj).size(), 3u);
    const Parameters p = places();
    Record third = newOrder(shop, firstDay, {9});
    EXPECT_EQ(orders::saveOrder(third, p).outcome, orders::OrderSaved::AlreadyOrdered);
    Record tomorrow = newOrder(shop, firstDay + 1, {2});
    EXPECT_TRUE(orders::saveOrder(tomorrow, p).saved());
    Record other = newOrder(qs("Колосок"), firstDay + 1, {3});
    EXPECT_TRUE(orders::saveOrder(other, p).saved());
    EXPECT_EQ(all(Table::Nezaj).size(), 5u);

    // Told again at the next opening of the table, not at a second counted open.
    QCoro::waitFor(openCounted(Table::Nezaj));
    releaseCounted(Table::Nezaj);
    EXPECT_EQ(presenter.boxes.size(), 1u);
    releaseCountedOrders();
    openCountedOrders();
    EXPECT_EQ(presenter.boxes.size(), 2u);
    releaseCountedOrders();
}

TEST(OrdersFromBeforeTheRule, DeletingTheSurplusKeepsTheOtherOrdersLinesAndTheKeyFollows) {
    WorkDir dir;
    writeTwoOrdersOfADay(dir);
    FakePresenter presenter;
    openCountedOrders();
    const Parameters p = places();
    const SaveAlongside keepLines = orders::keepLinesOfTheDay(p);
    EXPECT_EQ(QCoro::waitFor(deleteRecord(orderWith(7), keepLines)), Integrity::Done);
    EXPECT_EQ(contents(), QStringList({
                              qs("line Колосок 0 Батон 1"),
                              qs("line Ромашка 0 Батон 5"),
                              qs("order Колосок 0 1 0 0"),
                              qs("order Ромашка 0 5 0 0"),
                          }));
    releaseCountedOrders();

    // The next opening builds the key without a word.
    openCountedOrders();
    EXPECT_EQ(presenter.boxes.size(), 1u);
    EXPECT_TRUE(store().brokenRules(Table::Nezaj).empty());
    Record blind = newOrder(shop, firstDay, {1});
    EXPECT_EQ(store().add(blind).code, Err::DuplicateKey);
    releaseCountedOrders();
}

TEST(OrdersFromBeforeTheRule, TheOfferedRebuildBuildsEveryOtherKeyAndTheApplicationGoesOn) {
    WorkDir dir;
    writeTwoOrdersOfADay(dir, QStringLiteral("nez_mag_key"));
    FakePresenter presenter;
    presenter.script({Button::Yes});
    openCountedOrders();
    EXPECT_TRUE(presenter.halts.isEmpty());
    ASSERT_EQ(presenter.boxes.size(), 2u);
    EXPECT_EQ(presenter.boxes[0].number, int(Warning::InvalidKey));
    EXPECT_EQ(presenter.boxes[1].caption, qs("Повторные заявки"));
    // The rebuilt key orders the orders of the day.
    Record found(Table::Nezaj);
    bool there = false;
    EXPECT_EQ(orders::findOrder(qs("Колосок"), firstDay, found, there), 0);
    EXPECT_TRUE(there);
    releaseCountedOrders();
    EXPECT_EQ(store().open(Table::Nezaj), 0) << "no key left to rebuild";
    EXPECT_EQ(store().close(Table::Nezaj), 0);
}

TEST(OrdersFromBeforeTheRule, ManyDuplicatesAreNamedAFewThenCounted) {
    WorkDir dir;
    ASSERT_EQ(store().create(Table::Nezaj), 0);
    const QString insert = QStringLiteral("INSERT INTO nezaj (magazin, magazin_fold, data) "
                                          "VALUES ('%1', '%2', %3)");
    QStringList sql{QStringLiteral("DROP INDEX nez_one_per_shop_day")};
    for (int d = 0; d < 5; ++d)
        sql << insert.arg(shop, foldKey(shop)).arg(firstDay + d)
            << insert.arg(shop, foldKey(shop)).arg(firstDay + d);
    runOnTable(dir, Table::Nezaj, sql.join(QStringLiteral("; ")));
    FakePresenter presenter;
    QCoro::waitFor(openCounted(Table::Nezaj));
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_TRUE(presenter.boxes[0].text.contains(
        qs("Ромашка, 01.12.26 (заявок: 2); Ромашка, 02.12.26 (заявок: 2); Ромашка, 03.12.26 "
           "(заявок: 2) и ещё 2.")))
        << presenter.boxes[0].text.toStdString();
    releaseCounted(Table::Nezaj);
}

TEST(OneRecipePerProduct, TwoRecipesFromBeforeTheRuleOpenAndAreNamed) {
    WorkDir dir;
    ASSERT_EQ(store().create(Table::Recept), 0);
    const QString insert =
        QStringLiteral("INSERT INTO recept (lurm, lurm_fold) VALUES ('%1', '%2')");
    runOnTable(dir, Table::Recept,
               QStringLiteral("DROP INDEX rec_one_per_product; ") +
                   insert.arg(qs("Батон"), foldKey(qs("Батон"))) + QStringLiteral("; ") +
                   insert.arg(qs("Батон"), foldKey(qs("Батон"))));
    EXPECT_EQ(store().rebuildKeys(Table::Recept).code, Err::DuplicateKey);
    FakePresenter presenter;
    QCoro::waitFor(openCounted(Table::Recept));
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].caption, qs("Повторные рецепты"));
    EXPECT_TRUE(presenter.boxes[0].text.contains(qs("Батон (рецептов: 2).")))
        << presenter.boxes[0].text.toStdString();
    EXPECT_EQ(recordCount(store(), Table::Recept), 2);
    releaseCounted(Table::Recept);
}

TEST(OrdersFromBeforeTheRule, RebuildReportsDuplicatesToo) {
    WorkDir dir;
    ASSERT_EQ(store().create(Table::Nezaj), 0);
    ASSERT_EQ(store().open(Table::Nezaj), 0);
    ASSERT_EQ(store().close(Table::Nezaj), 0);
    const QString insert = QStringLiteral("INSERT INTO nezaj (magazin, magazin_fold, data) "
                                          "VALUES ('%1', '%2', %3)");
    QStringList sql{QStringLiteral("DROP INDEX nez_one_per_shop_day")};
    for (int d = 0; d < 5; ++d)
        sql << insert.arg(shop, foldKey(shop)).arg(firstDay + d)
            << insert.arg(shop, foldKey(shop)).arg(firstDay + d);
    runOnTable(dir, Table::Nezaj, sql.join(QStringLiteral("; ")));
    const StoreError rebuilt = store().rebuildKeys(Table::Nezaj);
    EXPECT_EQ(rebuilt.code, Err::DuplicateKey);
    EXPECT_EQ(rebuilt.text, qs("Duplicate Key nez_one_per_shop_day: 2 records with Ромашка, "
                               "01.12.2026; 2 records with Ромашка, 02.12.2026; 2 records with "
                               "Ромашка, 03.12.2026; more"));
}
