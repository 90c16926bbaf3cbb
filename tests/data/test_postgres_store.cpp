// The PostgreSQL back end's own cases, on the test program's own server: tables that are
// not the application's or not as defined, keys to rebuild, and two stations on one
// database (change detection, locks, announcements, a station killed in the middle of
// its transaction). What every back end does is the store contract's.

#include "child_process.h"
#include "data/postgres/postgres_store.h"
#include "data/sqlite/sqlite_store.h"
#include "data/table_changes.h"
#include "postgres_server.h"
#include "record_count.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace lurm;
using namespace lurm::test;

namespace {

// Gives null when the connection fails, after noting the reason as a test failure. A caller that
// goes on to use the store has to check the pointer first.
std::unique_ptr<PostgresStore> connectTo(const DatabaseAddress& address) {
    StoreError error;
    std::unique_ptr<PostgresStore> store = PostgresStore::connect(address, error);
    EXPECT_TRUE(store) << describe(error).toStdString();
    return store;
}

std::int64_t addShop(Store& store, const QString& name) {
    Record r(Table::Magazin);
    r.setText(MAG::MAGAZIN, name);
    EXPECT_EQ(store.add(r), 0);
    // The store fills in the row id when it adds the record, so it can be handed out for a later
    // reget.
    return r.rowId();
}

// Runs the event loop until `done` holds or `ms` have gone by; whether it held.
bool processEventsUntil(const std::function<bool()>& done, int ms = 5000) {
    // The condition is tried before the first pass, so something already true returns at once.
    // Called with a condition that never holds, the function simply lets events arrive for `ms`,
    // which the tests use to show that nothing more comes.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A short rest, so that the loop does not keep a processor busy while it waits.
        QThread::msleep(5);
    }
    // Asked once more, so that an event handled in the last pass before the time ran out still
    // counts.
    return done();
}

// The tables TableChanges announced while it lives.
class Announcements {
public:
    // The connection is kept because the lambda holds `this`: left connected, a later announcement
    // would write into a destroyed object.
    Announcements() {
        m_connection = QObject::connect(&TableChanges::instance(), &TableChanges::changed,
                                        [this](Table t) { m_tables.push_back(t); });
    }
    ~Announcements() { QObject::disconnect(m_connection); }
    // Repeated announcements are kept as separate entries, so a test can tell one from two.
    int count(Table t) const { return int(std::ranges::count(m_tables, t)); }

private:
    QMetaObject::Connection m_connection;
    std::vector<Table> m_tables;
};

// Runs one statement on the station's connection, whatever it answers: what the server
// sent meanwhile (announcements, the news of a lost connection) is taken in with it.
void runAStatement(Store& station, Table t) {
    std::int64_t n = 0;
    std::ignore = station.records(t, n);
}

} // namespace

// Each case gets an empty database and one station on it, installed as the store; a
// second station connects when a case asks. In a child process (the killed station)
// nothing is set up: the child connects to its parent's server itself.
class PostgresStoreTest : public testing::Test {
protected:
    void SetUp() override {
        if (!childRole().isEmpty())
            return;
        QString why;
        bool missing = false;
        m_server = PostgresServer::instance(&why, &missing);
        // A server that is not installed skips the case; any other trouble with it is a failure.
        if (missing)
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(m_server) << why.toStdString();
        // The server is shared by the cases, so each one starts by emptying the database.
        ASSERT_TRUE(m_server->reset(&why)) << why.toStdString();
        m_station = connectTo(m_server->address());
        ASSERT_TRUE(m_station);
        // Needed by code that takes no store as an argument, such as View, which then reads
        // through this station.
        Store::install(m_station.get());
    }
    void TearDown() override {
        // Comes before the resets: otherwise the installed pointer would lead to a destroyed
        // store. It also runs after a skipped case and in children, where both stations are null
        // and resetting them does nothing.
        Store::install(&SqliteStore::instance());
        m_other.reset();
        m_station.reset();
    }
    PostgresStore& station() { return *m_station; }
    // Connects at the first call and keeps that connection until TearDown, so cases with a single
    // station never open a second one.
    PostgresStore& other() {
        if (!m_other)
            m_other = connectTo(m_server->address());
        return *m_other;
    }
    // Changes the database behind the stations' backs, as another program would. A failure leaves
    // only this helper, and the calling test continues.
    void sql(const QString& text) {
        QString error;
        ASSERT_TRUE(m_server->run(text, &error))
            << text.toStdString() << ": " << error.toStdString();
    }

    // Not owned: the server belongs to PostgresServer and outlives the case.
    PostgresServer* m_server = nullptr;
    std::unique_ptr<PostgresStore> m_station;
    std::unique_ptr<PostgresStore> m_other;
};

TEST_F(PostgresStoreTest, AServerThatCannotBeReachedIsReported) {
    const QTemporaryDir empty;
    DatabaseAddress nowhere = m_server->address();
    // libpq takes a host that begins with a slash as the directory of a Unix socket, so an empty
    // directory is a server nobody answers for.
    nowhere.host = empty.path(); // no server listens there
    DatabaseAddress noDatabase = m_server->address();
    noDatabase.database = QStringLiteral("no_such_database");
    DatabaseAddress noRole = m_server->address();
    noRole.user = QStringLiteral("no_such_role");
    // Each address is wrong in one respect only, so each failure has a single cause: no server, no
    // such database, no such role.
    for (const DatabaseAddress& address : {nowhere, noDatabase, noRole}) {
        SCOPED_TRACE(address.text().toStdString());
        StoreError error;
        EXPECT_FALSE(PostgresStore::connect(address, error));
        EXPECT_EQ(error.code, Err::FileSystem);
        // Beyond the general code, the caller gets a number and texts to show the user.
        EXPECT_NE(error.fsCode, 0);
        EXPECT_FALSE(error.fsText.isEmpty());
        EXPECT_FALSE(error.text.isEmpty());
    }
}

TEST_F(PostgresStoreTest, OpeningAndTransactionsAnswerWithTheStoreCodes) {
    ASSERT_EQ(station().create(Table::Nezaj), 0);
    ASSERT_EQ(station().create(Table::Prais), 0);
    EXPECT_EQ(station().close(Table::Nezaj), Err::NotOpen);
    ASSERT_EQ(station().open(Table::Nezaj), 0);
    EXPECT_EQ(station().open(Table::Nezaj), Err::AlreadyOpen);
    EXPECT_EQ(station().begin({Table::Nezaj, Table::Prais}, 100), Err::NotOpen);
    EXPECT_FALSE(station().inTransaction());
    ASSERT_EQ(station().begin({Table::Nezaj}, 100), 0);
    EXPECT_EQ(station().open(Table::Prais), Err::Transaction);
    EXPECT_EQ(station().close(Table::Nezaj), Err::Transaction);
    EXPECT_EQ(station().begin({Table::Nezaj}, 100), Err::Transaction);
    ASSERT_EQ(station().rollback(), 0);
    EXPECT_EQ(station().rollback(), Err::Transaction);
    EXPECT_EQ(station().commit(), Err::Transaction);
    ASSERT_EQ(station().open(Table::Prais), 0);

    // A statement of a transaction that the server refused spoils it: the commit says so
    // and keeps nothing of it.
    ASSERT_EQ(station().begin({Table::Nezaj}, 100), 0);
    Record order(Table::Nezaj);
    ASSERT_EQ(station().add(order), 0);
    sql(QStringLiteral("ALTER TABLE prais RENAME TO prais_elsewhere"));
    std::int64_t counted = 0;
    EXPECT_NE(station().count(Table::Prais, {}, counted), 0);
    EXPECT_EQ(station().add(order), Err::Transaction);
    EXPECT_EQ(station().commit(), Err::Transaction);
    EXPECT_FALSE(station().inTransaction());
    EXPECT_EQ(recordCount(station(), Table::Nezaj), 0);
}

TEST_F(PostgresStoreTest, TablesThatAreNotAsDefinedAreToldApart) {
    struct Case {
        const char* what;
        const char* change; // SQL run on a fresh MAGAZIN with one shop
        // LayoutMismatch stands for a table whose columns or origin are wrong, KeysInvalid for one
        // where only the key indexes are, and FileNotFound for no table at all.
        int openCode;
    };
    const Case cases[] = {
        {"a foreign table of the same name, with the same columns",
         "ALTER TABLE magazin RENAME TO magazin_model; CREATE TABLE magazin (LIKE magazin_model "
         "INCLUDING ALL)",
         Err::LayoutMismatch},
        {"a column more", "ALTER TABLE magazin ADD COLUMN extra bigint", Err::LayoutMismatch},
        {"a column of another type", "ALTER TABLE magazin ALTER COLUMN telefon TYPE varchar(40)",
         Err::LayoutMismatch},
        {"text in another collation",
         "ALTER TABLE magazin ALTER COLUMN adrec TYPE text COLLATE \"POSIX\"", Err::LayoutMismatch},
        {"a column gone", "ALTER TABLE magazin DROP COLUMN okpo", Err::LayoutMismatch},
        {"a key index gone", "DROP INDEX mag_mag_key", Err::KeysInvalid},
        {"a key index over other columns",
         "DROP INDEX mag_mag_key; CREATE INDEX mag_mag_key ON magazin (region, id)",
         Err::KeysInvalid},
        {"the table gone", "DROP TABLE magazin", Err::FileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        // The station stays connected through these resets and creates its table anew for each
        // case.
        ASSERT_TRUE(m_server->reset(&error)) << error.toStdString();
        ASSERT_EQ(station().create(Table::Magazin), 0);
        ASSERT_EQ(station().open(Table::Magazin), 0);
        addShop(station(), QStringLiteral("Ромашка"));
        // The layout is examined when a table is opened, so it has to be closed before the change.
        ASSERT_EQ(station().close(Table::Magazin), 0);
        sql(QString::fromUtf8(c.change));
        const StoreError opened = station().open(Table::Magazin);
        EXPECT_EQ(opened.code, c.openCode);
        EXPECT_FALSE(opened.text.isEmpty());
        // A refused open must not leave the table half open.
        EXPECT_FALSE(station().isOpen(Table::Magazin));
        if (c.openCode == Err::LayoutMismatch) {
            // Never overwritten, never mended by a key rebuild.
            const StoreError created = station().create(Table::Magazin);
            EXPECT_EQ(created.code, Err::FileSystem);
            // An occupied name is reported like a file that is in the way, with the system's code
            // for "exists".
            EXPECT_EQ(created.fsCode, EEXIST);
            EXPECT_EQ(station().rebuildKeys(Table::Magazin), Err::LayoutMismatch);
        }
    }
}

// Servers set up by earlier versions have a catalogue that names its tables by bare
// object id, a column type that a dump and restore loses.
constexpr const char* oldStyleCatalogue =
    "ALTER TABLE lurm_tables ALTER COLUMN relid TYPE oid USING relid::oid";
// Fails unless the catalogue names its tables in a form that a dump keeps.
constexpr const char* catalogueIsMigrated =
    "DO $$ BEGIN IF (SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid "
    "= 'lurm_tables'::regclass AND attname = 'relid') <> 'regclass' THEN RAISE EXCEPTION "
    "'the catalogue still names its tables by number'; END IF; END $$";

TEST_F(PostgresStoreTest, AnOldCatalogueIsMigratedAtOpeningAndStillTellsTablesApart) {
    ASSERT_EQ(station().create(Table::Magazin), 0);
    ASSERT_EQ(station().create(Table::Region), 0);
    ASSERT_EQ(station().open(Table::Magazin), 0);
    addShop(station(), QStringLiteral("Ромашка"));
    ASSERT_EQ(station().close(Table::Magazin), 0);
    sql(QString::fromLatin1(oldStyleCatalogue));
    // A foreign table put in the place of one of the application's before the migration.
    sql(QStringLiteral("ALTER TABLE region RENAME TO region_model; CREATE TABLE region (LIKE "
                       "region_model INCLUDING ALL)"));

    EXPECT_EQ(other().open(Table::Magazin), 0);
    EXPECT_EQ(recordCount(other(), Table::Magazin), 1);
    sql(QString::fromLatin1(catalogueIsMigrated));
    EXPECT_EQ(other().open(Table::Region), Err::LayoutMismatch);
    EXPECT_EQ(station().open(Table::Region), Err::LayoutMismatch);
    ASSERT_EQ(station().open(Table::Magazin), 0);
}

TEST_F(PostgresStoreTest, TwoStationsOpeningAnOldCatalogueAtOnceBothOpenIt) {
    if (childRole() == QLatin1String("opener")) {
        const std::unique_ptr<PostgresStore> s =
            connectTo(PostgresServer::addressIn(qEnvironmentVariable("LURM_TEST_DIR")));
        ASSERT_TRUE(s);
        say("ready");
        waitForParent();
        for (Table t : allTables)
            std::printf("opened %s %d\n", tableDef(t).label, s->open(t).code);
        std::fflush(stdout);
        return;
    }
    for (Table t : allTables)
        ASSERT_EQ(station().create(t), 0) << tableDef(t).label;
    sql(QString::fromLatin1(oldStyleCatalogue));
    ChildProcess child(ChildOptions(QStringLiteral("opener"), m_server->address().host));
    ASSERT_TRUE(child.waitForLine(QStringLiteral("ready")));
    child.closeInput(); // both go at once
    for (Table t : allTables)
        EXPECT_EQ(station().open(t), 0) << tableDef(t).label;
    const ChildResult r = child.finish();
    for (Table t : allTables)
        EXPECT_TRUE(r.output.contains(
            QStringLiteral("opened %1 0\n").arg(QString::fromLatin1(tableDef(t).label))))
            << r.output.toStdString();
    sql(QString::fromLatin1(catalogueIsMigrated));
}

TEST_F(PostgresStoreTest, RebuildingTheKeysMendsThemAndTheFoldedCopies) {
    ASSERT_EQ(station().create(Table::Magazin), 0);
    ASSERT_EQ(station().open(Table::Magazin), 0);
    const std::int64_t id = addShop(station(), QStringLiteral("Ёлочка"));
    ASSERT_EQ(station().close(Table::Magazin), 0);
    // A key gone, and a folded copy that no longer matches its text.
    sql(QStringLiteral("DROP INDEX mag_mag_key; UPDATE magazin SET magazin_fold = 'x'"));
    EXPECT_EQ(station().open(Table::Magazin), Err::KeysInvalid);
    // Runs on a closed table, which is the state the refused open left it in.
    ASSERT_EQ(station().rebuildKeys(Table::Magazin), 0);
    ASSERT_EQ(station().open(Table::Magazin), 0);
    Record key(Table::Magazin);
    key.setText(MAG::MAGAZIN, QStringLiteral("ЁЛОЧКА"));
    ASSERT_EQ(station().get(key, MAG::MAG_KEY), 0);
    // The same row id as before: the record was kept and only what is derived from it was made
    // again.
    EXPECT_EQ(key.rowId(), id);
}

TEST_F(PostgresStoreTest, AMissingFilterIndexIsAddedWithoutAsking) {
    ASSERT_EQ(station().create(Table::Prais), 0);
    sql(QStringLiteral("DROP INDEX pra_aux_data_mag"));
    // Where a lost key index gives KeysInvalid, this one gives 0. The second open shows that the
    // first left a table which still passes the check.
    ASSERT_EQ(station().open(Table::Prais), 0);
    ASSERT_EQ(station().close(Table::Prais), 0);
    ASSERT_EQ(station().open(Table::Prais), 0);
}

TEST_F(PostgresStoreTest, HoldsTablesTellsAnEmptyDatabase) {
    // Starts as true, so that the false expected below can only come from the call.
    bool any = true;
    ASSERT_EQ(station().holdsTables(any), 0);
    EXPECT_FALSE(any);
    sql(QStringLiteral("CREATE TABLE region (region text)")); // not the application's
    // A table counts by being the application's own, not by its name; the open further down
    // refuses the same one as a mismatch.
    ASSERT_EQ(station().holdsTables(any), 0);
    EXPECT_FALSE(any);
    EXPECT_EQ(station().open(Table::Region), Err::LayoutMismatch);
    ASSERT_EQ(station().create(Table::Syrje), 0);
    ASSERT_EQ(station().holdsTables(any), 0);
    // One table of the application is enough, even beside a foreign one.
    EXPECT_TRUE(any);
    EXPECT_EQ(station().open(Table::Lurm), Err::FileNotFound);
    ASSERT_EQ(station().create(Table::Syrje), 0) << "an existing table is left as it is";
}

TEST_F(PostgresStoreTest, AWatchedRecordAnotherStationWroteIsRefused) {
    ASSERT_EQ(station().create(Table::Magazin), 0);
    ASSERT_EQ(station().open(Table::Magazin), 0);
    ASSERT_EQ(other().open(Table::Magazin), 0);
    const std::int64_t id = addShop(station(), QStringLiteral("Ромашка"));

    Record mine(Table::Magazin);
    ASSERT_EQ(station().reget(mine, id), 0);
    // From here on the station compares what it read with what is stored before it writes.
    ASSERT_EQ(station().watch(mine), 0);
    Record theirs(Table::Magazin);
    ASSERT_EQ(other().reget(theirs, id), 0);
    theirs.setText(MAG::ADREC, QStringLiteral("ул. Ленина, 1"));
    ASSERT_EQ(other().put(theirs), 0);

    mine.setText(MAG::TELEFON, QStringLiteral("22-33-44"));
    EXPECT_EQ(station().put(mine), Err::RecordChanged);
    Record stored(Table::Magazin);
    ASSERT_EQ(station().reget(stored, id), 0);
    // The refused write left no trace: the other station's address is there and this station's
    // telephone number is not.
    EXPECT_EQ(stored.text(MAG::ADREC), QStringLiteral("ул. Ленина, 1"));
    EXPECT_EQ(stored.text(MAG::TELEFON), QString());

    // Read again (and still watched), the write goes through; once the other station has
    // removed it, the record is gone rather than changed.
    ASSERT_EQ(station().reget(mine, id), 0);
    mine.setText(MAG::TELEFON, QStringLiteral("22-33-44"));
    // The watch outlived both the refusal and the new read; it was not set again.
    ASSERT_EQ(station().put(mine), 0);
    ASSERT_EQ(other().reget(theirs, id), 0);
    ASSERT_EQ(other().remove(theirs), 0);
    EXPECT_EQ(station().put(mine), Err::RecordNotFound);

    // Armed before the record is read: the record the next read brings is watched.
    const std::int64_t third = addShop(station(), QStringLiteral("Астра"));
    Record armed(Table::Magazin);
    ASSERT_EQ(station().watch(armed), 0);
    ASSERT_EQ(station().reget(armed, third), 0);
    ASSERT_EQ(other().reget(theirs, third), 0);
    // No field was altered before this put. The write alone makes the watched copy outdated, even
    // when the contents are equal.
    ASSERT_EQ(other().put(theirs), 0);
    EXPECT_EQ(station().put(armed), Err::RecordChanged);

    // A record that is not watched is written over whatever the other station wrote.
    const std::int64_t second = addShop(station(), QStringLiteral("Колосок"));
    Record plain(Table::Magazin);
    ASSERT_EQ(station().reget(plain, second), 0);
    ASSERT_EQ(other().reget(theirs, second), 0);
    ASSERT_EQ(other().put(theirs), 0);
    // With no watch, the last writer wins without notice.
    EXPECT_EQ(station().put(plain), 0);
}

TEST_F(PostgresStoreTest, WritesOfAnotherStationShowFromTheNextBatch) {
    ASSERT_EQ(station().create(Table::Magazin), 0);
    ASSERT_EQ(station().open(Table::Magazin), 0);
    ASSERT_EQ(other().open(Table::Magazin), 0);
    ASSERT_EQ(station().begin({Table::Magazin}, 1000), 0);
    // Numbers padded to three digits, 000 to 099, make the order of the text the same as the order
    // of adding.
    for (int i = 0; i < 100; ++i)
        addShop(station(), QStringLiteral("Магазин %1").arg(i, 3, 10, QLatin1Char('0')));
    ASSERT_EQ(station().commit(), 0);

    View v(Table::Magazin, MAG::MAG_KEY);
    Record r(Table::Magazin);
    ASSERT_EQ(v.set(), 0);
    // Reads 000 to 004, so 95 of the 100 shops are still ahead. The view has also fetched some of
    // those already, and a shop added among them would not be met.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(v.next(r), 0);
    const std::int64_t fifth = r.rowId();
    // Behind the view, and ahead of what it read ahead: only what lies ahead is met, and
    // a record removed there is not.
    addShop(other(), QStringLiteral("Астра"));
    addShop(other(), QStringLiteral("Магазин 050а"));
    const std::int64_t last = addShop(other(), QStringLiteral("Ястреб"));
    Record gone(Table::Magazin);
    // Row ids follow the order of adding, so 50 after the fifth is the 55th shop, number 054. It
    // lies far enough ahead not to have been fetched yet.
    ASSERT_EQ(other().reget(gone, fifth + 50), 0);
    ASSERT_EQ(other().remove(gone), 0);
    QStringList read;
    while (v.next(r) == 0)
        read << r.text(MAG::MAGAZIN);
    EXPECT_FALSE(read.contains(QStringLiteral("Астра")));
    EXPECT_TRUE(read.contains(QStringLiteral("Магазин 050а")));
    EXPECT_FALSE(read.contains(gone.text(MAG::MAGAZIN)));
    // The next() that finds no more records leaves r alone, so it still holds the last shop read.
    EXPECT_EQ(r.rowId(), last);
    // 95 shops were ahead, one of them was removed, and two were added ahead of the view: 96. The
    // third addition sorts before them and is not met.
    EXPECT_EQ(read.size(), 95 - 1 + 2);
    // Placed again, the view reads everything as it now is.
    ASSERT_EQ(v.set(), 0);
    ASSERT_EQ(v.next(r), 0);
    EXPECT_EQ(r.text(MAG::MAGAZIN), QStringLiteral("Астра"));
}

TEST_F(PostgresStoreTest, ALockOfAnotherStationIsWaitedForAndReported) {
    ASSERT_EQ(station().create(Table::Nezaj), 0);
    ASSERT_EQ(station().create(Table::Prais), 0);
    ASSERT_EQ(station().open(Table::Nezaj), 0);
    ASSERT_EQ(station().open(Table::Prais), 0);
    ASSERT_EQ(other().open(Table::Nezaj), 0);
    ASSERT_EQ(other().open(Table::Prais), 0);
    ASSERT_EQ(station().begin({Table::Nezaj}, 1000), 0);

    QElapsedTimer clock;
    clock.start();
    // The free table is named first, so this also tests that a lock gained before the refusal is
    // given back.
    EXPECT_EQ(other().begin({Table::Prais, Table::Nezaj}, 700), Err::Locked);
    // Refused only after the full wait asked for, not at the first sign of the lock.
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_FALSE(other().inTransaction());
    // Nothing is held after the failed begin: the other table is free for this station.
    ASSERT_EQ(station().commit(), 0);
    ASSERT_EQ(station().begin({Table::Prais}, 1000), 0);
    ASSERT_EQ(station().rollback(), 0);

    // A write outside a transaction waits the ordinary two seconds.
    ASSERT_EQ(station().begin({Table::Nezaj}, 1000), 0);
    Record order(Table::Nezaj);
    order.setText(NEZ::MAGAZIN, QStringLiteral("Ромашка"));
    clock.restart();
    EXPECT_EQ(other().add(order), Err::Locked);
    EXPECT_GE(clock.elapsed(), 2000);
    ASSERT_EQ(station().rollback(), 0);
    // The same record is accepted once the lock is gone: the refusal spoiled neither it nor the
    // connection.
    EXPECT_EQ(other().add(order), 0);
    ASSERT_EQ(other().begin({Table::Nezaj, Table::Prais}, 1000), 0);
    ASSERT_EQ(other().commit(), 0);
}

TEST_F(PostgresStoreTest, CommitsOfAnotherStationAreAnnounced) {
    ASSERT_EQ(station().create(Table::Magazin), 0);
    ASSERT_EQ(station().create(Table::Prais), 0);
    ASSERT_EQ(station().open(Table::Magazin), 0);
    ASSERT_EQ(other().open(Table::Magazin), 0);
    ASSERT_EQ(other().open(Table::Prais), 0);
    QCoreApplication::processEvents(); // what earlier cases of this program left behind
    Announcements heard;

    // This station's write reaches the other one; its own connection, which hears it
    // too, keeps it to itself.
    addShop(station(), QStringLiteral("Ромашка"));
    ASSERT_TRUE(processEventsUntil([&] { return heard.count(Table::Magazin) >= 1; }));
    runAStatement(station(), Table::Magazin);
    runAStatement(other(), Table::Magazin);
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(heard.count(Table::Magazin), 1);

    // A transaction announces its tables when it commits, and not when it is rolled back.
    ASSERT_EQ(other().begin({Table::Prais}, 1000), 0);
    Record line(Table::Prais);
    line.setText(PRA::MAGAZIN, QStringLiteral("Ромашка"));
    ASSERT_EQ(other().add(line), 0);
    ASSERT_EQ(other().rollback(), 0);
    runAStatement(station(), Table::Magazin);
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(heard.count(Table::Prais), 0);
    ASSERT_EQ(other().begin({Table::Prais}, 1000), 0);
    ASSERT_EQ(other().add(line), 0);
    ASSERT_EQ(other().add(line), 0);
    ASSERT_EQ(other().commit(), 0);
    ASSERT_TRUE(processEventsUntil([&] { return heard.count(Table::Prais) >= 1; }));
    runAStatement(station(), Table::Magazin);
    runAStatement(other(), Table::Prais);
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(heard.count(Table::Prais), 1);
    EXPECT_EQ(heard.count(Table::Magazin), 1);
}

TEST_F(PostgresStoreTest, AStationWhoseConnectionWasLostConnectsAnew) {
    ASSERT_EQ(station().create(Table::Magazin), 0);
    ASSERT_EQ(station().open(Table::Magazin), 0);
    ASSERT_EQ(other().open(Table::Magazin), 0);
    addShop(station(), QStringLiteral("Ромашка"));
    // The server ends both stations' connections, as when it restarts.
    sql(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE "
                       "usename = current_user AND pid <> pg_backend_pid()"));
    QCoreApplication::processEvents();

    // The first statement meets the loss and reports it; the next ones work again, on a
    // connection that hears the announcements as before.
    Record shop(Table::Magazin);
    shop.setText(MAG::MAGAZIN, QStringLiteral("Колосок"));
    const StoreError lost = station().add(shop);
    EXPECT_EQ(lost.code, Err::FileSystem);
    EXPECT_FALSE(lost.fsText.isEmpty());
    EXPECT_EQ(recordCount(station(), Table::Magazin), 1);
    EXPECT_TRUE(station().isOpen(Table::Magazin));
    runAStatement(other(), Table::Magazin);
    QCoreApplication::processEvents();
    Announcements heard;
    addShop(other(), QStringLiteral("Колосок"));
    EXPECT_TRUE(processEventsUntil([&] { return heard.count(Table::Magazin) >= 1; }));

    // Lost inside a transaction: the transaction is gone, and so is what it wrote.
    ASSERT_EQ(station().begin({Table::Magazin}, 1000), 0);
    addShop(station(), QStringLiteral("Астра"));
    sql(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE "
                       "usename = current_user AND pid <> pg_backend_pid()"));
    EXPECT_NE(station().commit(), 0);
    EXPECT_FALSE(station().inTransaction());
    EXPECT_EQ(recordCount(station(), Table::Magazin), 2);
}

TEST_F(PostgresStoreTest, TwoStationsCreatingTheTablesAtOnceMakeEachOnce) {
    if (childRole() == QLatin1String("creator")) {
        const std::unique_ptr<PostgresStore> s =
            connectTo(PostgresServer::addressIn(qEnvironmentVariable("LURM_TEST_DIR")));
        ASSERT_TRUE(s);
        say("ready");
        // Returns when the parent closes the child's input, which puts both sides at the start
        // together.
        waitForParent();
        for (Table t : allTables)
            std::printf("created %s %d\n", tableDef(t).label, s->create(t).code);
        // Output to a pipe is buffered, so it is pushed out before the parent looks for these
        // lines.
        std::fflush(stdout);
        return;
    }
    ChildProcess child(ChildOptions(QStringLiteral("creator"), m_server->address().host));
    ASSERT_TRUE(child.waitForLine(QStringLiteral("ready")));
    child.closeInput(); // both go at once
    // Whichever station comes second to a table must get 0 as well, as if it had made the table
    // itself.
    for (Table t : allTables)
        EXPECT_EQ(station().create(t), 0) << tableDef(t).label;
    const ChildResult r = child.finish();
    for (Table t : allTables) {
        // The space before and the line break after the 0 make it the whole code, so a code that
        // merely contains a 0 does not pass.
        EXPECT_TRUE(r.output.contains(
            QStringLiteral("created %1 0\n").arg(QString::fromLatin1(tableDef(t).label))))
            << r.output.toStdString();
        // Opening checks columns and keys, so a table made twice over or only in part would be
        // refused here.
        EXPECT_EQ(station().open(t), 0) << tableDef(t).label;
    }
}

TEST_F(PostgresStoreTest, AStationKilledInItsTransactionLeavesNothingHalfDone) {
    if (childRole() == QLatin1String("station")) {
        const std::unique_ptr<PostgresStore> s =
            connectTo(PostgresServer::addressIn(qEnvironmentVariable("LURM_TEST_DIR")));
        ASSERT_TRUE(s);
        ASSERT_EQ(s->open(Table::Nezaj), 0);
        ASSERT_EQ(s->open(Table::Prais), 0);
        ASSERT_EQ(s->begin({Table::Nezaj, Table::Prais}, 5000), 0);
        Record order(Table::Nezaj);
        order.setText(NEZ::MAGAZIN, QStringLiteral("Ромашка"));
        ASSERT_EQ(s->add(order), 0);
        Record line(Table::Prais);
        line.setText(PRA::MAGAZIN, QStringLiteral("Ромашка"));
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(s->add(line), 0);
        say("holding");
        waitForParent();
        return;
    }
    ASSERT_EQ(station().create(Table::Nezaj), 0);
    ASSERT_EQ(station().create(Table::Prais), 0);
    ASSERT_EQ(station().open(Table::Nezaj), 0);
    ASSERT_EQ(station().open(Table::Prais), 0);
    {
        ChildProcess child(ChildOptions(QStringLiteral("station"), m_server->address().host));
        ASSERT_TRUE(child.waitForLine(QStringLiteral("holding")));
        EXPECT_EQ(station().begin({Table::Nezaj}, 300), Err::Locked);
        EXPECT_EQ(recordCount(station(), Table::Prais), 0);
        child.kill();
        child.finish();
    }
    ASSERT_EQ(station().recover(Table::Nezaj, 10), 0);
    ASSERT_EQ(station().begin({Table::Nezaj, Table::Prais}, 10000), 0);
    EXPECT_EQ(recordCount(station(), Table::Nezaj), 0);
    EXPECT_EQ(recordCount(station(), Table::Prais), 0);
    Record order(Table::Nezaj);
    ASSERT_EQ(station().add(order), 0);
    ASSERT_EQ(station().commit(), 0);
    EXPECT_EQ(recordCount(station(), Table::Nezaj), 1);
}
