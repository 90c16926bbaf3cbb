// Saving and deleting records through the integrity routines: the two cascading
// deletes, rollback of a failed cascade, another station's change, another station's
// long transaction, and a writer killed in the middle of a cascade.

#include "child_process.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "failing_store.h"
#include "fake_presenter.h"
#include "fault_vfs.h"
#include "record_count.h"
#include "sqlite_file.h"
#include "work_dir.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <tuple>

using namespace lurm;
using namespace lurm::test;

namespace {

Store& store() {
    return Store::instance();
}

QString qs(const char* s) {
    return QString::fromUtf8(s);
}

const std::int64_t day1 = QDate(2024, 3, 4).toJulianDay();
const std::int64_t day2 = QDate(2024, 3, 5).toJulianDay();

// Every record of a table, in the order of key `key`.
std::vector<Record> rows(Table t, int key = 0) {
    std::vector<Record> all;
    View view(t, key);
    EXPECT_EQ(view.set(), 0);
    Record r(t);
    while (view.next(r) == Err::None)
        all.push_back(r);
    return all;
}

// "field/field" of every record of a table in key order, e.g. "Хлеб/Соль".
QStringList listed(Table t, int f1, int f2, int key = 0) {
    QStringList out;
    for (const Record& r : rows(t, key)) {
        const auto show = [&](int f) {
            return r.def().fields[f].type == FieldType::String ? r.text(f)
                                                               : QString::number(r.number(f));
        };
        out << show(f1) + QLatin1Char('/') + show(f2);
    }
    return out;
}

void add(Record& r) {
    ASSERT_EQ(store().add(r), 0);
}

// Stores a new record and gives it back with its identity, as a list holds it after
// reading it.
Record addStored(Table t, std::initializer_list<std::pair<int, QString>> texts,
                 std::initializer_list<std::pair<int, std::int64_t>> numbers = {}) {
    Record r(t);
    for (const auto& [field, value] : texts)
        r.setText(field, value);
    for (const auto& [field, value] : numbers)
        r.setNumber(field, value);
    add(r);
    return r;
}

void addLine(const char* product, const char* material) {
    Record r(Table::Nerecept);
    r.setText(NER::LURM, qs(product));
    r.setText(NER::SYRJE, qs(material));
    add(r);
}

void addOrderLine(const char* shop, std::int64_t date, const char* product) {
    Record r(Table::Prais);
    r.setText(PRA::MAGAZIN, qs(shop));
    r.setNumber(PRA::DATA, date);
    r.setText(PRA::LURM, qs(product));
    add(r);
}

// Reads the record at its position again with watching set, as a list does before it
// calls the form.
void readForChange(Record& r) {
    ASSERT_EQ(store().reget(r, r.rowId()), 0);
    ASSERT_EQ(store().watch(r), 0);
}

int run(QCoro::Task<int> task) {
    return QCoro::waitFor(std::move(task));
}

} // namespace

TEST(Cascade, RecipeDeleteTakesExactlyItsLinesPastCaseTwins) {
    WorkDir dir;
    FakePresenter presenter;
    TableUse tables({Table::Recept, Table::Nerecept});
    QCoro::waitFor(tables.open());
    addStored(Table::Recept, {{REC::LURM, qs("ХЛЕБ")}});
    // In key order the lines of the twin come before, between and after the real ones.
    addLine("Батон", "Мука");
    addLine("ХЛЕБ", "Мука");
    addLine("Хлеб", "Мука");
    addLine("ХЛЕБ", "Соль");
    addLine("Хлеб", "Соль");
    addLine("Хлеб", "Дрожжи");
    addLine("хлеб", "Вода");
    addLine("Хлеба", "Мука");
    const Record recipe = addStored(Table::Recept, {{REC::LURM, qs("Хлеб")}});

    EXPECT_EQ(run(deleteRecord(recipe)), Integrity::Done);
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_EQ(listed(Table::Nerecept, NER::LURM, NER::SYRJE),
              (QStringList{qs("Батон/Мука"), qs("ХЛЕБ/Мука"), qs("ХЛЕБ/Соль"), qs("хлеб/Вода"),
                           qs("Хлеба/Мука")}));
    EXPECT_EQ(listed(Table::Recept, REC::LURM, REC::VYHOD), QStringList{qs("ХЛЕБ/0")});
    EXPECT_EQ(useCount(Table::Nerecept), 1); // the cascade gave back what it took

    // A recipe without lines is deleted all the same.
    const Record bare = addStored(Table::Recept, {{REC::LURM, qs("Сушки")}});
    EXPECT_EQ(run(deleteRecord(bare)), Integrity::Done);
    EXPECT_EQ(recordCount(store(), Table::Recept), 1);
    EXPECT_EQ(recordCount(store(), Table::Nerecept), 5);
}

TEST(Cascade, OrderDeleteTakesTheLinesOfThatShopAndDateOnly) {
    WorkDir dir;
    FakePresenter presenter;
    TableUse tables({Table::Nezaj, Table::Prais});
    QCoro::waitFor(tables.open());
    addStored(Table::Nezaj, {{NEZ::MAGAZIN, qs("Колос")}}, {{NEZ::DATA, day2}});
    addOrderLine("Аист", day1, "Батон");
    addOrderLine("КОЛОС", day1, "Батон");
    addOrderLine("Колос", day1, "Батон");
    addOrderLine("Колос", day2, "Батон");
    addOrderLine("Колос", day1, "Хлеб");
    addOrderLine("КОЛОС", day1, "Хлеб");
    addOrderLine("Колос", day1, "Сушки");
    addOrderLine("Колосок", day1, "Батон");
    const Record order =
        addStored(Table::Nezaj, {{NEZ::MAGAZIN, qs("Колос")}}, {{NEZ::DATA, day1}});

    EXPECT_EQ(run(deleteRecord(order)), Integrity::Done);
    EXPECT_TRUE(presenter.boxes.empty());
    const QString d1 = QString::number(day1), d2 = QString::number(day2);
    EXPECT_EQ(listed(Table::Prais, PRA::MAGAZIN, PRA::DATA, PRA::MAG_KEY),
              (QStringList{qs("Аист/") + d1, qs("КОЛОС/") + d1, qs("КОЛОС/") + d1,
                           qs("Колос/") + d2, qs("Колосок/") + d1}));
    EXPECT_EQ(listed(Table::Nezaj, NEZ::MAGAZIN, NEZ::DATA), QStringList{qs("Колос/") + d2});
}

TEST(Cascade, NoOtherLinkCascadesOrRestricts) {
    WorkDir dir;
    FakePresenter presenter;
    TableUse tables({Table::Lurm, Table::Recept, Table::Nerecept, Table::Magazin, Table::Nezaj,
                     Table::Prais, Table::Region});
    QCoro::waitFor(tables.open());
    addStored(Table::Recept, {{REC::LURM, qs("Хлеб")}});
    addLine("Хлеб", "Мука");
    addStored(Table::Nezaj, {{NEZ::MAGAZIN, qs("Колос")}}, {{NEZ::DATA, day1}});
    addOrderLine("Колос", day1, "Хлеб");
    const Record region = addStored(Table::Region, {{REG::REGION, qs("Северный")}});
    Record shop =
        addStored(Table::Magazin, {{MAG::MAGAZIN, qs("Колос")}, {MAG::REGION, qs("Северный")}});
    const Record product = addStored(Table::Lurm, {{LUR::LURM, qs("Хлеб")}});

    // Deleting the product and the region leaves everything that names them.
    EXPECT_EQ(run(deleteRecord(product)), Integrity::Done);
    EXPECT_EQ(run(deleteRecord(region)), Integrity::Done);
    // Renaming the shop leaves its orders and order lines under the old name.
    readForChange(shop);
    shop.setText(MAG::MAGAZIN, qs("Колос-2"));
    EXPECT_EQ(run(updateRecord(shop)), Integrity::Done);

    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_EQ(recordCount(store(), Table::Lurm), 0);
    EXPECT_EQ(recordCount(store(), Table::Region), 0);
    EXPECT_EQ(listed(Table::Recept, REC::LURM, REC::VYHOD), QStringList{qs("Хлеб/0")});
    EXPECT_EQ(listed(Table::Nerecept, NER::LURM, NER::SYRJE), QStringList{qs("Хлеб/Мука")});
    EXPECT_EQ(listed(Table::Nezaj, NEZ::MAGAZIN, NEZ::DATA),
              QStringList{qs("Колос/") + QString::number(day1)});
    EXPECT_EQ(listed(Table::Prais, PRA::MAGAZIN, PRA::LURM), QStringList{qs("Колос/Хлеб")});
    EXPECT_EQ(listed(Table::Magazin, MAG::MAGAZIN, MAG::REGION),
              QStringList{qs("Колос-2/Северный")});
}

// The second of three composition lines cannot be deleted.
TEST(Cascade, FailedLineDeleteRollsBackTheWholeDelete) {
    WorkDir dir;
    FakePresenter presenter;
    {
        TableUse tables({Table::Recept, Table::Nerecept});
        QCoro::waitFor(tables.open());
        addLine("Хлеб", "Мука");
        addLine("Хлеб", "Соль");
        addLine("Хлеб", "Вода");
    }
    TableUse tables({Table::Recept, Table::Nerecept});
    QCoro::waitFor(tables.open());
    ASSERT_TRUE(presenter.boxes.empty()) << qPrintable(presenter.boxes[0].text);
    const Record recipe = addStored(Table::Recept, {{REC::LURM, qs("Хлеб")}});

    {
        StoreFault fault({StoreCall::Remove, Table::Nerecept, 2});
        EXPECT_EQ(run(deleteRecord(recipe)), Integrity::Failed);
    }
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].number, 17);
    EXPECT_TRUE(presenter.boxes[0].text.startsWith(QStringLiteral("An error (")));
    EXPECT_TRUE(presenter.boxes[0].text.endsWith(
        QStringLiteral(") was experienced when attempting to delete a record from the file "
                       "NeRecept.")))
        << qPrintable(presenter.boxes[0].text);
    EXPECT_FALSE(store().inTransaction());
    EXPECT_EQ(listed(Table::Recept, REC::LURM, REC::VYHOD), QStringList{qs("Хлеб/0")});
    EXPECT_EQ(listed(Table::Nerecept, NER::LURM, NER::SYRJE),
              (QStringList{qs("Хлеб/Мука"), qs("Хлеб/Соль"), qs("Хлеб/Вода")}));
}

TEST(Integrity, RecordGoneMeanwhileFailsWithTheTableWord) {
    WorkDir dir;
    FakePresenter presenter;
    TableUse tables({Table::Magazin});
    QCoro::waitFor(tables.open());
    Record shop = addStored(Table::Magazin, {{MAG::MAGAZIN, qs("Колос")}});
    Record elsewhere = shop;
    ASSERT_EQ(store().remove(elsewhere), 0);

    shop.setText(MAG::ADREC, qs("ул. Мира, 5"));
    EXPECT_EQ(run(updateRecord(shop)), Integrity::Failed);
    EXPECT_EQ(run(deleteRecord(shop)), Integrity::Failed);
    ASSERT_EQ(presenter.boxes.size(), 2u);
    EXPECT_EQ(presenter.boxes[0].number, 15);
    EXPECT_TRUE(presenter.boxes[0].text.endsWith(
        QStringLiteral(") was experienced when attempting to update a record from the file.  "
                       "Probable Cause: magazin.")))
        << qPrintable(presenter.boxes[0].text);
    EXPECT_EQ(presenter.boxes[1].number, 17);
    EXPECT_TRUE(presenter.boxes[1].text.endsWith(
        QStringLiteral(") was experienced when attempting to delete a record from the file "
                       "magazin.")))
        << qPrintable(presenter.boxes[1].text);
    EXPECT_FALSE(store().inTransaction());
    EXPECT_EQ(recordCount(store(), Table::Magazin), 0);
}

// Another station (a second process) saves the shop after this one read it.
TEST(Integrity, ChangeByAnotherStationIsShownAndTheNextSaveSucceeds) {
    if (childRole() == QLatin1String("station")) {
        FakePresenter presenter;
        enterChild(presenter);
        QCoro::waitFor(openCounted(Table::Magazin));
        Record shop(Table::Magazin);
        shop.setText(MAG::MAGAZIN, qs("Колос"));
        ASSERT_EQ(store().get(shop, MAG::MAG_KEY), 0);
        shop.setText(MAG::ADREC, qs("пр. Победы, 9"));
        ASSERT_EQ(store().put(shop), 0);
        say("SAVED");
        return;
    }
    WorkDir dir;
    FakePresenter presenter;
    TableUse tables({Table::Magazin});
    QCoro::waitFor(tables.open());
    Record shop =
        addStored(Table::Magazin, {{MAG::MAGAZIN, qs("Колос")}, {MAG::ADREC, qs("ул. Ленина, 1")}});
    readForChange(shop);

    const ChildResult other = runChild({QStringLiteral("station"), dir.path()});
    ASSERT_TRUE(other.output.contains(QStringLiteral("SAVED"))) << qPrintable(other.output);

    shop.setText(MAG::ADREC, qs("ул. Мира, 5"));
    EXPECT_EQ(run(updateRecord(shop)), Integrity::Changed);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].number, 38);
    EXPECT_EQ(presenter.boxes[0].caption, QStringLiteral("Record Was Not Updated"));
    EXPECT_EQ(shop.text(MAG::ADREC), qs("пр. Победы, 9"));
    EXPECT_FALSE(store().inTransaction());

    shop.setText(MAG::ADREC, qs("ул. Мира, 5"));
    EXPECT_EQ(run(updateRecord(shop)), Integrity::Done);
    EXPECT_EQ(presenter.boxes.size(), 1u);
    Record stored(Table::Magazin);
    ASSERT_EQ(store().reget(stored, shop.rowId()), 0);
    EXPECT_EQ(stored.text(MAG::ADREC), qs("ул. Мира, 5"));
}

namespace {

// A second station that holds a write transaction on one table until told to stop.
void holdTransactionInChild() {
    FakePresenter presenter;
    enterChild(presenter);
    const Table t = qEnvironmentVariable("LURM_TEST_ANSWERS") == QLatin1String("prais")
                        ? Table::Prais
                        : Table::Region;
    QCoro::waitFor(openCounted(t));
    ASSERT_EQ(store().begin({t}, transactionWaitMs), 0);
    Record r(t);
    add(r);
    say("HOLDING");
    waitForParent();
    std::ignore = store().rollback();
}

} // namespace

TEST(Integrity, LongTransactionElsewhereMakesUpdateAndDeleteFail) {
    if (!childRole().isEmpty())
        return holdTransactionInChild();
    WorkDir dir;
    FakePresenter presenter;
    TableUse tables({Table::Region});
    QCoro::waitFor(tables.open());
    Record region = addStored(Table::Region, {{REG::REGION, qs("Северный")}});

    ChildProcess other({QStringLiteral("hold"), dir.path()});
    ASSERT_TRUE(other.waitForLine(QStringLiteral("HOLDING")));
    region.setText(REG::REGION, qs("Южный"));
    EXPECT_EQ(run(updateRecord(region)), Integrity::Failed);
    EXPECT_EQ(run(deleteRecord(region)), Integrity::Failed);
    other.closeInput();
    other.finish();

    ASSERT_EQ(presenter.boxes.size(), 2u);
    for (const auto& [box, word] : {std::pair{presenter.boxes[0], QStringLiteral("Update")},
                                    std::pair{presenter.boxes[1], QStringLiteral("Delete")}}) {
        EXPECT_EQ(box.number, 34);
        EXPECT_EQ(box.caption, QStringLiteral("Transaction Framing Error"));
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Error: (")));
        EXPECT_TRUE(box.text.endsWith(QStringLiteral(") attempting to frame the ") +
                                      word.toLower() + QStringLiteral(" transaction on region.  ") +
                                      word + QStringLiteral(" transaction cancelled.")))
            << qPrintable(box.text);
    }
    EXPECT_FALSE(store().inTransaction());
    EXPECT_EQ(listed(Table::Region, REG::REGION, REG::REGION),
              QStringList{qs("Северный/Северный")});
}

TEST(Integrity, LongTransactionOnTheOrderLinesMakesAnOrderDeleteFail) {
    if (!childRole().isEmpty())
        return holdTransactionInChild();
    WorkDir dir;
    FakePresenter presenter;
    TableUse tables({Table::Nezaj, Table::Prais});
    QCoro::waitFor(tables.open());
    addOrderLine("Колос", day1, "Хлеб");
    const Record order =
        addStored(Table::Nezaj, {{NEZ::MAGAZIN, qs("Колос")}}, {{NEZ::DATA, day1}});

    ChildProcess other({QStringLiteral("hold"), dir.path(), QStringLiteral("prais")});
    ASSERT_TRUE(other.waitForLine(QStringLiteral("HOLDING")));
    EXPECT_EQ(run(deleteRecord(order)), Integrity::Failed);
    other.closeInput();
    other.finish();

    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].number, 34);
    EXPECT_TRUE(presenter.boxes[0].text.endsWith(
        QStringLiteral(" attempting to frame the delete transaction on NeZaj.  Delete "
                       "transaction cancelled.")))
        << qPrintable(presenter.boxes[0].text);
    EXPECT_EQ(recordCount(store(), Table::Nezaj), 1);
    EXPECT_EQ(recordCount(store(), Table::Prais), 1);
}

namespace {

constexpr int recipeCount = 4;
constexpr int linesPerRecipe = 6;

QString recipeName(int i) {
    return QStringLiteral("Рецепт %1").arg(i);
}

// The writer: deletes the first recipe, crashing at the operation the parent names.
void deleteRecipeInChild() {
    fault::install(fault::Kind::Crash);
    FakePresenter presenter;
    enterChild(presenter);
    TableUse tables({Table::Recept, Table::Nerecept});
    QCoro::waitFor(tables.open());
    View view(Table::Recept, REC::LUR_KEY);
    EXPECT_EQ(view.set(), 0);
    Record recipe(Table::Recept);
    ASSERT_EQ(view.next(recipe), 0);
    fault::remaining = qEnvironmentVariable("LURM_TEST_ANSWERS").toInt();
    ASSERT_EQ(run(deleteRecord(recipe)), Integrity::Done);
    fault::remaining = 0;
    say("SURVIVED");
}

// Every recipe left has all its lines and no line is left without its recipe. Returns
// the number of recipes.
int expectRecipesWhole() {
    TableUse tables({Table::Recept, Table::Nerecept});
    QCoro::waitFor(tables.open());
    std::map<QString, int> lines;
    for (const Record& line : rows(Table::Nerecept))
        ++lines[line.text(NER::LURM)];
    const std::vector<Record> recipes = rows(Table::Recept);
    for (const Record& recipe : recipes)
        EXPECT_EQ(lines[recipe.text(REC::LURM)], linesPerRecipe)
            << qPrintable(recipe.text(REC::LURM));
    int lineTotal = 0;
    for (const auto& [name, count] : lines)
        lineTotal += count;
    EXPECT_EQ(lineTotal, int(recipes.size()) * linesPerRecipe);
    return int(recipes.size());
}

} // namespace

// The writer is killed at every point of one cascade delete in turn: each time the
// recipe and all its lines remain, or neither does.
TEST(Integrity, WriterKilledDuringCascadeLeavesRecipeAndLinesOrNeither) {
    SQLITE_FILES_ONLY(); // the writer crashes inside the SQLite file layer
    if (!childRole().isEmpty())
        return deleteRecipeInChild();
    WorkDir dir;
    FakePresenter presenter;
    {
        TableUse tables({Table::Recept, Table::Nerecept});
        QCoro::waitFor(tables.open());
        ASSERT_EQ(store().begin({Table::Recept, Table::Nerecept}, transactionWaitMs), 0);
        for (int i = 0; i < recipeCount; ++i) {
            Record recipe(Table::Recept);
            recipe.setText(REC::LURM, recipeName(i));
            add(recipe);
            for (int j = 0; j < linesPerRecipe; ++j) {
                Record line(Table::Nerecept);
                line.setText(NER::LURM, recipeName(i));
                line.setText(NER::SYRJE, QStringLiteral("Сырьё %1").arg(j));
                add(line);
            }
        }
        ASSERT_EQ(store().commit(), 0);
    }
    int kills = 0;
    int deletedByKilledWriters = 0;
    int recipes = recipeCount;
    bool survived = false;
    for (int step = 1; step <= 500 && !survived && recipes > 1; ++step) {
        SCOPED_TRACE(step);
        const ChildResult r =
            runChild({QStringLiteral("writer"), dir.path(), QString::number(step)});
        survived = r.output.contains(QStringLiteral("SURVIVED"));
        kills += r.exitedNormally ? 0 : 1;
        const int left = expectRecipesWhole();
        if (!survived && left < recipes)
            ++deletedByKilledWriters;
        recipes = left;
    }
    EXPECT_TRUE(survived);
    EXPECT_GT(kills, 5);
    // Some kills came after the commit point: the delete was complete and stayed.
    EXPECT_GT(deletedByKilledWriters, 0);
    EXPECT_TRUE(presenter.boxes.empty());
}

namespace {

constexpr int orderCount = 12;
constexpr int linesPerOrder = 5;

QString orderShop(int i) {
    return QStringLiteral("Магазин %1").arg(i);
}

void addOrder(const QString& shop, std::int64_t date, int packing) {
    Record order(Table::Nezaj);
    order.setText(NEZ::MAGAZIN, shop);
    order.setNumber(NEZ::DATA, date);
    order.setNumber(NEZ::UPAKOVKA, packing);
    add(order);
    for (int j = 0; j < linesPerOrder; ++j) {
        Record line(Table::Prais);
        line.setText(PRA::MAGAZIN, shop);
        line.setNumber(PRA::DATA, date);
        line.setText(PRA::LURM, QStringLiteral("Изделие %1").arg(j));
        line.setNumber(PRA::SHTUK, packing + 1);
        add(line);
    }
}

void fillOrdersAndRecipes() {
    TableUse tables({Table::Nezaj, Table::Prais, Table::Recept, Table::Nerecept});
    QCoro::waitFor(tables.open());
    ASSERT_EQ(store().begin({Table::Nezaj, Table::Prais}, transactionWaitMs), 0);
    for (int i = 0; i < orderCount; ++i)
        addOrder(orderShop(i), day1, 0);
    ASSERT_EQ(store().commit(), 0);
    ASSERT_EQ(store().begin({Table::Recept, Table::Nerecept}, transactionWaitMs), 0);
    for (int i = 0; i < recipeCount; ++i) {
        Record recipe(Table::Recept);
        recipe.setText(REC::LURM, recipeName(i));
        add(recipe);
        for (int j = 0; j < linesPerRecipe; ++j) {
            Record line(Table::Nerecept);
            line.setText(NER::LURM, recipeName(i));
            line.setText(NER::SYRJE, QStringLiteral("Сырьё %1").arg(j));
            add(line);
        }
    }
    ASSERT_EQ(store().commit(), 0);
}

// The writer: one order save, change or delete, or a recipe delete, crashing at the
// write the parent names.
void writeOrderInChild(const QString& what) {
    fault::install(fault::Kind::Crash);
    FakePresenter presenter;
    enterChild(presenter);
    TableUse tables({Table::Nezaj, Table::Prais, Table::Recept, Table::Nerecept});
    QCoro::waitFor(tables.open());
    const int step = qEnvironmentVariable("LURM_TEST_ANSWERS").toInt();
    if (what == u"save") {
        ASSERT_EQ(store().begin({Table::Nezaj, Table::Prais}, transactionWaitMs), 0);
        fault::remaining = step;
        addOrder(QStringLiteral("Новый магазин %1").arg(step), day2, 0);
        ASSERT_EQ(store().commit(), 0);
    } else if (what == u"change") {
        std::vector<Record> orders = rows(Table::Nezaj);
        std::vector<Record> lines = rows(Table::Prais, PRA::MAG_KEY);
        ASSERT_FALSE(orders.empty());
        Record& order = orders.front();
        const int packing = int(order.number(NEZ::UPAKOVKA)) ^ 1;
        ASSERT_EQ(store().begin({Table::Nezaj, Table::Prais}, transactionWaitMs), 0);
        fault::remaining = step;
        order.setNumber(NEZ::UPAKOVKA, packing);
        ASSERT_EQ(store().put(order), 0);
        for (Record& line : lines)
            if (line.text(PRA::MAGAZIN) == order.text(NEZ::MAGAZIN)) {
                line.setNumber(PRA::SHTUK, packing + 1);
                ASSERT_EQ(store().put(line), 0);
            }
        ASSERT_EQ(store().commit(), 0);
    } else if (what == u"delete") {
        std::vector<Record> orders = rows(Table::Nezaj);
        ASSERT_FALSE(orders.empty());
        fault::remaining = step;
        ASSERT_EQ(run(deleteRecord(orders.front())), Integrity::Done);
    } else {
        std::vector<Record> recipes = rows(Table::Recept);
        ASSERT_FALSE(recipes.empty());
        fault::remaining = step;
        ASSERT_EQ(run(deleteRecord(recipes.front())), Integrity::Done);
    }
    fault::remaining = 0;
    say("SURVIVED");
}

// Every order has all its lines, with the packing the order has, and no line is left
// without its order. Returns the number of orders.
int expectOrdersWhole() {
    TableUse tables({Table::Nezaj, Table::Prais});
    QCoro::waitFor(tables.open());
    std::map<QString, std::vector<std::int64_t>> pieces; // shop -> pieces of its lines
    for (const Record& line : rows(Table::Prais, PRA::MAG_KEY))
        pieces[line.text(PRA::MAGAZIN)].push_back(line.number(PRA::SHTUK));
    const std::vector<Record> orders = rows(Table::Nezaj);
    for (const Record& order : orders) {
        const QString shop = order.text(NEZ::MAGAZIN);
        EXPECT_EQ(pieces[shop],
                  std::vector<std::int64_t>(linesPerOrder, order.number(NEZ::UPAKOVKA) + 1))
            << qPrintable(shop);
        pieces.erase(shop);
    }
    for (const auto& [shop, left] : pieces)
        EXPECT_TRUE(left.empty()) << "lines without their order: " << qPrintable(shop);
    return int(orders.size());
}

int leftSuperJournals(const QString& dir) {
    return int(QDir(dir)
                   .entryList({QStringLiteral(".lurm-main.db-mj*")}, QDir::Files | QDir::Hidden)
                   .size());
}

} // namespace

// A writer killed at every write of an order save, change and delete, and of a recipe
// delete; the directory is then reached under another path (renamed, as a restore or a
// second station's mount would), and recovery there still leaves each order with its
// lines and each recipe with its lines, or neither.
TEST(Integrity, KilledWritesRecoverWholeUnderAnotherPath) {
    SQLITE_FILES_ONLY();
    const QString role = childRole();
    if (!role.isEmpty())
        return writeOrderInChild(role);
    QTemporaryDir root;
    WorkDir work;
    QString dir = root.filePath(QStringLiteral("data-0"));
    ASSERT_TRUE(QDir().mkpath(dir));
    useTablesIn(dir);
    FakePresenter presenter;
    fillOrdersAndRecipes();
    int moves = 0;
    for (const char* what : {"save", "change", "delete", "recipe"}) {
        SCOPED_TRACE(what);
        int kills = 0;
        bool survived = false;
        for (int step = 1; step <= 500 && !survived; ++step) {
            SCOPED_TRACE(step);
            const ChildResult r = runChild({QString::fromLatin1(what), dir, QString::number(step)});
            survived = r.output.contains(QStringLiteral("SURVIVED"));
            kills += r.exitedNormally ? 0 : 1;
            // Reached under another path before anything is recovered.
            const QString moved = root.filePath(QStringLiteral("data-%1").arg(++moves));
            ASSERT_TRUE(QDir().rename(dir, moved));
            dir = moved;
            useTablesIn(dir);
            expectOrdersWhole();
            expectRecipesWhole();
            if (HasFailure())
                return;
        }
        EXPECT_TRUE(survived);
        EXPECT_GT(kills, 3);
    }
    EXPECT_TRUE(presenter.boxes.empty());

    // Super-journals of crashed commits that no journal needs any more are removed once
    // they are old enough not to belong to a commit in progress.
    for (const QString& name :
         QDir(dir).entryList({QStringLiteral(".lurm-main.db-mj*")}, QDir::Files | QDir::Hidden)) {
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                      QFileDevice::FileModificationTime);
    }
    QFile stray(QDir(dir).filePath(QStringLiteral(".lurm-main.db-mj0BADF00D")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("/.lurm-directory/PRAIS.db-journal");
    stray.write(QByteArray(1, '\0'));
    stray.close();
    ASSERT_TRUE(stray.open(QIODevice::ReadWrite));
    stray.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                      QFileDevice::FileModificationTime);
    stray.close();
    useTablesIn(dir);
    ASSERT_GT(leftSuperJournals(dir), 1);
    ASSERT_EQ(store().open(Table::Nezaj), 0);
    EXPECT_EQ(leftSuperJournals(dir), 0);
    std::ignore = store().close(Table::Nezaj);
}
