#include "screens/recipes.h"

#include "data/globals.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/places.h"
#include "data/record.h"
#include "data/store.h"
#include "data/warnings.h"
#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "screens/products.h"
#include "screens/recipe_arithmetic.h"

#include <optional>
#include <set>
#include <vector>

namespace lurm {

namespace {

// Controls of the recipe form.
constexpr int productControl = 4;
constexpr int yieldControl = 6;
// The entry of the amount per batch at place k.
constexpr int amountControl(int k) {
    return 20 + 3 * (k - 1);
}

// The yield accepted: the item count and the semi-finished amount follow.
QString computeYield(Record& recipe) {
    const Decimal weight = recipe.decimal(REC::VES);
    const Decimal yield = recipe.decimal(REC::VYHOD);
    recipe.setDecimal(REC::VYHOD1, recipe::itemCount(yield, weight));
    recipe.setDecimal(REC::POLUFABR, recipe::semiFinished(yield, weight));
    return {};
}

// The amount per batch at place k accepted: the amount per item follows, with the item
// count as it stands now. An amount per item too large for its field is refused rather
// than stored cut short.
AcceptedHandler perItemAmount(int k) {
    return [k](Record& recipe) -> QString {
        const Decimal perItem =
            recipe::perItem(recipe.decimal(REC::RAS, k), recipe.decimal(REC::VYHOD1));
        if (!recipe.decimalFits(REC::RASST, perItem))
            return QStringLiteral("Расход на 1 шт. %1 не помещается в поле, которое вмещает не "
                                  "более 9.9999. Уменьшите количество сырья или увеличьте "
                                  "выход.")
                .arg(perItem.toString());
        recipe.setDecimal(REC::RASST, perItem, k);
        return {};
    };
}

// The product field takes its product from the product pick list, which opens at the
// recipe's own product.
Lookup productLookup() {
    return {
        .pick = [](QWidget* caller,
                   const Record& recipe) { return pickProduct(caller, recipe.text(REC::LURM)); },
        .copy =
            [](Record& recipe, const Record& product) {
                recipe.setText(REC::LURM, product.text(LUR::LURM));
                recipe.setDecimal(REC::VES, product.decimal(LUR::VES));
            }};
}

// True when a recipe other than `own` (0 for a new one) is kept for `product`. Names
// that differ only in letter case lie among them in key order and are passed over.
bool otherRecipeOf(const QString& product, std::int64_t own) {
    Record first(Table::Recept);
    first.setText(REC::LURM, product);
    View recipes(Table::Recept, REC::LUR_KEY);
    if (recipes.setAt(first) != Err::None)
        return false;
    Record recipe(Table::Recept);
    while (recipes.next(recipe) == Err::None) {
        if (recipe.text(REC::LURM).toUpper() != product.toUpper())
            return false;
        if (recipe.text(REC::LURM) == product && recipe.rowId() != own)
            return true;
    }
    return false;
}

// One recipe per product: a product that has a recipe is not given a second one, in an
// insert or by changing another recipe's product; the user changes its recipe instead.
QString oneRecipePerProduct(Record& recipe) {
    const QString product = recipe.text(REC::LURM);
    if (product.isEmpty() || !otherRecipeOf(product, recipe.rowId()))
        return {};
    return QStringLiteral("Рецепт изделия \"%1\" уже есть. Измените этот рецепт, а не "
                          "добавляйте второй.")
        .arg(product);
}

// ---- composition lines ------------------------------------------------------------

// The lines of a saved recipe: one per place whose amount per item is not zero, for the
// raw material at that place.
std::vector<Record> linesOf(const Record& recipe, const Parameters& places) {
    std::vector<Record> lines;
    for (int k = 1; k <= placeCount; ++k) {
        const Decimal perItem = recipe.decimal(REC::RASST, k);
        if (perItem.isZero())
            continue;
        Record line(Table::Nerecept);
        line.setText(NER::LURM, recipe.text(REC::LURM));
        line.setText(NER::SYRJE, places.syr[k]);
        line.setDecimal(NER::RASST, perItem);
        lines.push_back(line);
    }
    return lines;
}

// Removes every line whose product name is exactly `product` (trailing blanks aside).
// The key ignores letter case, so lines of a name that differs only in case lie among
// them and are passed over. Returns no error or the store's error.
StoreError removeLinesOf(const QString& product) {
    Record first(Table::Nerecept);
    first.setText(NER::LURM, product);
    View lines(Table::Nerecept, NER::LUR_KEY);
    if (StoreError e = lines.setAt(first); e.failed())
        return e;
    Record line(Table::Nerecept);
    for (;;) {
        StoreError e = lines.next(line);
        if (e.code == Err::NoRecord)
            return {};
        if (e.failed())
            return e;
        if (line.text(NER::LURM).toUpper() != product.toUpper())
            return {};
        if (line.text(NER::LURM) == product)
            if (StoreError removed = Store::instance().remove(line); removed.failed())
                return removed;
    }
}

// Replaces the composition lines, inside the recipe's own transaction: removes the lines
// of the recipe's product and of the name it had before (a renamed recipe), then adds
// the lines of the recipe as saved. Returns no error or the store's error.
StoreError replaceLines(const Record& recipe, const QString& previousName,
                        const Parameters& places) {
    std::set<QString> products{recipe.text(REC::LURM)};
    if (!previousName.isEmpty())
        products.insert(previousName);
    for (const QString& product : products)
        if (StoreError e = removeLinesOf(product); e.failed())
            return e;
    for (Record& line : linesOf(recipe, places))
        if (StoreError e = Store::instance().add(line); e.failed())
            return e;
    return {};
}

// The recipes of exactly `product` (trailing blanks aside), in key order.
StoreError recipesOf(const QString& product, std::vector<Record>& out) {
    out.clear();
    Record first(Table::Recept);
    first.setText(REC::LURM, product);
    View recipes(Table::Recept, REC::LUR_KEY);
    if (StoreError e = recipes.setAt(first); e.failed())
        return e;
    Record recipe(Table::Recept);
    for (;;) {
        StoreError e = recipes.next(recipe);
        if (e.code == Err::NoRecord)
            return {};
        if (e.failed())
            return e;
        if (recipe.text(REC::LURM).toUpper() != product.toUpper())
            return {};
        if (recipe.text(REC::LURM) == product)
            out.push_back(recipe);
    }
}

// Inside the save's transaction, after the recipe is written: refuses a second recipe of
// its product that another station saved after this form checked. The database's unique
// key refuses it too, except in a table from before the rule that still lacks the key.
StoreError onlyRecipeOfItsProduct(const Record& saved) {
    std::vector<Record> recipes;
    if (StoreError e = recipesOf(saved.text(REC::LURM), recipes); e.failed())
        return e;
    for (const Record& recipe : recipes)
        if (recipe.rowId() != saved.rowId())
            return {
                Err::DuplicateKey,
                QStringLiteral("Duplicate Key rec_one_per_product: %1").arg(saved.text(REC::LURM))};
    return {};
}

// Deleting a recipe deletes the composition lines of its product. A table from before the
// rule of one recipe per product may hold another recipe of that product, whose lines
// those were too: the lines of every recipe of the product that remains are written again
// from its amounts, in the delete's transaction.
StoreError keepLinesOfTheProduct(const Record& deleted, const Parameters& places) {
    std::vector<Record> remaining;
    if (StoreError e = recipesOf(deleted.text(REC::LURM), remaining); e.failed())
        return e;
    for (const Record& recipe : remaining)
        for (Record& line : linesOf(recipe, places))
            if (StoreError e = Store::instance().add(line); e.failed())
                return e;
    return {};
}

} // namespace

ListDescription recipesList(Parameters& places) {
    Parameters* at = &places;
    return {.module = layout::moduleOf(layout::recipesList),
            .table = Table::Recept,
            .key = REC::LUR_KEY,
            .columns = {REC::LURM, REC::VES, REC::VYHOD, REC::POLUFABR},
            .steps = StepMethod::Strings,
            .updateForm = [at](Request request, Record& rec, QWidget* caller) {
                return updateRecipe(request, rec, *at, caller);
            }};
}

FormDescription recipeForm(Parameters& places) {
    FormDescription d{
        .module = layout::moduleOf(layout::recipeForm),
        .table = Table::Recept,
        .parameters = &places,
        .lookups = {{productControl, productLookup()}},
        .accepted = {{productControl, oneRecipePerProduct}, {yieldControl, computeYield}},
        .ditto = std::set<int>{productControl, yieldControl}};
    for (int k = 1; k <= placeCount; ++k)
        d.accepted[amountControl(k)] = perItemAmount(k);
    return d;
}

RowsAlongside recipeRowsAlongside(const Parameters& places) {
    const Parameters* at = &places;
    return {.tables = {Table::Nerecept},
            .write =
                [at](const Record& saved, const Record& before) {
                    if (StoreError e = onlyRecipeOfItsProduct(saved); e.failed())
                        return e;
                    return replaceLines(saved, before.text(REC::LURM), *at);
                },
            .word = QString::fromLatin1(tableDef(Table::Nerecept).word)};
}

QCoro::Task<void> recipesScreen() {
    Parameters places; // the raw-material places of this window
    co_await loadRawMaterialPlaces(places);
    ListDescription list = recipesList(places);
    co_await runList(list);
}

QCoro::Task<Response> updateRecipe(Request request, Record& rec, Parameters& places,
                                   QWidget* caller) {
    FormDescription form = recipeForm(places);
    // A recipe and its lines are saved together or not at all. The product the recipe
    // had before a change has its lines replaced too.
    const Parameters* at = &places;
    form.saveAlongside = recipeRowsAlongside(places);
    form.deleteAlongside = {
        .tables = {Table::Nerecept},
        .write = [at](const Record& deleted) { return keepLinesOfTheProduct(deleted, *at); },
        .word = QString::fromLatin1(tableDef(Table::Nerecept).word)};
    TableUse lines({Table::Nerecept});
    co_await lines.open();
    QCoro::Task<Response> running = runForm(form, request, rec, caller);
    co_return co_await running;
}

} // namespace lurm
