// The SQLite back end on real files in a temporary working directory: the files, their
// layout and keys, damage, and what plain SQLite sees of them. What every back end does is
// in the store contract (test_store_contract.cpp).

#include "data/sqlite/internal.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "record_count.h"
#include "sqlite_file.h"
#include "store_steps.h"
#include "work_dir.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace lurm;
using lurm::test::addLine;
using lurm::test::createAndOpen;
using lurm::test::recordCount;
using lurm::test::SqliteFile;
using lurm::test::store;
using lurm::test::WorkDir;

namespace {} // namespace

TEST(StoreFiles, CreateOpenCloseAndMissingFile) {
    WorkDir dir;
    EXPECT_EQ(store().open(Table::Region), Err::FileNotFound);
    EXPECT_FALSE(store().isOpen(Table::Region));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("REGION.db"))))
        << "a missing file must be reported, not created";

    ASSERT_EQ(store().create(Table::Region), 0);
    EXPECT_TRUE(QFileInfo::exists(dir.file(SqliteStore::instance().fileName(Table::Region))));
    EXPECT_FALSE(store().isOpen(Table::Region));
    ASSERT_EQ(store().open(Table::Region), 0);
    EXPECT_TRUE(store().isOpen(Table::Region));
    EXPECT_EQ(store().open(Table::Region), Err::AlreadyOpen);
    EXPECT_TRUE(store().isOpen(Table::Region));
    // Creating a file that exists with the same layout changes nothing.
    EXPECT_EQ(store().create(Table::Region), 0);

    Record r(Table::Region);
    r.setText(REG::REGION, QStringLiteral("Заречный"));
    ASSERT_EQ(store().add(r), 0);
    EXPECT_EQ(store().close(Table::Region), 0);
    EXPECT_FALSE(store().isOpen(Table::Region));
    EXPECT_EQ(store().close(Table::Region), Err::NotOpen);
    EXPECT_EQ(store().add(r), Err::NotOpen);

    ASSERT_EQ(store().open(Table::Region), 0);
    EXPECT_EQ(recordCount(store(), Table::Region), 1);
}

// The bakery has more tables than SQLite attaches files at once: as many as it attaches
// are open side by side, one more is refused (53) until one of them closes.
TEST(StoreFiles, EveryTableCanBeOpenedAtOnceAndIsPlainSqlite) {
    WorkDir dir;
    // A day's windows may hold every table open in the one connection at once.
    for (Table t : allTables)
        createAndOpen(t);
    for (Table t : allTables) {
        EXPECT_TRUE(store().isOpen(t)) << tableDef(t).label;
        EXPECT_EQ(store().close(t), 0);
    }

    // The files stay readable with the ordinary sqlite3 tool: no custom collation,
    // rollback journal, the folded key copy beside the field.
    SqliteFile file(dir.file(QStringLiteral("PRAIS.db")));
    EXPECT_EQ(file.column(QStringLiteral("PRAGMA journal_mode")),
              QStringList{QStringLiteral("delete")});
    EXPECT_TRUE(file.objects("index").contains(QStringLiteral("pra_mag_key")));
    EXPECT_EQ(file.exec(QStringLiteral("INSERT INTO prais (data, magazin, magazin_fold) VALUES "
                                       "(5, 'x', 'X')")),
              SQLITE_OK);
    EXPECT_EQ(file.column(QStringLiteral("SELECT ver FROM prais")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(file.exec(QStringLiteral("UPDATE prais SET shtuk = 3")), SQLITE_OK);
    EXPECT_EQ(file.column(QStringLiteral("SELECT ver FROM prais")),
              QStringList{QStringLiteral("2")})
        << "every update bumps the version, whoever writes";
}

TEST(StoreLayout, FileWithOtherFieldsIsRefused) {
    WorkDir dir;
    ASSERT_EQ(store().create(Table::Region), 0);
    ASSERT_EQ(store().create(Table::Syrje), 0);
    {
        // The same file, but one field wider than the definition says.
        SqliteFile f(dir.file(QStringLiteral("REGION.db")));
        ASSERT_EQ(f.exec(QStringLiteral(
                      "DROP TABLE region; CREATE TABLE region (id INTEGER PRIMARY KEY "
                      "AUTOINCREMENT, ver INTEGER, region TEXT(30), region_fold TEXT)")),
                  SQLITE_OK);
        // Fields in another order, header untouched.
        SqliteFile g(dir.file(QStringLiteral("SYRJE.db")));
        ASSERT_EQ(g.exec(QStringLiteral(
                      "DROP TABLE syrje; CREATE TABLE syrje (id INTEGER PRIMARY KEY "
                      "AUTOINCREMENT, ver INTEGER, syrje TEXT(20), n BYTE, syrje_fold TEXT)")),
                  SQLITE_OK);
    }
    EXPECT_EQ(store().open(Table::Region), Err::LayoutMismatch);
    EXPECT_EQ(store().open(Table::Syrje), Err::LayoutMismatch);
    EXPECT_FALSE(store().isOpen(Table::Syrje));

    // A file made by someone else altogether, and one that is not a database.
    QFile(dir.file(QStringLiteral("LURM.db"))).open(QIODevice::WriteOnly);
    SqliteFile(dir.file(QStringLiteral("LURM.db"))).exec(QStringLiteral("CREATE TABLE lurm (x)"));
    EXPECT_EQ(store().open(Table::Lurm), Err::LayoutMismatch);
    QFile junk(dir.file(QStringLiteral("RECEPT.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'z'));
    junk.close();
    EXPECT_EQ(store().open(Table::Recept), Err::LayoutMismatch);
    // Rebuilding keys cannot mend fields.
    EXPECT_EQ(store().rebuildKeys(Table::Syrje), Err::LayoutMismatch);
}

TEST(StoreLayout, MissingOrAlteredKeyIsReportedAndRebuilt) {
    WorkDir dir;
    createAndOpen(Table::Prais);
    addLine(QStringLiteral("Ромашка"), 1);
    addLine(QStringLiteral("астра"), 1);
    ASSERT_EQ(store().close(Table::Prais), 0);
    ASSERT_EQ(store().create(Table::Magazin), 0);
    {
        SqliteFile f(dir.file(QStringLiteral("PRAIS.db")));
        ASSERT_EQ(f.exec(QStringLiteral("DROP INDEX pra_lur_key")), SQLITE_OK);
        // The folded copy edited by hand with the sqlite3 tool: a rebuild puts it right.
        ASSERT_EQ(f.exec(QStringLiteral("UPDATE prais SET magazin_fold = 'zzz'")), SQLITE_OK);
        SqliteFile g(dir.file(QStringLiteral("MAGAZIN.db")));
        ASSERT_EQ(
            g.exec(QStringLiteral("DROP INDEX mag_mag_key; CREATE INDEX mag_mag_key ON magazin "
                                  "(magazin, id)")),
            SQLITE_OK);
    }
    EXPECT_EQ(store().open(Table::Prais), Err::KeysInvalid);
    EXPECT_EQ(store().open(Table::Magazin), Err::KeysInvalid);
    ASSERT_EQ(store().rebuildKeys(Table::Prais), 0);
    ASSERT_EQ(store().rebuildKeys(Table::Magazin), 0);
    ASSERT_EQ(store().open(Table::Prais), 0);
    ASSERT_EQ(store().open(Table::Magazin), 0);

    View v(Table::Prais, PRA::MAG_KEY);
    Record r(Table::Prais);
    ASSERT_EQ(v.next(r), 0);
    EXPECT_EQ(r.text(PRA::MAGAZIN), QStringLiteral("астра"));
    r.setText(PRA::MAGAZIN, QStringLiteral("РОМАШКА"));
    ASSERT_EQ(store().get(r, PRA::MAG_KEY), 0);
    EXPECT_EQ(r.text(PRA::MAGAZIN), QStringLiteral("Ромашка"));
}

TEST(StoreLayout, DamagedIndexFoundDuringWorkIs46) {
    WorkDir dir;
    createAndOpen(Table::Prais);
    const std::int64_t id = addLine(QStringLiteral("Ромашка"), 1);
    ASSERT_EQ(store().close(Table::Prais), 0);
    {
        // Swap the pages of two indexes of the same shape: the schema still reads right,
        // but the entries are not where a delete looks for them.
        SqliteFile f(dir.file(QStringLiteral("PRAIS.db")));
        const QStringList roots =
            f.column(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name IN "
                                    "('pra_mag_key', 'pra_mag_lur_key') ORDER BY name"));
        ASSERT_EQ(roots.size(), 2);
        ASSERT_EQ(
            f.exec(QStringLiteral(
                       "PRAGMA writable_schema = ON; "
                       "UPDATE sqlite_schema SET rootpage = %1 WHERE name = 'pra_mag_key'; "
                       "UPDATE sqlite_schema SET rootpage = %2 WHERE name = 'pra_mag_lur_key'; "
                       "PRAGMA writable_schema = OFF")
                       .arg(roots[1], roots[0])),
            SQLITE_OK);
    }
    ASSERT_EQ(store().open(Table::Prais), 0);
    Record r(Table::Prais);
    ASSERT_EQ(store().reget(r, id), 0);
    EXPECT_EQ(store().remove(r), Err::KeysInvalid);
    ASSERT_EQ(store().close(Table::Prais), 0);
    ASSERT_EQ(store().rebuildKeys(Table::Prais), 0);
    ASSERT_EQ(store().open(Table::Prais), 0);
    EXPECT_EQ(store().remove(r), 0);
}

TEST(StoreViews, UnusableFilterIsReportedWhenTheViewIsSet) {
    WorkDir dir;
    createAndOpen(Table::Prais);
    addLine(QStringLiteral("Ромашка"), 1);
    // No filter of the language can name what the table lacks; the SQL itself can.
    SqliteView v(
        Table::Prais, PRA::MAG_KEY,
        storage::SqlFilter{QStringLiteral("no_such_field = ?"), {[] { return QVariant(1); }}});
    const StoreError refused = v.set();
    EXPECT_EQ(refused.code, Err::InvalidFilter);
    EXPECT_TRUE(refused.text.startsWith(QStringLiteral("Invalid Filter: "))) << refused;
    v.setFilter({}); // as a list does: go on without the filter
    ASSERT_EQ(v.set(), 0);
    Record r(Table::Prais);
    EXPECT_EQ(v.next(r), 0);

    // A view on a table that is not open says so.
    View closed(Table::Region, REG::REG_KEY);
    EXPECT_EQ(closed.set(), Err::NotOpen);
    Record region(Table::Region);
    EXPECT_EQ(closed.next(region), Err::NotOpen);
}

TEST(StoreFiles, RecoverWithoutALockAndAnotherDirectory) {
    WorkDir dir;
    EXPECT_EQ(store().recover(Table::Syrje, 1), Err::FileNotFound);
    ASSERT_EQ(store().create(Table::Syrje), 0);
    EXPECT_EQ(store().recover(Table::Syrje, 1), 0);
    ASSERT_EQ(store().open(Table::Syrje), 0);

    // Pointing the store elsewhere closes what was open in the old directory.
    WorkDir other;
    EXPECT_EQ(SqliteStore::instance().directory(), other.path());
    EXPECT_FALSE(store().isOpen(Table::Syrje));
    EXPECT_EQ(store().open(Table::Syrje), Err::FileNotFound);
}

TEST(StoreFiles, CreateNeverOverwritesAnotherFile) {
    WorkDir dir;
    QFile(dir.file(QStringLiteral("REGION.db"))).open(QIODevice::WriteOnly);
    {
        SqliteFile f(dir.file(QStringLiteral("REGION.db")));
        ASSERT_EQ(f.exec(QStringLiteral("CREATE TABLE notes (x); INSERT INTO notes VALUES (1)")),
                  SQLITE_OK);
    }
    const StoreError created = store().create(Table::Region);
    EXPECT_EQ(created.code, Err::FileSystem);
    EXPECT_EQ(created.fsCode, EEXIST);
    SqliteFile f(dir.file(QStringLiteral("REGION.db")));
    EXPECT_EQ(f.column(QStringLiteral("SELECT x FROM notes")), QStringList{QStringLiteral("1")});
}

TEST(StoreFiles, CommittedWritesAreInTheFiles) {
    WorkDir dir;
    createAndOpen(Table::Nezaj);
    createAndOpen(Table::Prais);
    ASSERT_EQ(store().begin({Table::Nezaj, Table::Prais}, 1000), 0);
    Record order(Table::Nezaj);
    order.setText(NEZ::MAGAZIN, QStringLiteral("Ромашка"));
    ASSERT_EQ(store().add(order), 0);
    addLine(QStringLiteral("Ромашка"), 1);
    ASSERT_EQ(store().commit(), 0);
    // Another connection sees both.
    SqliteFile nezaj(dir.file(QStringLiteral("NEZAJ.db")));
    EXPECT_EQ(nezaj.column(QStringLiteral("SELECT count(*) FROM nezaj")),
              QStringList{QStringLiteral("1")});
    // Outside a transaction every write commits on its own.
    addLine(QStringLiteral("Ромашка"), 2);
    SqliteFile prais(dir.file(QStringLiteral("PRAIS.db")));
    EXPECT_EQ(prais.column(QStringLiteral("SELECT count(*) FROM prais")),
              QStringList{QStringLiteral("2")});
}
