// Tables written with an earlier layout of their fields open with the present one: the
// products of a program without VAT rates take 10 %, the shops of a program with 10-digit
// ИНН and without КПП or consignee's address keep their records, positions and keys and
// take 12-digit numbers afterwards. The tables are made as the previous version of the
// program left them (its SQLite file, as the sqlite3 tool dumps it, or its server table),
// on the back end of this run.

#include "data/open.h"
#include "data/record.h"
#include "data/store.h"
#include "fake_presenter.h"
#include "postgres_server.h"
#include "sqlite_file.h"
#include "table_sql.h"
#include "work_dir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace lurm;
using namespace lurm::test;

namespace {

Store& store() {
    return Store::instance();
}

// The previous version's files: one product (and the position of one deleted since),
// one shop.
const char* const oldSqliteProducts = R"(
PRAGMA application_id=1280660045;
PRAGMA user_version=1478200358;
CREATE TABLE lurm (id INTEGER PRIMARY KEY AUTOINCREMENT, ver INTEGER NOT NULL DEFAULT 1, lurm TEXT(25) NOT NULL DEFAULT '', n BYTE NOT NULL DEFAULT 0, sort TEXT(3) NOT NULL DEFAULT '', styc TEXT(3) NOT NULL DEFAULT '', ves DECIMAL(3,2) NOT NULL DEFAULT 0, cena1 DECIMAL(3,2) NOT NULL DEFAULT 0, cena DECIMAL(3,2) NOT NULL DEFAULT 0, stand TEXT(35) NOT NULL DEFAULT '', lurm_fold TEXT NOT NULL DEFAULT '');
INSERT INTO lurm VALUES(1,1,'Батон нарезной',1,'в/с','шт.',40,145,160,'ГОСТ 27844-88','БАТОН НАРЕЗНОЙ');
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('lurm',2);
CREATE INDEX lur_lur_key ON lurm (lurm_fold, id);
CREATE INDEX lur_n_key ON lurm (n, id);
CREATE TRIGGER lurm_version AFTER UPDATE OF lurm, n, sort, styc, ves, cena1, cena, stand ON lurm BEGIN UPDATE lurm SET ver = old.ver + 1 WHERE id = old.id; END;
)";

const char* const oldSqliteShops = R"(
PRAGMA application_id=1280660045;
PRAGMA user_version=1439920689;
CREATE TABLE magazin (id INTEGER PRIMARY KEY AUTOINCREMENT, ver INTEGER NOT NULL DEFAULT 1, region TEXT(20) NOT NULL DEFAULT '', magazin TEXT(20) NOT NULL DEFAULT '', upakovka BYTE NOT NULL DEFAULT 0, adrec TEXT(35) NOT NULL DEFAULT '', telefon TEXT(10) NOT NULL DEFAULT '', pash_sh TEXT(20) NOT NULL DEFAULT '', bank TEXT(30) NOT NULL DEFAULT '', vill TEXT(20) NOT NULL DEFAULT '', inn TEXT(10) NOT NULL DEFAULT '', okohx TEXT(5) NOT NULL DEFAULT '', okpo TEXT(8) NOT NULL DEFAULT '', magazin_fold TEXT NOT NULL DEFAULT '');
INSERT INTO magazin VALUES(1,1,'Центральный','Ромашка',1,'ул. Цветочная, 5','21-23-39','40702810100010004711','Промстройбанк','Энск','7707083893','71100','40100523','РОМАШКА');
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('magazin',1);
CREATE INDEX mag_mag_key ON magazin (magazin_fold, id);
CREATE TRIGGER magazin_version AFTER UPDATE OF region, magazin, upakovka, adrec, telefon, pash_sh, bank, vill, inn, okohx, okpo ON magazin BEGIN UPDATE magazin SET ver = old.ver + 1 WHERE id = old.id; END;
)";

const char* const oldServerProducts = R"(
CREATE TABLE IF NOT EXISTS lurm_tables (name text PRIMARY KEY, relid regclass NOT NULL, layout bigint NOT NULL);
CREATE TABLE lurm (id bigserial PRIMARY KEY, ver bigint NOT NULL DEFAULT 1, lurm text COLLATE "C" NOT NULL DEFAULT '', n bigint NOT NULL DEFAULT 0, sort text COLLATE "C" NOT NULL DEFAULT '', styc text COLLATE "C" NOT NULL DEFAULT '', ves bigint NOT NULL DEFAULT 0, cena1 bigint NOT NULL DEFAULT 0, cena bigint NOT NULL DEFAULT 0, stand text COLLATE "C" NOT NULL DEFAULT '', lurm_fold text COLLATE "C" NOT NULL DEFAULT '');
CREATE INDEX lur_lur_key ON lurm (lurm_fold, id);
CREATE INDEX lur_n_key ON lurm (n, id);
INSERT INTO lurm VALUES(1,1,'Батон нарезной',1,'в/с','шт.',40,145,160,'ГОСТ 27844-88','БАТОН НАРЕЗНОЙ');
SELECT setval('lurm_id_seq', 2);
INSERT INTO lurm_tables VALUES ('lurm', 'lurm'::regclass, 1478200358);
)";

const char* const oldServerShops = R"(
CREATE TABLE IF NOT EXISTS lurm_tables (name text PRIMARY KEY, relid regclass NOT NULL, layout bigint NOT NULL);
CREATE TABLE magazin (id bigserial PRIMARY KEY, ver bigint NOT NULL DEFAULT 1, region text COLLATE "C" NOT NULL DEFAULT '', magazin text COLLATE "C" NOT NULL DEFAULT '', upakovka bigint NOT NULL DEFAULT 0, adrec text COLLATE "C" NOT NULL DEFAULT '', telefon text COLLATE "C" NOT NULL DEFAULT '', pash_sh text COLLATE "C" NOT NULL DEFAULT '', bank text COLLATE "C" NOT NULL DEFAULT '', vill text COLLATE "C" NOT NULL DEFAULT '', inn text COLLATE "C" NOT NULL DEFAULT '', okohx text COLLATE "C" NOT NULL DEFAULT '', okpo text COLLATE "C" NOT NULL DEFAULT '', magazin_fold text COLLATE "C" NOT NULL DEFAULT '');
CREATE INDEX mag_mag_key ON magazin (magazin_fold, id);
INSERT INTO magazin VALUES(1,1,'Центральный','Ромашка',1,'ул. Цветочная, 5','21-23-39','40702810100010004711','Промстройбанк','Энск','7707083893','71100','40100523','РОМАШКА');
SELECT setval('magazin_id_seq', 1);
INSERT INTO lurm_tables VALUES ('magazin', 'magazin'::regclass, 1439920689);
)";

// Puts the previous version's table of `t` where this run's store looks for it.
void writeOldTable(const WorkDir& dir, Table t, const char* sqlite, const char* server) {
    if (!onServer()) {
        QFile file(dir.file(QString::fromLatin1(tableDef(t).label) + QStringLiteral(".db")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    runOnTable(dir, t, QString::fromUtf8(onServer() ? server : sqlite));
}

Record firstRecord(Table t) {
    View view(t, 0);
    Record r(t);
    EXPECT_EQ(view.set(), 0);
    EXPECT_EQ(view.next(r), 0);
    return r;
}

} // namespace

TEST(LayoutUpgrade, ProductsOfThePreviousVersionOpenWithTheirRecordsAtTenPercent) {
    WorkDir dir;
    writeOldTable(dir, Table::Lurm, oldSqliteProducts, oldServerProducts);
    FakePresenter presenter;
    QCoro::waitFor(openCounted(Table::Lurm));
    EXPECT_TRUE(presenter.boxes.empty()) << "upgraded without a question";

    Record baton = firstRecord(Table::Lurm);
    EXPECT_EQ(baton.text(LUR::LURM), QStringLiteral("Батон нарезной"));
    EXPECT_EQ(baton.text(LUR::SORT), QStringLiteral("в/с"));
    EXPECT_EQ(baton.decimal(LUR::CENA1).toString(), QStringLiteral("1.45"));
    EXPECT_EQ(baton.decimal(LUR::CENA).toString(), QStringLiteral("1.60"));
    EXPECT_EQ(baton.text(LUR::STAND), QStringLiteral("ГОСТ 27844-88"));
    EXPECT_EQ(baton.number(LUR::NDS), 10);

    // The keys still find it; the rate is written like any field; a new product takes a
    // position never given before (the deleted product's 2 stays unused).
    Record byName(Table::Lurm);
    byName.setText(LUR::LURM, QStringLiteral("батон НАРЕЗНОЙ"));
    ASSERT_EQ(store().get(byName, LUR::LUR_KEY), 0);
    byName.setNumber(LUR::NDS, 22);
    ASSERT_EQ(store().put(byName), 0);
    Record added(Table::Lurm);
    added.setText(LUR::LURM, QStringLiteral("Торт"));
    ASSERT_EQ(store().add(added), 0);
    EXPECT_EQ(added.rowId(), 3);
    EXPECT_EQ(added.number(LUR::NDS), 10) << "a new product's rate";
    releaseCounted(Table::Lurm);

    // A station of the previous version, which knows no rate, adds a product: 10 %.
    runOnTable(dir, Table::Lurm,
               QStringLiteral("INSERT INTO lurm (lurm, n, lurm_fold) VALUES ('Сушки', 4, "
                              "'СУШКИ')"));

    // Upgraded once: the next opening finds the present layout and the values written.
    ASSERT_EQ(store().open(Table::Lurm), 0);
    EXPECT_EQ(firstRecord(Table::Lurm).number(LUR::NDS), 22);
    Record dried(Table::Lurm);
    dried.setText(LUR::LURM, QStringLiteral("Сушки"));
    ASSERT_EQ(store().get(dried, LUR::LUR_KEY), 0);
    EXPECT_EQ(dried.number(LUR::NDS), 10);
    ASSERT_EQ(store().close(Table::Lurm), 0);
}

TEST(LayoutUpgrade, ShopsOfThePreviousVersionTakeTwelveDigitsAKppAndADeliveryAddress) {
    WorkDir dir;
    writeOldTable(dir, Table::Magazin, oldSqliteShops, oldServerShops);
    ASSERT_EQ(store().open(Table::Magazin), 0);
    Record shop = firstRecord(Table::Magazin);
    EXPECT_EQ(shop.text(MAG::MAGAZIN), QStringLiteral("Ромашка"));
    EXPECT_EQ(shop.number(MAG::UPAKOVKA), 1);
    EXPECT_EQ(shop.text(MAG::ADREC), QStringLiteral("ул. Цветочная, 5"));
    EXPECT_EQ(shop.text(MAG::INN), QStringLiteral("7707083893"));
    EXPECT_EQ(shop.text(MAG::OKPO), QStringLiteral("40100523"));
    EXPECT_EQ(shop.text(MAG::KPP), QString());
    EXPECT_EQ(shop.text(MAG::DOSTAVKA), QString());

    shop.setText(MAG::INN, QStringLiteral("500100732259"));
    shop.setText(MAG::KPP, QStringLiteral("770701001"));
    shop.setText(MAG::DOSTAVKA, QStringLiteral("ул. Складская, 1"));
    ASSERT_EQ(store().put(shop), 0);
    ASSERT_EQ(store().close(Table::Magazin), 0);
    ASSERT_EQ(store().open(Table::Magazin), 0);
    Record again(Table::Magazin);
    again.setText(MAG::MAGAZIN, QStringLiteral("РОМАШКА"));
    ASSERT_EQ(store().get(again, MAG::MAG_KEY), 0);
    EXPECT_EQ(again.text(MAG::INN), QStringLiteral("500100732259"));
    EXPECT_EQ(again.text(MAG::KPP), QStringLiteral("770701001"));
    EXPECT_EQ(again.text(MAG::DOSTAVKA), QStringLiteral("ул. Складская, 1"));
    ASSERT_EQ(store().close(Table::Magazin), 0);
}

TEST(LayoutUpgrade, ATableOfNoLayoutTheProgramEverWroteIsStillRefused) {
    WorkDir dir;
    QString products = QString::fromUtf8(onServer() ? oldServerProducts : oldSqliteProducts);
    products.replace(QStringLiteral("1478200358"), QStringLiteral("12345"));
    if (!onServer()) {
        QFile file(dir.file(QStringLiteral("LURM.db")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    runOnTable(dir, Table::Lurm, products);
    EXPECT_EQ(store().open(Table::Lurm).code, Err::LayoutMismatch);
}
