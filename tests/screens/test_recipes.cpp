// The recipes list and the recipe form over real table files, driven as a user drives
// them: a product taken from the product pick list, the yield and the amounts typed,
// what the form works out shown at once, and the composition lines that a save writes
// (together with the recipe, replacing the product's earlier ones) and a delete removes.

#include "../data/child_process.h"
#include "../data/table_sql.h"
#include "data/globals.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/places.h"
#include "engine/list_engine.h"
#include "failing_store.h"
#include "postgres_server.h"
#include "screen_fixtures.h"
#include "screens/recipe_composition.h"
#include "screens/recipes.h"

#include <QAccessible>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

using namespace lurm;
using namespace lurm::test;

namespace {

// Controls of the recipe form.
constexpr int productField = 4;
constexpr int yieldField = 6;
constexpr int weightShown = 7;
constexpr int semiFinishedShown = 8;
constexpr int itemsShownLeft = 9;
constexpr int itemsShownRight = 10;
constexpr int okButton = 111;
constexpr int cancelButton = 112;
constexpr int nameShown(int place) {
    return 19 + 3 * (place - 1);
}
constexpr int amountField(int place) {
    return 20 + 3 * (place - 1);
}
constexpr int perItemShown(int place) {
    return 21 + 3 * (place - 1);
}

void seedProduct(int number, const char* name, const char* weight) {
    seed(Table::Lurm, [&](Record& r) {
        r.setNumber(LUR::N, number);
        r.setText(LUR::LURM, qs(name));
        r.setDecimal(LUR::VES, *Decimal::parse(QString::fromLatin1(weight)));
    });
}

void seedRawMaterials(const std::vector<const char*>& names) {
    int number = 0;
    for (const char* name : names) {
        ++number;
        seed(Table::Syrje, [&](Record& r) {
            r.setNumber(SYR::N, number);
            r.setText(SYR::SYRJE, qs(name));
        });
    }
}

void seedLine(const char* product, const char* rawMaterial, const char* perItem) {
    seed(Table::Nerecept, [&](Record& r) {
        r.setText(NER::LURM, qs(product));
        r.setText(NER::SYRJE, qs(rawMaterial));
        r.setDecimal(NER::RASST, *Decimal::parse(QString::fromLatin1(perItem)));
    });
}

struct Line {
    QString product;
    QString rawMaterial;
    QString perItem;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << '{' << l.product.toStdString() << ", " << l.rawMaterial.toStdString() << ", "
               << l.perItem.toStdString() << '}';
}

std::vector<Line> storedLines() {
    std::vector<Line> lines;
    for (const Record& r : records(Table::Nerecept, NER::LUR_KEY))
        lines.push_back({r.text(NER::LURM), r.text(NER::SYRJE), r.decimal(NER::RASST).toString()});
    return lines;
}

std::vector<Record> storedRecipes() {
    return records(Table::Recept, REC::LUR_KEY);
}

// The recipes list as the menu starts it, and the recipe form it calls.
class RecipesScreen {
public:
    RecipesScreen() : m_task(recipesScreen()) {
        list = waitForWindow(layout::recipesList);
        EXPECT_NE(list, nullptr);
    }
    ~RecipesScreen() { close(); }

    void close() {
        if (!m_task)
            return;
        if (list && !isClosed(list))
            click(list, lastControl(list));
        QCoro::waitFor(std::move(*m_task));
        m_task.reset();
    }

    QTableView* listControl() const { return list->control<QTableView>(1); }
    QStringList rows() const { return listRows(list); }

    // Insert: the form opens and its product pick list with it; the product with
    // `productNumber` is picked by typing its number and pressing Enter.
    LayoutWindow* insert(int productNumber) {
        QTest::keyClick(listControl(), Qt::Key_Insert);
        return pickProduct(productNumber);
    }

    LayoutWindow* pickProduct(int productNumber) {
        LayoutWindow* pick = waitForWindow(layout::productPickList);
        EXPECT_NE(pick, nullptr);
        if (!pick)
            return nullptr;
        QTest::keyClicks(pick->control(1), QString::number(productNumber));
        settle();
        QTest::keyClick(pick->control(1), Qt::Key_Return);
        EXPECT_TRUE(waitForClosed(layout::productPickList));
        return waitForWindow(layout::recipeForm);
    }

    // Change of the highlighted recipe by double-click; the pick list that opens at once
    // is closed without a choice.
    LayoutWindow* change() {
        auto* view = listControl();
        const QRect row = view->visualRect(view->currentIndex());
        // A double-click is a click followed by the double-click event of the second one.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
        return skipPick();
    }

    LayoutWindow* skipPick() {
        LayoutWindow* pick = waitForWindow(layout::productPickList);
        EXPECT_NE(pick, nullptr);
        if (!pick)
            return nullptr;
        click(pick, lastControl(pick));
        EXPECT_TRUE(waitForClosed(layout::productPickList));
        return waitForWindow(layout::recipeForm);
    }

    LayoutWindow* list = nullptr;

private:
    std::optional<QCoro::Task<void>> m_task;
};

// Types `text` into a field and leaves it with Tab, as the user does.
void enter(LayoutWindow* form, int field, const QString& text) {
    typeInto(form, field, text);
    QTest::keyClick(entry(form, field), Qt::Key_Tab);
    settle();
}

void enterAmounts(LayoutWindow* form, const std::vector<std::pair<int, const char*>>& amounts) {
    for (const auto& [place, amount] : amounts)
        enter(form, amountField(place), QString::fromLatin1(amount));
}

void save(LayoutWindow* form) {
    click(form, okButton);
    EXPECT_TRUE(waitForClosed(layout::recipeForm));
}

// A bakery with five raw materials and three products.
void seedBakery() {
    seedRawMaterials({"Мука в/с", "Соль", "Дрожжи", "Сахар", "Маргарин"});
    seedProduct(1, "Батон нарезной", "0.50");
    seedProduct(2, "Хлеб Дарницкий", "0.30");
    seedProduct(3, "Пряник", "0.00");
}

} // namespace

// The yield and the weight give the item count and the semi-finished amount, the amount
// per batch gives the amount per item, each shown as soon as its field is left.
TEST(Recipes, TheFormWorksOutItemsSemiFinishedAndPerItemAmountsAtOnce) {
    struct Case {
        int product;
        const char* yield;
        const char *weight, *items, *semiFinished;
        const char *amount, *perItem;
    };
    const Case cases[] = {
        {1, "135", "0.50", "270", "0.675", "54", "0.2000"},
        {2, "100", "0.30", "333", "0.300", "1", "0.0030"}, // 333.33 items, rounded
        {3, "100", "", "", "", "54", ""},                  // no weight: no items, no division
    };
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        LayoutWindow* form = screen.insert(c.product);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), qs("Добавить запись"));
        EXPECT_EQ(shown(form, weightShown), QString::fromLatin1(c.weight));
        EXPECT_EQ(shown(form, itemsShownLeft), QString());
        enter(form, yieldField, QString::fromLatin1(c.yield));
        EXPECT_EQ(shown(form, itemsShownLeft), QString::fromLatin1(c.items));
        EXPECT_EQ(shown(form, itemsShownRight), QString::fromLatin1(c.items));
        EXPECT_EQ(shown(form, semiFinishedShown), QString::fromLatin1(c.semiFinished));
        enterAmounts(form, {{1, c.amount}});
        EXPECT_EQ(shown(form, perItemShown(1)), QString::fromLatin1(c.perItem));
        save(form);
    }
    const std::vector<Record> recipes = storedRecipes();
    ASSERT_EQ(recipes.size(), 3u);
    EXPECT_EQ(recipes[0].text(REC::LURM), qs("Батон нарезной"));
    EXPECT_EQ(recipes[0].decimal(REC::VYHOD1), Decimal(270));
    EXPECT_EQ(recipes[0].decimal(REC::POLUFABR).toString(), QStringLiteral("0.675"));
    EXPECT_EQ(recipes[0].decimal(REC::RASST, 1).toString(), QStringLiteral("0.2000"));
    EXPECT_EQ(recipes[2].text(REC::LURM), qs("Хлеб Дарницкий"));
    EXPECT_EQ(recipes[2].decimal(REC::VYHOD1), Decimal(333));
    EXPECT_EQ(recipes[1].text(REC::LURM), qs("Пряник"));
    EXPECT_TRUE(recipes[1].decimal(REC::VYHOD1).isZero());
    EXPECT_TRUE(recipes[1].decimal(REC::RASST, 1).isZero());
    EXPECT_TRUE(shownBoxes().empty());
    // The list shows the recipes with their weight, yield and semi-finished amount.
    EXPECT_TRUE(eventually([&] { return screen.rows().size() == 3; }));
    EXPECT_EQ(listRows(screen.list, 1).first(), QStringLiteral("0.50"));
    EXPECT_EQ(listRows(screen.list, 2).first(), QStringLiteral("135"));
    EXPECT_EQ(listRows(screen.list, 3).first(), QStringLiteral("0.675"));
}

TEST(Recipes, AmountsOnPlacesOneTwoAndFiveWriteThreeLinesNamedAfterThosePlaces) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown(form, nameShown(1)), qs("Мука в/с"));
    EXPECT_EQ(shown(form, nameShown(5)), qs("Маргарин"));
    EXPECT_EQ(shown(form, nameShown(6)), QString());
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{1, "54"}, {2, "1.35"}, {5, "2.7"}});
    save(form);

    const std::vector<Line> expected{{qs("Батон нарезной"), qs("Мука в/с"), "0.2000"},
                                     {qs("Батон нарезной"), qs("Соль"), "0.0050"},
                                     {qs("Батон нарезной"), qs("Маргарин"), "0.0100"}};
    EXPECT_EQ(storedLines(), expected);
}

TEST(Recipes, AnAmountOnAPlaceWithoutARawMaterialWritesALineWithABlankName) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{17, "27"}});
    EXPECT_EQ(shown(form, perItemShown(17)), QStringLiteral("0.1000"));
    save(form);
    EXPECT_EQ(storedLines(), (std::vector<Line>{{qs("Батон нарезной"), QString(), "0.1000"}}));
}

// The lines are written from the recipe as it is saved: amounts typed before the yield
// are worked out again with the final item count when OK is pressed.
TEST(Recipes, LinesHoldTheAmountsTheRecipeIsSavedWith) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("100")); // 200 items
    enterAmounts(form, {{1, "54"}});
    EXPECT_EQ(shown(form, perItemShown(1)), QStringLiteral("0.2700"));
    enter(form, yieldField, QStringLiteral("135")); // 270 items; 0.2700 stays shown until OK
    EXPECT_EQ(shown(form, perItemShown(1)), QStringLiteral("0.2700"));
    save(form);
    ASSERT_EQ(storedRecipes().size(), 1u);
    EXPECT_EQ(storedRecipes()[0].decimal(REC::RASST, 1).toString(), QStringLiteral("0.2000"));
    EXPECT_EQ(storedLines(), (std::vector<Line>{{qs("Батон нарезной"), qs("Мука в/с"), "0.2000"}}));
}

// Saving a recipe again replaces its lines: the composition list shows each recipe once,
// with the amounts of its last save. The Change button is hidden; a double-click, Ctrl+Enter
// and the popup menu still open the form to change the recipe.
TEST(Recipes, SavingAgainReplacesTheLinesAndTheHiddenChangeStillWorks) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    EXPECT_FALSE(screen.list->control(4)->isVisible());
    EXPECT_TRUE(screen.list->control(3)->isVisible());
    EXPECT_TRUE(screen.list->control(5)->isVisible());
    auto* prompt = screen.list->control<QLabel>(6);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text().simplified(),
              qs("Внимение ! Для замены старого рецепта - сначала удалите его, и добавьте "
                 "новый. Пользуйтесь только кнопками в окне."));

    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{1, "54"}, {2, "1.35"}, {5, "2.7"}});
    save(form);
    ASSERT_TRUE(eventually([&] { return screen.rows().size() == 1; }));

    // Double-click: saved again unchanged.
    form = screen.change();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), qs("Изменить запись"));
    EXPECT_EQ(shown(form, amountField(2)), QStringLiteral("1.35"));
    save(form);
    EXPECT_EQ(storedLines().size(), 3u);

    // Ctrl+Enter: the amount on place 2 changed, the one on place 5 removed.
    QTest::keyClick(screen.listControl(), Qt::Key_Return, Qt::ControlModifier);
    form = screen.skipPick();
    ASSERT_NE(form, nullptr);
    enterAmounts(form, {{2, "2.7"}, {5, ""}});
    save(form);
    const std::vector<Line> expected{{qs("Батон нарезной"), qs("Мука в/с"), "0.2000"},
                                     {qs("Батон нарезной"), qs("Соль"), "0.0100"}};
    EXPECT_EQ(storedLines(), expected);

    // The popup menu's "Изменить".
    QTest::mouseClick(
        screen.listControl()->viewport(), Qt::RightButton, {},
        screen.listControl()->visualRect(screen.listControl()->currentIndex()).center());
    auto* menu = screen.listControl()->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* changeItem = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == qs("Изменить"))
            changeItem = a;
    ASSERT_NE(changeItem, nullptr);
    EXPECT_TRUE(changeItem->isEnabled());
    menu->hide();
    changeItem->trigger();
    form = screen.skipPick();
    ASSERT_NE(form, nullptr);
    save(form);
    EXPECT_EQ(storedLines(), expected);
    EXPECT_EQ(storedRecipes().size(), 1u);

    // The composition list shows the recipe once.
    auto composition = recipeCompositionScreen();
    LayoutWindow* lines = waitForWindow(layout::recipeCompositionList);
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(eventually([&] { return listRows(lines).size() == 2; }));
    EXPECT_EQ(listRows(lines, 1), (QStringList{qs("Мука в/с"), qs("Соль")}));
    click(lines, lastControl(lines));
    QCoro::waitFor(composition);
    EXPECT_TRUE(shownBoxes().empty());
}

// Renaming the recipe's product in a change replaces the lines kept under the old name.
TEST(Recipes, ChangingTheProductMovesTheLinesToTheNewName) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{1, "54"}});
    save(form);
    ASSERT_TRUE(eventually([&] { return screen.rows().size() == 1; }));

    form = screen.change();
    ASSERT_NE(form, nullptr);
    typeInto(form, productField, qs("Батон к чаю"));
    save(form);
    EXPECT_EQ(storedLines(), (std::vector<Line>{{qs("Батон к чаю"), qs("Мука в/с"), "0.2000"}}));
}

// One recipe per product: a second recipe of a product is refused, whether added or made
// by changing another recipe's product, with a message that names the product. The
// product pick list opens at the recipe's own product.
TEST(Recipes, AProductThatHasARecipeIsNotGivenASecondOne) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    for (int product : {1, 2}) {
        LayoutWindow* form = screen.insert(product);
        ASSERT_NE(form, nullptr);
        enter(form, yieldField, QStringLiteral("100"));
        enterAmounts(form, {{1, "30"}});
        save(form);
    }
    ASSERT_TRUE(eventually([&] { return screen.rows().size() == 2; }));
    const std::vector<Line> lines = storedLines();
    const QString refusal =
        qs("Рецепт изделия \"Батон нарезной\" уже есть. Измените этот рецепт, а не "
           "добавляйте второй.");

    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("50"));
    scriptAnswer(Button::Ok);
    click(form, okButton);
    ASSERT_TRUE(eventually([&] { return !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes().back().text, refusal);
    settle();
    EXPECT_EQ(openWindow(layout::recipeForm), form) << "the form stays open";
    EXPECT_EQ(focused(), entry(form, productField));
    click(form, cancelButton);
    ASSERT_TRUE(waitForClosed(layout::recipeForm));

    // The second recipe, "Хлеб Дарницкий", changed to the product of the first.
    QTest::keyClick(screen.listControl(), Qt::Key_End);
    settle();
    ASSERT_EQ(highlighted(screen.list), qs("Хлеб Дарницкий"));
    QTest::keyClick(screen.listControl(), Qt::Key_Return, Qt::ControlModifier);
    LayoutWindow* pick = waitForWindow(layout::productPickList);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(highlighted(pick, 1), qs("Хлеб Дарницкий")) << "opens at the recipe's product";
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    form = screen.pickProduct(1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown(form, productField), qs("Батон нарезной"));
    click(form, okButton);
    ASSERT_TRUE(eventually([&] { return !shownBoxes().empty(); }));
    EXPECT_EQ(shownBoxes().back().text, refusal);
    click(form, cancelButton);
    ASSERT_TRUE(waitForClosed(layout::recipeForm));

    const std::vector<Record> recipes = storedRecipes();
    ASSERT_EQ(recipes.size(), 2u);
    EXPECT_EQ(recipes[0].text(REC::LURM), qs("Батон нарезной"));
    EXPECT_EQ(recipes[0].decimal(REC::VYHOD), Decimal(100));
    EXPECT_EQ(recipes[1].text(REC::LURM), qs("Хлеб Дарницкий"));
    EXPECT_EQ(storedLines(), lines);
}

// A table from before the rule of one recipe per product lacks its unique key, and
// another station has added a recipe of the product after this station's form checked.
// The save's own check, inside its transaction, refuses the second recipe: nothing of it
// is written, neither the recipe nor its lines.
TEST(Recipes, ASecondRecipeSavedMeanwhileByAnotherStationIsRefusedInTheSave) {
    WorkDir dir;
    seedBakery();
    TableUse tables({Table::Recept, Table::Nerecept});
    QCoro::waitFor(tables.open());
    runOnTable(dir, Table::Recept, QStringLiteral("DROP INDEX rec_one_per_product"));
    Record other(Table::Recept);
    other.setText(REC::LURM, qs("Батон нарезной"));
    other.setDecimal(REC::VYHOD, Decimal(7));
    ASSERT_EQ(Store::instance().add(other), 0);

    Parameters places;
    QCoro::waitFor(loadRawMaterialPlaces(places));
    Record second(Table::Recept);
    second.setText(REC::LURM, qs("Батон нарезной"));
    second.setDecimal(REC::VYHOD, Decimal(100));
    second.setDecimal(REC::RASST, Decimal(1), 1);
    const RowsAlongside rows = recipeRowsAlongside(places);
    const SaveAlongside alongside{.tables = rows.tables, .write = [&](const Record& saved) {
                                      return rows.write(saved, Record(Table::Recept));
                                  }};
    const StoreError refused = addRecord(second, alongside);
    EXPECT_EQ(refused.code, Err::DuplicateKey) << describe(refused).toStdString();
    const std::vector<Record> recipes = storedRecipes();
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].decimal(REC::VYHOD), Decimal(7)) << "only the other station's";
    EXPECT_TRUE(storedLines().empty());
}

// Another station renames the recipe's product (with its lines) while the form is open:
// after warning 38 the user types the old name back, and OK stores it, with the lines
// moved back from the name the other station gave them.
TEST(Recipes, AfterAChangeByAnotherStationTheProductNameTypedAgainIsStored) {
    if (childRole() == QLatin1String("renames")) {
        FakePresenter presenter;
        enterChild(presenter);
        withTable(Table::Recept, [] {
            withTable(Table::Nerecept, [] {
                Record recipe(Table::Recept);
                recipe.setText(REC::LURM, qs("Батон нарезной"));
                ASSERT_EQ(Store::instance().get(recipe, REC::LUR_KEY), 0);
                recipe.setText(REC::LURM, qs("Батон подмосковный"));
                ASSERT_EQ(Store::instance().put(recipe), 0);
                Record line(Table::Nerecept);
                line.setText(NER::LURM, qs("Батон нарезной"));
                while (Store::instance().get(line, NER::LUR_KEY) == 0) {
                    line.setText(NER::LURM, qs("Батон подмосковный"));
                    ASSERT_EQ(Store::instance().put(line), 0);
                    line.setText(NER::LURM, qs("Батон нарезной"));
                }
            });
        });
        return;
    }
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{1, "54"}, {2, "1.35"}});
    save(form);
    ASSERT_TRUE(eventually([&] { return screen.rows().size() == 1; }));

    form = screen.change();
    ASSERT_NE(form, nullptr);
    typeInto(form, productField, qs("Батон к чаю"));
    const ChildResult renamed =
        ChildProcess(ChildOptions(QStringLiteral("renames"), dir.path())).finish();
    ASSERT_TRUE(renamed.exitedNormally && renamed.exitCode == 0) << qPrintable(renamed.output);

    scriptAnswer(Button::Ok); // warning 38
    click(form, okButton);
    form = screen.skipPick(); // the form goes back to the product, whose pick list opens
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shownBoxes().back().caption, QStringLiteral("Record Was Not Updated"));
    EXPECT_EQ(shown(form, productField), qs("Батон подмосковный"));
    typeInto(form, productField, qs("Батон нарезной"));
    save(form);

    const std::vector<Record> recipes = storedRecipes();
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].text(REC::LURM), qs("Батон нарезной"));
    EXPECT_EQ(storedLines(), (std::vector<Line>{{qs("Батон нарезной"), qs("Мука в/с"), "0.2000"},
                                                {qs("Батон нарезной"), qs("Соль"), "0.0050"}}));
}

TEST(Recipes, DeletingARecipeRemovesItsLinesAndKeepsALineOfANameDifferingInCase) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    seedLine("БАТОН НАРЕЗНОЙ", "Соль", "0.0100");
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{1, "54"}, {2, "1.35"}});
    save(form);
    ASSERT_EQ(storedLines().size(), 3u);
    ASSERT_TRUE(eventually([&] { return screen.rows().size() == 1; }));

    QTest::keyClick(screen.listControl(), Qt::Key_Delete);
    EXPECT_TRUE(eventually([&] { return screen.rows().isEmpty(); }));
    EXPECT_EQ(openWindow(layout::recipeForm), nullptr);
    EXPECT_TRUE(storedRecipes().empty());
    EXPECT_EQ(storedLines(), (std::vector<Line>{{qs("БАТОН НАРЕЗНОЙ"), qs("Соль"), "0.0100"}}));
    EXPECT_TRUE(shownBoxes().empty());
}

// Each amount entry is named, for screen readers, by the raw material of its place.
// Shown values are read by screen readers as the screen shows them, described by the
// prompt that heads them; entries are named by their prompts.
TEST(Recipes, AmountEntriesAreNamedByTheirRawMaterials) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(entry(form, amountField(1))->accessibleName(), qs("Мука в/с"));
    EXPECT_EQ(entry(form, amountField(5))->accessibleName(), qs("Маргарин"));
    EXPECT_EQ(entry(form, yieldField)->accessibleName(), qs("Выход:"));
    enter(form, yieldField, QStringLiteral("135"));
    const struct {
        int control;
        const char* value;
        const char* prompt;
    } shownValues[] = {{weightShown, "0.50", "Вес :"},
                       {semiFinishedShown, "0.675", "Полуфабрикат"}};
    for (const auto& v : shownValues) {
        SCOPED_TRACE(v.prompt);
        QAccessibleInterface* shownValue =
            QAccessible::queryAccessibleInterface(form->control(v.control));
        ASSERT_NE(shownValue, nullptr);
        EXPECT_EQ(shownValue->text(QAccessible::Name), QString::fromUtf8(v.value));
        EXPECT_EQ(shownValue->text(QAccessible::Description), qs(v.prompt));
    }
    click(form, cancelButton);
    ASSERT_TRUE(waitForClosed(layout::recipeForm));
}

TEST(Recipes, CancelWritesNothing) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{1, "54"}, {2, "1.35"}});
    click(form, cancelButton);
    ASSERT_TRUE(waitForClosed(layout::recipeForm));
    EXPECT_TRUE(storedRecipes().empty());
    EXPECT_TRUE(storedLines().empty());
}

// The form names the raw materials as they were numbered when the list opened; a
// renumbering shows in the next list opened.
TEST(Recipes, RawMaterialNamesFollowTheNumbersAtTheTimeTheListOpened) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    {
        RecipesScreen screen;
        withTable(Table::Syrje, [] {
            Record flour(Table::Syrje);
            flour.setText(SYR::SYRJE, qs("Мука в/с"));
            ASSERT_EQ(Store::instance().get(flour, SYR::SYR_KEY), 0);
            flour.setNumber(SYR::N, 9); // from place 1 to the last place
            ASSERT_EQ(Store::instance().put(flour), 0);
        });

        LayoutWindow* form = screen.insert(1);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(shown(form, nameShown(1)), qs("Мука в/с"));
        EXPECT_EQ(shown(form, nameShown(2)), qs("Соль"));
        enter(form, yieldField, QStringLiteral("135"));
        enterAmounts(form, {{1, "54"}});
        save(form);
        EXPECT_EQ(storedLines(),
                  (std::vector<Line>{{qs("Батон нарезной"), qs("Мука в/с"), "0.2000"}}));
    }
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(2);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown(form, nameShown(1)), qs("Соль"));
    EXPECT_EQ(shown(form, nameShown(4)), qs("Маргарин"));
    EXPECT_EQ(shown(form, nameShown(5)), qs("Мука в/с"));
    click(form, cancelButton);
    ASSERT_TRUE(waitForClosed(layout::recipeForm));
}

// A save that is refused writes no lines: not when the validation pass of OK refuses an
// amount, not when the store refuses the recipe; and when the lines themselves cannot be
// written, the earlier lines stay as they were.
TEST(Recipes, ARefusedSaveWritesNoLines) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;

    // OK works the amount out again with 2 items: 27 per item does not fit its field.
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{1, "54"}});
    typeInto(form, yieldField, QStringLiteral("1"));
    scriptAnswer(Button::Ok);
    click(form, okButton);
    settle();
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_TRUE(shownBoxes()[0].text.contains(QStringLiteral("9.9999")));
    EXPECT_TRUE(eventually([&] { return focused() == entry(form, amountField(1)); }));
    EXPECT_NE(openWindow(layout::recipeForm), nullptr);
    EXPECT_TRUE(storedLines().empty());
    EXPECT_TRUE(storedRecipes().empty());

    // The store refuses the recipe: warning 14, the form stays open, nothing is written.
    StoreFault fault({StoreCall::Add, Table::Recept});
    enter(form, yieldField, QStringLiteral("135"));
    clearShownBoxes();
    scriptAnswer(Button::Ok);
    click(form, okButton);
    // After the warning the form puts the focus on the product again, whose pick list opens.
    LayoutWindow* pick = waitForWindow(layout::productPickList);
    ASSERT_NE(pick, nullptr);
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Record Insert Error"));
    click(pick, lastControl(pick));
    form = waitForWindow(layout::recipeForm);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(storedLines().empty());
    EXPECT_TRUE(storedRecipes().empty());
    click(form, cancelButton);
    ASSERT_TRUE(waitForClosed(layout::recipeForm));
    EXPECT_TRUE(storedLines().empty());
    EXPECT_TRUE(storedRecipes().empty());
}

// Lines that cannot be written are reported, and nothing of the save is kept: neither the
// recipe nor a change to the product's earlier lines.
TEST(Recipes, LinesThatCannotBeWrittenLeaveNeitherRecipeNorLines) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    seedLine("Батон нарезной", "Соль", "0.0100");
    seedLine("Батон нарезной", "Сахар", "0.0200");
    StoreFault fault({StoreCall::Add, Table::Nerecept, 2}); // the line of Дрожжи
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{1, "54"}, {3, "2.7"}});
    scriptAnswer(Button::Ok);
    click(form, okButton);
    ASSERT_TRUE(eventually([] { return shownBoxes().size() == 1; }));
    EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Record Insert Error"));
    EXPECT_TRUE(shownBoxes()[0].text.contains(QStringLiteral("refused")));
    // The recipe and its lines are one save: the form stays open with the user's input,
    // and nothing of it is stored.
    form = screen.skipPick(); // the form puts the focus back on the product field
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(storedRecipes().empty());
    const std::vector<Line> before{{qs("Батон нарезной"), qs("Соль"), "0.0100"},
                                   {qs("Батон нарезной"), qs("Сахар"), "0.0200"}};
    EXPECT_EQ(storedLines(), before);
    click(form, cancelButton);
    ASSERT_TRUE(waitForClosed(layout::recipeForm));
    EXPECT_TRUE(storedRecipes().empty());
}

// A change whose lines cannot be written is rolled back whole: the stored recipe and its
// lines stay as they were, and the form offers to try again (warning 16).
TEST(Recipes, AChangeWhoseLinesCannotBeWrittenKeepsTheSavedRecipeAndLines) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{1, "54"}});
    save(form);
    const std::vector<Line> saved{{qs("Батон нарезной"), qs("Мука в/с"), "0.2000"}};
    ASSERT_EQ(storedLines(), saved);
    StoreFault fault({StoreCall::Add, Table::Nerecept, 2}); // the line of Дрожжи
    ASSERT_TRUE(eventually([&] { return screen.rows().size() == 1; }));
    form = screen.change();
    ASSERT_NE(form, nullptr);
    enterAmounts(form, {{3, "2.7"}});
    scriptAnswer(Button::Ok); // warning 15: the lines could not be written
    scriptAnswer(Button::No); // warning 16: do not try again
    click(form, okButton);
    ASSERT_TRUE(waitForClosed(layout::recipeForm));
    ASSERT_EQ(shownBoxes().size(), 2u);
    EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Update Operation Error"));
    EXPECT_TRUE(shownBoxes()[0].text.contains(QStringLiteral("NeRecept")));
    EXPECT_EQ(shownBoxes()[1].caption, QStringLiteral("Record Update Error"));
    EXPECT_EQ(storedLines(), saved);
    ASSERT_EQ(storedRecipes().size(), 1u);
    EXPECT_TRUE(storedRecipes()[0].decimal(REC::RAS, 3).isZero());
}

// The ditto key recalls the product and the yield of the recipe saved last; the amounts
// do not react to it.
TEST(Recipes, DittoRecallsTheProductAndTheYieldOfTheLastSavedRecipe) {
    WorkDir dir;
    Frame frame;
    seedBakery();
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("135"));
    enterAmounts(form, {{1, "54"}});
    save(form);

    QTest::keyClick(screen.listControl(), Qt::Key_Insert);
    form = screen.skipPick();
    ASSERT_NE(form, nullptr);
    // The product last: leaving it would refuse a second recipe of that product.
    for (int field : {yieldField, amountField(1), productField}) {
        entry(form, field)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(entry(form, field), Qt::Key_QuoteLeft, Qt::ControlModifier);
    }
    EXPECT_EQ(shown(form, productField), qs("Батон нарезной"));
    EXPECT_EQ(shown(form, yieldField), QStringLiteral("135"));
    EXPECT_EQ(shown(form, amountField(1)), QString());
    click(form, cancelButton);
    ASSERT_TRUE(waitForClosed(layout::recipeForm));
}

namespace {

// Expects every text of `w` to fit its control, across and (for prompts broken into lines
// by hand) down.
void expectTextsWhole(LayoutWindow* w) {
    for (const auto& [number, widget] : w->controls()) {
        SCOPED_TRACE(number);
        QString text;
        int room = 0;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            room = label->contentsRect().width();
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            text = edit->text();
            room = edit->width() - 8; // the frame and its margins
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            text = button->text();
            room = button->width() - 8;
        }
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& line : lines)
            EXPECT_LE(widget->fontMetrics().horizontalAdvance(line), room) << qPrintable(line);
        if (lines.size() > 1) {
            EXPECT_LE(lines.size() * widget->fontMetrics().lineSpacing(), widget->height());
        }
    }
}

} // namespace

// Every text of the list and the form is shown whole at the designed size: prompts,
// headings, the longest raw-material name and the widest values. With LURM_SCREENSHOT
// set, the form is also saved as a picture there (docs/recipe_form.png).
TEST(Recipes, TheListAndTheFormShowEveryTextWhole) {
    WorkDir dir;
    Frame frame;
    seedRawMaterials({"Мука пшеничная в/с", "Мука ржаная обдирная", "Дрожжи прессованные",
                      "Соль поваренная", "Сахар-песок", "Маргарин столовый", "Масло подсолнечное",
                      "Солод ржаной", "Патока", "Тмин"});
    seedProduct(1, "Хлеб Бородинский заварной", "0.85");
    RecipesScreen screen;
    LayoutWindow* form = screen.insert(1);
    ASSERT_NE(form, nullptr);
    enter(form, yieldField, QStringLiteral("255"));
    enterAmounts(form, {{1, "150"},
                        {2, "888.88"},
                        {3, "4.5"},
                        {4, "3"},
                        {5, "6"},
                        {6, "2.5"},
                        {7, "1.2"},
                        {8, "12"},
                        {9, "8"},
                        {10, "0.4"}});
    EXPECT_EQ(shown(form, itemsShownLeft), QStringLiteral("300"));
    EXPECT_EQ(shown(form, perItemShown(2)), QStringLiteral("2.9629"));

    expectTextsWhole(screen.list);
    expectTextsWhole(form);
    if (const QString path = qEnvironmentVariable("LURM_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(outerWindow(form)->grab().save(path));
    }
    click(form, cancelButton);
    ASSERT_TRUE(waitForClosed(layout::recipeForm));
}
