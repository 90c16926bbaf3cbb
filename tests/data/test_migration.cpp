// Moving a bakery from its data directory to a server: the demo bakery's tables copied
// into the test program's own PostgreSQL server, record for record, in one transaction;
// a database that holds the bakery already is refused and left as it is.

#include "data/bakery_settings.h"
#include "data/migration.h"
#include "data/postgres/postgres_store.h"
#include "data/sqlite/sqlite_store.h"
#include "demo_bakery.h"
#include "postgres_server.h"
#include "record_count.h"
#include "sqlite_file.h"
#include "table_contents.h"
#include "work_dir.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <tuple>

using namespace lurm;
using namespace lurm::test;

namespace {

class Migration : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        m_server = PostgresServer::instance(&why);
        if (!m_server)
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(m_server->reset(&why)) << why.toStdString();
        ASSERT_EQ(generate::writeDemoBakery(m_dir.path(), QDate(2026, 12, 18)), 0);
        StoreError error;
        m_to = PostgresStore::connect(m_server->address(), error);
        ASSERT_TRUE(m_to) << describe(error).toStdString();
    }

    WorkDir m_dir;
    PostgresServer* m_server = nullptr;
    std::unique_ptr<PostgresStore> m_to;
};

} // namespace

TEST_F(Migration, EveryTableArrivesWholeAndInKeyOrder) {
    MigrationReport report;
    ASSERT_EQ(migrateTables(SqliteStore::instance(), *m_to, report), 0);
    EXPECT_TRUE(report.missing.isEmpty());
    std::int64_t all = 0;
    for (Table t : allTables) {
        SCOPED_TRACE(tableDef(t).label);
        const QStringList before = tableContents(SqliteStore::instance(), t);
        EXPECT_EQ(report.copied[std::size_t(t)], before.size());
        EXPECT_EQ(tableContents(*m_to, t), before);
        all += before.size();
    }
    EXPECT_GT(all, 1000) << "the demo bakery holds a few weeks of orders";
    bool any = false;
    ASSERT_EQ(m_to->holdsTables(any), 0);
    EXPECT_TRUE(any);
}

TEST_F(Migration, ADatabaseThatHoldsTheBakeryIsRefusedAndLeftAsItIs) {
    MigrationReport report;
    ASSERT_EQ(migrateTables(SqliteStore::instance(), *m_to, report), 0);
    const QStringList shops = tableContents(*m_to, Table::Magazin);
    const StoreError again = migrateTables(SqliteStore::instance(), *m_to, report);
    EXPECT_EQ(again.code, Err::Transaction);
    EXPECT_TRUE(again.text.contains(QStringLiteral("already holds"))) << again.text.toStdString();
    EXPECT_EQ(tableContents(*m_to, Table::Magazin), shops);
    for (Table t : allTables)
        EXPECT_FALSE(m_to->isOpen(t));
}

TEST_F(Migration, ATableTheDirectoryLacksIsCreatedEmpty) {
    ASSERT_TRUE(QFile::remove(m_dir.file(SqliteStore::instance().fileName(Table::Syrje))));
    MigrationReport report;
    ASSERT_EQ(migrateTables(SqliteStore::instance(), *m_to, report), 0);
    EXPECT_EQ(report.missing, QStringList{SqliteStore::instance().fileName(Table::Syrje)});
    ASSERT_EQ(m_to->open(Table::Syrje), 0);
    EXPECT_EQ(recordCount(*m_to, Table::Syrje), 0);
    std::ignore = m_to->close(Table::Syrje);
}

// Orders written before the rule of one per shop and day, twice for a shop's day: named,
// and nothing copied, nor any table made on the server.
TEST_F(Migration, OrdersThatStandTwiceAreNamedBeforeAnythingIsCopied) {
    {
        SqliteFile f(m_dir.file(SqliteStore::instance().fileName(Table::Nezaj)));
        ASSERT_EQ(f.exec(QStringLiteral(
                      "DROP INDEX nez_one_per_shop_day; INSERT INTO nezaj (data, region, magazin, "
                      "magazin_fold, shtuk_1) SELECT data, region, magazin, magazin_fold, shtuk_1 "
                      "FROM nezaj ORDER BY id LIMIT 1")),
                  SQLITE_OK);
    }
    MigrationReport report;
    const StoreError refused = migrateTables(SqliteStore::instance(), *m_to, report);
    EXPECT_EQ(refused.code, Err::DuplicateKey);
    EXPECT_TRUE(refused.text.startsWith(QStringLiteral("NEZAJ.db: Duplicate Key "
                                                       "nez_one_per_shop_day: 2 records with ")))
        << refused.text.toStdString();
    bool any = true;
    ASSERT_EQ(m_to->holdsTables(any), 0);
    EXPECT_FALSE(any);
    for (Table t : allTables)
        EXPECT_FALSE(SqliteStore::instance().isOpen(t));
}

// The bakery's settings are a table like the others: a requisite and the access code's
// entries set in the directory are the server's after the move.
TEST_F(Migration, TheBakerysSettingsAreCarriedOver) {
    const SettingValues set{{QStringLiteral("Supplier/Inn"), QStringLiteral("6684000777")},
                            {QStringLiteral("AccessCode/Salt"), QStringLiteral("00112233")},
                            {QStringLiteral("AccessCode/Hash"), QStringLiteral("abcdef")},
                            {QStringLiteral("AccessCode/Iterations"), QStringLiteral("100000")}};
    ASSERT_EQ(writeBakerySettings(set), 0);
    const QStringList args{m_dir.path(), m_server->address().text()};
    QProcess command;
    command.start(QStringLiteral(LURM_MIGRATE), args);
    ASSERT_TRUE(command.waitForFinished(120000));
    ASSERT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
    Store::install(m_to.get());
    SettingValues moved;
    const StoreError read = readBakerySettings(moved);
    EXPECT_EQ(supplier().inn, QStringLiteral("6684000777"));
    Store::install(&SqliteStore::instance());
    ASSERT_EQ(read, 0);
    EXPECT_EQ(moved, set);
}

// The command refuses what it cannot use before it touches any database.
TEST(MigrationCommand, RefusesABadAddressAPasswordAndADirectoryWithoutTables) {
    WorkDir empty;
    struct Case {
        QString address;
        QString says;
    };
    const Case cases[] = {
        {QStringLiteral("mysql://host/db"), QStringLiteral("это не адрес вида postgresql://")},
        {QStringLiteral("postgresql://lurm:secret@host/db"), QStringLiteral("пароль")},
        {QStringLiteral("postgresql://host/"), QStringLiteral("нужны сервер и база данных")},
        {QStringLiteral("postgresql://lurm@host:5432/lurm"), QStringLiteral("holds no tables")},
        // A socket directory for a host: the address is shown, without its password.
        {QStringLiteral("postgresql://lurm:secret@%2Fvar%2Frun%2Fpostgresql:5432/lurm"),
         QStringLiteral("postgresql://lurm@%2Fvar%2Frun%2Fpostgresql:5432/lurm: в адресе указан "
                        "пароль")},
        {QStringLiteral("postgresql://lurm@%2Fvar%2Frun%2Fpostgresql:99999/lurm"),
         QStringLiteral("postgresql://lurm@%2Fvar%2Frun%2Fpostgresql:99999/lurm: это не адрес")},
    };
    for (const Case& c : cases) {
        QProcess command;
        command.start(QStringLiteral(LURM_MIGRATE), {empty.path(), c.address});
        ASSERT_TRUE(command.waitForFinished(30000));
        EXPECT_EQ(command.exitCode(), 1) << c.address.toStdString();
        const QString said = QString::fromUtf8(command.readAllStandardError());
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("secret"))) << said.toStdString();
    }
}

// The command as a bakery runs it: the whole directory copied, a second run refused.
TEST_F(Migration, TheCommandCopiesOnceAndRefusesTheSecondTime) {
    const QStringList args{m_dir.path(), m_server->address().text()};
    QProcess first;
    first.start(QStringLiteral(LURM_MIGRATE), args);
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(first.readAllStandardOutput())
                    .contains(QStringLiteral("records copied")));
    EXPECT_EQ(tableContents(*m_to, Table::Prais),
              tableContents(SqliteStore::instance(), Table::Prais));

    QProcess second;
    second.start(QStringLiteral(LURM_MIGRATE), args);
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("already holds")));
}

// Two copies started at once: one copies the bakery, the other waits for it and is then
// refused as any later one is, with nothing of its own written.
TEST_F(Migration, OfTwoCommandsAtOnceOneCopiesAndTheOtherIsRefused) {
    const QStringList args{m_dir.path(), m_server->address().text()};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QString why;
        ASSERT_TRUE(m_server->reset(&why)) << why.toStdString();
        QProcess first, second;
        first.start(QStringLiteral(LURM_MIGRATE), args);
        second.start(QStringLiteral(LURM_MIGRATE), args);
        ASSERT_TRUE(first.waitForFinished(240000));
        ASSERT_TRUE(second.waitForFinished(240000));
        const QString said = QString::fromUtf8(first.readAllStandardError()) +
                             QString::fromUtf8(second.readAllStandardError());
        EXPECT_EQ(first.exitCode() + second.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(
            said.contains(QStringLiteral("the database already holds the bakery's records")))
            << said.toStdString();
        StoreError error;
        std::unique_ptr<PostgresStore> to = PostgresStore::connect(m_server->address(), error);
        ASSERT_TRUE(to) << describe(error).toStdString();
        for (Table t : allTables)
            EXPECT_EQ(tableContents(*to, t), tableContents(SqliteStore::instance(), t))
                << tableDef(t).label;
    }
}

// A table file of the directory that cannot be read is named in the refusal.
TEST_F(Migration, ADamagedFileOfTheDirectoryIsNamed) {
    const QString name = SqliteStore::instance().fileName(Table::Region);
    {
        QFile file(m_dir.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'x'));
    }
    QProcess command;
    command.start(QStringLiteral(LURM_MIGRATE), {m_dir.path(), m_server->address().text()});
    ASSERT_TRUE(command.waitForFinished(120000));
    EXPECT_EQ(command.exitCode(), 1);
    const QString said = QString::fromUtf8(command.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("nothing copied: ") + name + QStringLiteral(": ")))
        << said.toStdString();
    bool any = true;
    ASSERT_EQ(m_to->holdsTables(any), 0);
    for (Table t : allTables)
        EXPECT_EQ(m_to->open(t) == 0 ? recordCount(*m_to, t) : 0, 0) << tableDef(t).label;
}
