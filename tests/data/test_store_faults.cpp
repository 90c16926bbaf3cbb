// Every write of the store, and every save of an order, against a file system that
// fails at one operation: the n-th write, truncate or sync of any file, or the n-th lock.
// Whatever fails, the operation either reports an error and changes nothing, or reports
// success and has changed everything; a failure is never reported as success.

#include "child_process.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/store.h"
#include "fake_presenter.h"
#include "fault_vfs.h"
#include "orders/orders.h"
#include "work_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr std::int64_t day = 2461393;

QString qs(const char* s) {
    return QString::fromUtf8(s);
}

Parameters places() {
    Parameters p;
    p.data = day;
    p.izd[1] = QStringLiteral("Батон");
    p.izd[2] = QStringLiteral("Бублик");
    p.izd[3] = QStringLiteral("Сушки");
    return p;
}

Record order(const QString& shop, std::initializer_list<int> quantities) {
    Record r(Table::Nezaj);
    r.setNumber(NEZ::DATA, day);
    r.setText(NEZ::MAGAZIN, shop);
    int place = 1;
    for (int q : quantities)
        r.setDecimal(NEZ::SHTUK, Decimal::fromUnits(q, 0), place++);
    return r;
}

// The order of Весна with its three lines.
void seedTables() {
    TableUse tables({Table::Nezaj, Table::Prais});
    QCoro::waitFor(tables.open());
    Record vesna = order(QStringLiteral("Весна"), {1, 2, 3});
    const Parameters p = places();
    ASSERT_TRUE(orders::saveOrder(vesna, p).saved());
}

Record stored(const QString& shop) {
    Record r(Table::Nezaj);
    bool found = false;
    EXPECT_EQ(orders::findOrder(shop, day, r, found), 0);
    return r;
}

// What the tables hold: each order with its first quantity, then each line.
QStringList contents() {
    TableUse tables({Table::Nezaj, Table::Prais});
    QCoro::waitFor(tables.open());
    QStringList out;
    for (Table t : {Table::Nezaj, Table::Prais}) {
        View view(t, 0);
        EXPECT_EQ(view.set(), 0);
        Record r(t);
        while (view.next(r) == Err::None)
            out << (t == Table::Nezaj ? QStringLiteral("order %1 %2")
                                            .arg(r.text(NEZ::MAGAZIN))
                                            .arg(r.decimal(NEZ::SHTUK, 1).toString())
                                      : QStringLiteral("line %1 %2 %3")
                                            .arg(r.text(PRA::MAGAZIN), r.text(PRA::LURM))
                                            .arg(r.decimal(PRA::SHTUK).toString()));
    }
    out.sort();
    return out;
}

// 0 for an order saved, else the store's error code (1 when there is none).
int savedCode(const orders::OrderSave& s) {
    return s.saved() ? 0 : s.error.code ? s.error.code : 1;
}

// The operations, as the child runs them: the store's own writes, and the order saves and
// deletes of the order form (order and lines in one transaction).
int runOperation(const QString& name) {
    Store& store = Store::instance();
    const Parameters p = places();
    if (name == QLatin1String("add")) {
        Record r = order(QStringLiteral("Заря"), {5});
        return store.add(r);
    }
    if (name == QLatin1String("put")) {
        Record r = stored(QStringLiteral("Весна"));
        r.setDecimal(NEZ::SHTUK, Decimal::fromUnits(9, 0), 1);
        return store.put(r);
    }
    if (name == QLatin1String("remove")) {
        Record r = stored(QStringLiteral("Весна"));
        return store.remove(r);
    }
    if (name == QLatin1String("save order")) {
        Record r = order(QStringLiteral("Заря"), {5, 0, 7});
        return savedCode(orders::saveOrder(r, p));
    }
    if (name == QLatin1String("change order")) {
        Record r = stored(QStringLiteral("Весна"));
        EXPECT_EQ(store.watch(r), 0);
        r.setDecimal(NEZ::SHTUK, Decimal::fromUnits(9, 0), 1);
        r.setDecimal(NEZ::SHTUK, Decimal(), 2);
        return savedCode(orders::saveOrder(r, p));
    }
    if (name == QLatin1String("delete order"))
        return QCoro::waitFor(deleteRecord(stored(QStringLiteral("Весна")))) == Integrity::Done ? 0
                                                                                                : 1;
    return -1;
}

void copyTables(const QString& from, const QString& to) {
    // The table files and any journal a killed child left; the parent's own main
    // database stays, as its connection holds it open.
    for (const QString& name : QDir(to).entryList(
             {QStringLiteral("*.db"), QStringLiteral("*-journal"), QStringLiteral("*-mj*")},
             QDir::Files))
        QFile::remove(QDir(to).filePath(name));
    for (const QString& name : QDir(from).entryList({QStringLiteral("*.db")}, QDir::Files))
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
}

} // namespace

TEST(StoreFaults, AFailedOperationChangesNothingAndIsReported) {
    if (childRole().startsWith(QLatin1String("op:"))) {
        const QStringList how = qEnvironmentVariable("LURM_TEST_ANSWERS").split(QLatin1Char(','));
        fault::install(how[0] == QLatin1String("lock") ? fault::Kind::Lock : fault::Kind::Write);
        FakePresenter presenter;
        enterChild(presenter);
        TableUse tables({Table::Nezaj, Table::Prais});
        fault::remaining = how[1].toInt(); // armed once the tables are open
        QCoro::waitFor(tables.open());
        const int rc = runOperation(childRole().mid(3));
        std::printf("RC %d FAILURES %d\n", rc, fault::failures);
        std::fflush(stdout);
        return;
    }
    QTemporaryDir original;
    {
        WorkDir seeding;
        seedTables();
        copyTables(seeding.path(), original.path());
    }
    WorkDir dir;
    copyTables(original.path(), dir.path());
    const QStringList before = contents();
    ASSERT_EQ(before.size(), 4);
    for (const char* op : {"add", "put", "remove", "save order", "change order", "delete order"}) {
        for (const char* kind : {"write", "lock"}) {
            bool completed = false;
            int failed = 0;
            QStringList after;
            for (int n = 1; n <= 120 && !completed; ++n) {
                SCOPED_TRACE(
                    QStringLiteral("%1, %2 %3").arg(qs(op), qs(kind)).arg(n).toStdString());
                copyTables(original.path(), dir.path());
                const ChildResult r =
                    runChild({QStringLiteral("op:") + QString::fromUtf8(op), dir.path(),
                              QStringLiteral("%1,%2").arg(qs(kind)).arg(n)});
                const QStringList words = r.output.section(QStringLiteral("RC "), 1)
                                              .section(QLatin1Char('\n'), 0, 0)
                                              .split(QLatin1Char(' '), Qt::SkipEmptyParts);
                ASSERT_GE(words.size(), 3) << qPrintable(r.output);

                const int rc = words[0].toInt();
                completed = words[2].trimmed().toInt() == 0; // ran to its end unharmed
                const QStringList now = contents();
                if (completed) {
                    EXPECT_EQ(rc, 0);
                    EXPECT_NE(now, before) << "the operation changed nothing";
                    after = now;
                } else if (rc == 0) {
                    // The failure was mended on the way (a retried lock): the change is whole.
                    EXPECT_NE(now, before);
                } else {
                    ++failed;
                    EXPECT_EQ(now, before) << "a failed " << op << " left a change behind";
                }
            }
            EXPECT_TRUE(completed) << op << " never ran to its end";
            if (qstrcmp(kind, "write") == 0) {
                EXPECT_GT(failed, 0) << op << ": no write of it could fail";
            }
        }
    }
}
