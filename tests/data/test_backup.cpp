// Backups of the tables: the SQLite files copied at one moment while another process
// saves orders, the copy opened as a data directory and restored by copying it back, the
// command lurm-backup, and pg_dump / pg_restore of the tables on a server.

#include "child_process.h"
#include "data/backup.h"
#include "data/migration.h"
#include "data/open.h"
#include "data/postgres/postgres_store.h"
#include "data/sqlite/sqlite_store.h"
#include "demo_bakery.h"
#include "orders/orders.h"
#include "postgres_server.h"
#include "record_count.h"
#include "table_contents.h"
#include "work_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <qcoro/qcorotask.h>
#include <set>
#include <tuple>

using namespace lurm;
using namespace lurm::test;

namespace {

constexpr std::int64_t firstDay = 2461393;
constexpr int shops = 12;
constexpr int days = 3;
constexpr int products = 6;

Parameters places(std::int64_t day) {
    Parameters p;
    p.data = day;
    for (int place = 1; place <= products; ++place)
        p.izd[std::size_t(place)] = QStringLiteral("Изделие %1").arg(place);
    return p;
}

QString shopName(int shop) {
    return QStringLiteral("Магазин %1").arg(shop);
}

// Creates every table the directory lacks, and keeps the orders and their lines open
// (the bakery has more tables than SQLite attaches at once).
void openEveryTable() {
    for (Table t : allTables) {
        TableUse table({t});
        QCoro::waitFor(table.open());
        ASSERT_TRUE(table.isOpen());
    }
    for (Table t : {Table::Nezaj, Table::Prais})
        QCoro::waitFor(openCounted(t)); // released by the next case's clean store
}

using Tables = std::map<Table, QStringList>;

Tables everyTable(Store& store) {
    Tables all;
    for (Table t : allTables)
        all[t] = tableContents(store, t);
    return all;
}

// Compares two sets of tables, telling a difference by the table and its first differing
// record rather than by every record.
void expectSameRecords(const Tables& got, const Tables& expected) {
    for (const auto& [t, records] : expected) {
        SCOPED_TRACE(tableDef(t).label);
        const QStringList& other = got.at(t);
        ASSERT_EQ(other.size(), records.size()) << other.value(0).toStdString();
        for (qsizetype i = 0; i < records.size(); ++i)
            ASSERT_EQ(other[i], records[i]) << "record " << i;
    }
}

// The child: saves orders through the one function every writer uses, over and over
// (new orders, then each changed again with other quantities), until the file `stop`
// appears in its directory. A save the backup's locks hold up for too long fails and is
// tried again with the next one, as a clerk would.
void writeOrders() {
    const QString dir = qEnvironmentVariable("LURM_TEST_DIR");
    useTablesIn(dir);
    Store& store = Store::instance();
    ASSERT_EQ(store.open(Table::Nezaj), 0);
    ASSERT_EQ(store.open(Table::Prais), 0);
    int saved = 0;
    for (int n = 0; !QFile::exists(QDir(dir).filePath(QStringLiteral("stop"))); ++n) {
        const std::int64_t day = firstDay + (n / shops) % days;
        const QString shop = shopName(n % shops);
        Record order(Table::Nezaj);
        bool found = false;
        if (orders::findOrder(shop, day, order, found) != 0)
            continue;
        if (!found) {
            order = Record(Table::Nezaj);
            order.setText(NEZ::MAGAZIN, shop);
            order.setNumber(NEZ::DATA, day);
        }
        // A different set of places every round: lines go, come and change.
        for (int place = 1; place <= products; ++place)
            order.setDecimal(NEZ::SHTUK, Decimal::fromUnits((n + place) % 4, 0), place);
        if (orders::saveOrder(order, places(day)).saved() && ++saved == 1)
            say("writing");
    }
    std::printf("saved %d\n", saved);
}

// The lines each order stands for against the lines stored: an empty list when every order
// and its lines agree and no line is without its order, else what differs.
QStringList disagreements(Store& store) {
    std::map<std::pair<QString, std::int64_t>, QStringList> stored;
    std::unique_ptr<Cursor> lines = store.cursor(Table::Prais, 0, {});
    Record line(Table::Prais);
    if (lines->set() == 0)
        while (lines->next(line) == 0)
            stored[{line.text(PRA::MAGAZIN).trimmed(), line.number(PRA::DATA)}]
                << line.text(PRA::LURM).trimmed() + QLatin1Char('=') +
                       line.decimal(PRA::SHTUK).toString();
    QStringList wrong;
    std::unique_ptr<Cursor> orders = store.cursor(Table::Nezaj, 0, {});
    Record order(Table::Nezaj);
    if (orders->set() == 0)
        while (orders->next(order) == 0) {
            const std::pair key{order.text(NEZ::MAGAZIN).trimmed(), order.number(NEZ::DATA)};
            QStringList expected;
            for (const Record& l : orders::linesOf(order, places(key.second)))
                expected << l.text(PRA::LURM).trimmed() + QLatin1Char('=') +
                                l.decimal(PRA::SHTUK).toString();
            QStringList found = stored[key];
            expected.sort();
            found.sort();
            if (found != expected)
                wrong << QStringLiteral("%1 %2: order %3, lines %4")
                             .arg(key.first)
                             .arg(key.second)
                             .arg(expected.join(QLatin1Char(' ')), found.join(QLatin1Char(' ')));
            stored.erase(key);
        }
    for (const auto& [key, rest] : stored)
        if (!rest.isEmpty())
            wrong << QStringLiteral("%1 %2: lines without their order")
                         .arg(key.first)
                         .arg(key.second);
    return wrong;
}

std::int64_t ordersIn(Store& store) {
    return recordCount(store, Table::Nezaj);
}

} // namespace

// While another process saves orders, each backup opens as tables on which every order
// and its lines agree; the copies differ from round to round, so they were taken while
// the orders changed.
TEST(Backup, TakenWhileAnotherProcessSavesOrdersEveryOrderAgreesWithItsLines) {
    if (childRole() == QLatin1String("writer"))
        return writeOrders();
    SQLITE_FILES_ONLY();
    WorkDir dir;
    openEveryTable();
    ChildProcess writer(ChildOptions(QStringLiteral("writer"), dir.path()));
    ASSERT_TRUE(writer.waitForLine(QStringLiteral("writing")));
    QTemporaryDir backups;
    std::set<QStringList> seen;
    constexpr int rounds = 20;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const QString out = backups.filePath(QStringLiteral("round-%1").arg(round));
        useTablesIn(dir.path());
        const QString failure = backUpTables(out);
        ASSERT_EQ(failure, QString()) << failure.toStdString();
        SqliteStore& copy = useTablesIn(out);
        for (Table t : allTables) {
            ASSERT_EQ(copy.open(t), 0) << tableDef(t).label;
            ASSERT_EQ(copy.close(t), 0) << tableDef(t).label;
        }
        ASSERT_EQ(copy.open(Table::Nezaj), 0);
        ASSERT_EQ(copy.open(Table::Prais), 0);
        EXPECT_GT(ordersIn(copy), 0);
        EXPECT_EQ(disagreements(copy), QStringList());
        seen.insert(tableContents(copy, Table::Prais));
        for (Table t : allTables)
            std::ignore = copy.close(t);
        QThread::msleep(20);
    }
    QFile stop(dir.file(QStringLiteral("stop")));
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    const ChildResult r = writer.finish();
    ASSERT_TRUE(r.exitedNormally && r.exitCode == 0) << r.output.toStdString();
    EXPECT_GT(seen.size(), std::size_t(rounds / 2)) << "the orders changed between the copies";
    useTablesIn(dir.path());
}

namespace {

const QString backupProgram = QStringLiteral(LURM_BACKUP);

struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CommandRun runBackup(const QStringList& args) {
    QProcess command;
    command.start(backupProgram, args);
    CommandRun r;
    if (!command.waitForFinished(120000))
        return r;
    r.exitCode = command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
    r.out = QString::fromLocal8Bit(command.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(command.readAllStandardError());
    return r;
}

void copyFolder(const QString& from, const QString& to) {
    for (const QString& name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            << name.toStdString();
}

class BackupCommand : public testing::Test {
protected:
    void SetUp() override {
        SQLITE_FILES_ONLY();
        ASSERT_EQ(generate::writeDemoBakery(m_data.path(), QDate(2026, 12, 18)), 0);
    }
    QTemporaryDir m_data;
    QTemporaryDir m_backups;
};

} // namespace

// What the command refuses, before it writes anything: nothing new is left beside OUT.
TEST_F(BackupCommand, RefusesWhatItCannotUseAndLeavesNothing) {
    QTemporaryDir empty;
    const QString taken = m_backups.filePath(QStringLiteral("taken"));
    ASSERT_EQ(runBackup({m_data.path(), taken}).exitCode, 0);
    const QString notEmpty = m_backups.filePath(QStringLiteral("not-empty"));
    ASSERT_TRUE(QDir().mkpath(notEmpty + QStringLiteral("/notes")));
    struct Case {
        QStringList args;
        int exitCode;
        QString says;
    };
    const Case cases[] = {
        {{QStringLiteral("/no/such/folder"), m_backups.filePath(QStringLiteral("a"))},
         2,
         QStringLiteral("/no/such/folder: no such directory")},
        {{empty.path(), m_backups.filePath(QStringLiteral("b"))}, 1, QStringLiteral("No Tables")},
        {{m_data.path(), taken}, 1, QStringLiteral("already holds tables")},
        {{m_data.path(), notEmpty}, 1, QStringLiteral("is not empty")},
        {{m_data.path(), m_backups.filePath(QStringLiteral("no/such/parent"))},
         1,
         QStringLiteral("does not exist")},
        {{QStringLiteral("postgresql://lurm:secret@host/lurm"),
          m_backups.filePath(QStringLiteral("c"))},
         1,
         QStringLiteral("пароль")},
    };
    const QStringList before = QDir(m_backups.path()).entryList(QDir::AllEntries | QDir::Hidden);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CommandRun r = runBackup(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("secret"))) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
    }
    EXPECT_EQ(QDir(m_backups.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    EXPECT_EQ(QDir(taken).entryList(QDir::Files).size(), qsizetype(allTables.size()));
}

// A restore is the backup's folder copied back as the data directory: the same records.
TEST_F(BackupCommand, TheFolderCopiedBackHoldsTheSameRecords) {
    const QString out = m_backups.filePath(QStringLiteral("nightly"));
    const CommandRun r = runBackup({m_data.path(), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(out)) << r.out.toStdString();
    const Tables before = everyTable(useTablesIn(m_data.path()));
    EXPECT_GT(before.at(Table::Prais).size(), 1000);

    QTemporaryDir restored;
    copyFolder(out, restored.path());
    expectSameRecords(everyTable(useTablesIn(restored.path())), before);
    useTablesIn(m_data.path());
}

// A backup stopped part-way (cancelled, or its window closed) leaves nothing: no folder
// under its name, nothing hidden beside it.
TEST_F(BackupCommand, ABackupStoppedPartWayLeavesNothing) {
    useTablesIn(m_data.path());
    const QString out = m_backups.filePath(QStringLiteral("stopped"));
    {
        QString failure;
        std::unique_ptr<TablesBackup> backup = TablesBackup::begin(out, failure);
        ASSERT_TRUE(backup) << failure.toStdString();
        ASSERT_EQ(backup->step(1), QString());
        EXPECT_FALSE(backup->copied());
        EXPECT_GT(backup->pagesCopied(), 0);
        EXPECT_LT(backup->pagesCopied(), backup->pagesInAll());
    }
    EXPECT_TRUE(
        QDir(m_backups.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    const QString cancelled = backUpTables(out, [](std::int64_t, std::int64_t) { return false; });
    EXPECT_EQ(cancelled, QStringLiteral("the backup was cancelled"));
    EXPECT_TRUE(
        QDir(m_backups.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// On a server: pg_dump writes the tables into OUT/lurm.dump, and pg_restore of it into the
// emptied database, as the README's restore steps do and nothing more, gives the same
// records.
TEST(ServerBackup, PgDumpOfTheServerRestoresTheSameRecords) {
    QString why;
    bool missing = false;
    PostgresServer* server = PostgresServer::instance(&why, &missing);
    if (missing)
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(server) << why.toStdString();
    const QString restore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (restore.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty())
        GTEST_SKIP() << "pg_dump and pg_restore not found";
    ASSERT_TRUE(server->reset(&why)) << why.toStdString();
    QTemporaryDir data, backups;
    ASSERT_EQ(generate::writeDemoBakery(data.path(), QDate(2026, 12, 18)), 0);
    const DatabaseAddress address = server->address();
    Tables before;
    {
        StoreError error;
        std::unique_ptr<PostgresStore> to = PostgresStore::connect(address, error);
        ASSERT_TRUE(to) << describe(error).toStdString();
        MigrationReport report;
        ASSERT_EQ(migrateTables(useTablesIn(data.path()), *to, report), 0);
        before = everyTable(*to);
    }
    EXPECT_GT(before.at(Table::Prais).size(), 1000);

    const QString out = backups.filePath(QStringLiteral("server"));
    const CommandRun r = runBackup({address.text(), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString dump = QDir(out).filePath(QLatin1String(dumpFileName));
    ASSERT_TRUE(QFileInfo(dump).size() > 0);

    ASSERT_TRUE(server->reset(&why)) << why.toStdString();
    QProcess restoring;
    restoring.start(restore, {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"),
                              QStringLiteral("--host=") + address.host,
                              QStringLiteral("--port=") + QString::number(address.port),
                              QStringLiteral("--username=") + address.user,
                              QStringLiteral("--dbname=") + address.database, dump});
    ASSERT_TRUE(restoring.waitForFinished(120000));
    ASSERT_EQ(restoring.exitCode(), 0) << restoring.readAllStandardError().toStdString();
    StoreError error;
    std::unique_ptr<PostgresStore> restored = PostgresStore::connect(address, error);
    ASSERT_TRUE(restored) << describe(error).toStdString();
    expectSameRecords(everyTable(*restored), before);
}
