// The removal of old data over real table files: what it takes and keeps, all or
// nothing on a failure, and whole after the removing process is killed at any moment.

#include "../data/child_process.h"
#include "../data/fake_presenter.h"
#include "data/open.h"
#include "data/store.h"
#include "failing_store.h"
#include "orders/removal.h"
#include "record_count.h"
#include "work_dir.h"

#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <qcoro/qcorotask.h>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr std::int64_t firstDay = 2461000;

Store& store() {
    return Store::instance();
}

// `shops` shops ordering `perOrder` products on each of `days` days, from firstDay on.
void seedOrders(int shops, int days, int perOrder) {
    TableUse tables({Table::Nezaj, Table::Prais});
    QCoro::waitFor(tables.open());
    ASSERT_EQ(store().begin({Table::Nezaj, Table::Prais}, 10000), 0);
    for (int day = 0; day < days; ++day)
        for (int shop = 0; shop < shops; ++shop) {
            const QString name = QStringLiteral("Магазин %1").arg(shop, 3, 10, QLatin1Char('0'));
            Record order(Table::Nezaj);
            order.setNumber(NEZ::DATA, firstDay + day);
            order.setText(NEZ::MAGAZIN, name);
            ASSERT_EQ(store().add(order), 0);
            for (int p = 0; p < perOrder; ++p) {
                Record line(Table::Prais);
                line.setNumber(PRA::DATA, firstDay + day);
                line.setText(PRA::MAGAZIN, name);
                line.setText(PRA::LURM, QStringLiteral("Изделие %1").arg(p));
                line.setDecimal(PRA::SHTUK, Decimal::fromUnits(p + 1, 0));
                ASSERT_EQ(store().add(line), 0);
            }
        }
    ASSERT_EQ(store().commit(), 0);
}

// Orders and lines by day, and whether every order has exactly its lines and no line is
// without its order.
struct Contents {
    std::map<std::int64_t, int> orders, lines;
    bool whole = true;
};

Contents contents(int perOrder) {
    TableUse tables({Table::Nezaj, Table::Prais});
    QCoro::waitFor(tables.open());
    Contents c;
    std::map<std::pair<QString, std::int64_t>, int> linesOf;
    View lines(Table::Prais, -1);
    EXPECT_EQ(lines.set(), 0);
    Record line(Table::Prais);
    while (lines.next(line) == Err::None) {
        ++c.lines[line.number(PRA::DATA)];
        ++linesOf[{line.text(PRA::MAGAZIN), line.number(PRA::DATA)}];
    }
    View orders(Table::Nezaj, -1);
    EXPECT_EQ(orders.set(), 0);
    Record order(Table::Nezaj);
    int ordersSeen = 0;
    while (orders.next(order) == Err::None) {
        ++ordersSeen;
        ++c.orders[order.number(NEZ::DATA)];
        if (linesOf[{order.text(NEZ::MAGAZIN), order.number(NEZ::DATA)}] != perOrder)
            c.whole = false;
    }
    if (int(linesOf.size()) != ordersSeen)
        c.whole = false; // lines whose order is gone
    return c;
}

// Runs a whole removal up to `lastDay`: 0 or the error code (nothing removed then).
int removeUpTo(std::int64_t lastDay, orders::RemovalCount* removed = nullptr) {
    TableUse tables({Table::Nezaj, Table::Prais, Table::Vozvrat});
    QCoro::waitFor(tables.open());
    orders::Removal removal(lastDay);
    int code = removal.begin();
    while (code == 0 && !removal.done())
        code = removal.step(1000);
    if (code == 0)
        code = removal.commit();
    if (code != 0)
        removal.rollback();
    if (removed)
        *removed = removal.removed();
    return code;
}

} // namespace

TEST(Removal, TakesEverythingUpToTheDayAndKeepsTheDayAfter) {
    WorkDir dir;
    seedOrders(3, 4, 5); // days 0..3
    {
        TableUse tables({Table::Nezaj, Table::Prais, Table::Vozvrat});
        QCoro::waitFor(tables.open());
        orders::Removal removal(firstDay + 1);
        orders::RemovalCount count;
        ASSERT_EQ(removal.count(count), 0);
        EXPECT_EQ(count.orders, 6);
        EXPECT_EQ(count.lines, 30);
    }
    orders::RemovalCount removed;
    ASSERT_EQ(removeUpTo(firstDay + 1, &removed), 0);
    EXPECT_EQ(removed.orders, 6);
    EXPECT_EQ(removed.lines, 30);
    const Contents after = contents(5);
    EXPECT_TRUE(after.whole);
    EXPECT_EQ(after.orders, (std::map<std::int64_t, int>{{firstDay + 2, 3}, {firstDay + 3, 3}}));
    EXPECT_EQ(after.lines.at(firstDay + 2), 15);

    // A day before the oldest order takes nothing.
    ASSERT_EQ(removeUpTo(firstDay - 1, &removed), 0);
    EXPECT_EQ(removed.orders + removed.lines, 0);
    EXPECT_EQ(contents(5).orders.size(), 2u);
}

// The returns of the days removed go with their orders; those of the day after stay.
TEST(Removal, TakesTheReturnsOfTheSameDays) {
    WorkDir dir;
    seedOrders(2, 3, 2); // days 0..2
    {
        TableUse tables({Table::Vozvrat});
        QCoro::waitFor(tables.open());
        for (int d = 0; d < 3; ++d)
            for (int p = 0; p < 2; ++p) {
                Record line(Table::Vozvrat);
                line.setNumber(VOZ::DATA, firstDay + d);
                line.setText(VOZ::MAGAZIN, QStringLiteral("Магазин 000"));
                line.setText(VOZ::LURM, QStringLiteral("Изделие %1").arg(p));
                ASSERT_EQ(store().add(line), 0);
            }
    }
    {
        TableUse tables({Table::Nezaj, Table::Prais, Table::Vozvrat});
        QCoro::waitFor(tables.open());
        orders::Removal removal(firstDay + 1);
        orders::RemovalCount count;
        ASSERT_EQ(removal.count(count), 0);
        EXPECT_EQ(std::vector<std::int64_t>({count.orders, count.lines, count.returnLines}),
                  std::vector<std::int64_t>({4, 8, 4}));
    }
    orders::RemovalCount removed;
    ASSERT_EQ(removeUpTo(firstDay + 1, &removed), 0);
    EXPECT_EQ(removed.returnLines, 4);
    TableUse tables({Table::Vozvrat});
    QCoro::waitFor(tables.open());
    View left(Table::Vozvrat, -1);
    Record r(Table::Vozvrat);
    ASSERT_EQ(left.set(), 0);
    int count = 0;
    while (left.next(r) == Err::None) {
        ++count;
        EXPECT_EQ(r.number(VOZ::DATA), firstDay + 2);
    }
    EXPECT_EQ(count, 2);
}

// A slice that cannot be removed, or a commit that fails, undoes the whole removal: every
// order keeps its lines.
TEST(Removal, AFailureUndoesTheWholeRemoval) {
    WorkDir dir;
    seedOrders(3, 3, 4);
    const Contents before = contents(4);
    // The orders' slice comes after all the lines have gone.
    for (const Fault& f :
         {Fault{StoreCall::RemoveSome, Table::Nezaj}, Fault{StoreCall::Commit, Table::Prais}}) {
        SCOPED_TRACE(testing::Message() << f);
        {
            StoreFault fault(f);
            EXPECT_EQ(removeUpTo(firstDay + 1), f.error.code);
        }
        const Contents after = contents(4);
        EXPECT_TRUE(after.whole);
        EXPECT_EQ(after.orders, before.orders);
        EXPECT_EQ(after.lines, before.lines);
    }
}

// The removing process killed at many moments of a removal of 100,000 lines: after
// every kill the orders and their lines agree, and a removal that ends takes them all.
TEST(Removal, AKilledRemovalLeavesOrdersAndLinesAgreeing) {
    constexpr int shops = 100, days = 34, perOrder = 30;
    constexpr std::int64_t lastDay = firstDay + 19;
    if (childRole() == QLatin1String("remover")) {
        FakePresenter presenter;
        enterChild(presenter);
        say("STARTED");
        ASSERT_EQ(removeUpTo(lastDay), 0);
        say("DONE");
        return;
    }
    WorkDir dir;
    seedOrders(shops, days, perOrder);
    int killedBeforeTheEnd = 0;
    bool done = false;
    for (int delay = 5; delay <= 5000 && !done; delay = delay * 3 / 2 + 5) {
        SCOPED_TRACE(delay);
        ChildProcess remover({QStringLiteral("remover"), dir.path()});
        QThread::msleep(delay);
        remover.kill();
        const ChildResult r = remover.finish();
        done = r.output.contains(QStringLiteral("DONE"));
        killedBeforeTheEnd += done ? 0 : 1;
        const Contents c = contents(perOrder);
        EXPECT_TRUE(c.whole);
        const bool untouched = c.orders.size() == std::size_t(days);
        const bool removed = c.orders.size() == std::size_t(days - 20);
        EXPECT_TRUE(untouched || removed) << c.orders.size() << " days of orders left";
        if (removed)
            done = true;
    }
    EXPECT_GT(killedBeforeTheEnd, 3);
    if (!done) {
        ASSERT_EQ(removeUpTo(lastDay), 0);
    }
    const Contents c = contents(perOrder);
    EXPECT_TRUE(c.whole);
    EXPECT_EQ(c.orders.size(), std::size_t(days - 20));
    EXPECT_EQ(c.orders.begin()->first, lastDay + 1);
}

// While a removal runs, the rest of the process goes on as beside another station: it
// opens further tables, reads what is committed and writes other tables; what it would
// write to the orders or their lines is refused at once, naming the removal. A rollback
// undoes the removal alone, and nothing the other windows wrote meanwhile.
TEST(Removal, OtherWorkGoesOnBesideARunningRemovalWhoseRollbackUndoesItAlone) {
    WorkDir dir;
    seedOrders(3, 4, 5);
    const Contents before = contents(5);
    TableUse tables({Table::Nezaj, Table::Prais, Table::Vozvrat});
    QCoro::waitFor(tables.open());
    orders::Removal removal(firstDay + 2);
    ASSERT_EQ(removal.begin(), 0);
    ASSERT_EQ(removal.step(10), 0);
    ASSERT_EQ(removal.removed().lines, 10);

    FakePresenter presenter; // a failed open would end the application through it
    TableUse shops({Table::Magazin});
    QCoro::waitFor(shops.open());
    EXPECT_TRUE(presenter.halts.isEmpty());
    ASSERT_TRUE(shops.isOpen());
    Record shop(Table::Magazin);
    shop.setText(MAG::MAGAZIN, QStringLiteral("Ромашка"));
    EXPECT_EQ(store().add(shop), 0);
    std::int64_t lines = 0;
    ASSERT_EQ(store().count(Table::Prais, {}, lines), 0);
    EXPECT_EQ(lines, 60); // what is committed

    Record order(Table::Nezaj);
    order.setText(NEZ::MAGAZIN, QStringLiteral("Ромашка"));
    order.setNumber(NEZ::DATA, firstDay + 5);
    for (const StoreError& refused :
         {store().begin({Table::Nezaj, Table::Prais}, 2000), store().add(order)}) {
        EXPECT_EQ(refused.code, Err::Locked);
        EXPECT_TRUE(refused.text.contains(QLatin1String("Removal Of Old Data")))
            << qPrintable(refused.text);
    }

    removal.rollback();
    EXPECT_EQ(recordCount(store(), Table::Magazin), 1);
    const Contents after = contents(5);
    EXPECT_TRUE(after.whole);
    EXPECT_EQ(after.orders, before.orders);
    EXPECT_EQ(after.lines, before.lines);
    EXPECT_EQ(store().add(order), 0); // the tables are free again
}
