#pragma once
// Recipes: the recipes list ("Ввод рецептов") and the recipe form, which works out from
// the yield and the weight how many items a batch gives, and from each raw material's
// amount per batch its amount per item. Saving a recipe also writes its composition
// lines (one per raw material with an amount per item), which replace the product's
// earlier lines; deleting a recipe deletes them.

#include "engine/form_description.h"
#include "lists/list_description.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

// Both work with the raw-material places of `places`, which must outlive them.
ListDescription recipesList(Parameters& places);
FormDescription recipeForm(Parameters& places);

// What a recipe's save writes inside its own transaction once the recipe is written: it
// refuses a second recipe of the product (saved meanwhile by another station into a
// table that lacks its unique key), then replaces the product's composition lines with
// those of the saved recipe (and of the product it had before). `places` must outlive
// it.
RowsAlongside recipeRowsAlongside(const Parameters& places);

// The recipes list as the menu starts it: the raw-material places are loaded first, so
// that the form shows the raw materials at their current places.
QCoro::Task<void> recipesScreen();
// The recipe form for `request` (1 insert, 2 change, 3 delete) on `rec`, with the
// raw materials at the places of `places`; completes with the response. A completed
// insert or change has written the recipe's composition lines.
QCoro::Task<Response> updateRecipe(Request request, Record& rec, Parameters& places,
                                   QWidget* caller);

} // namespace lurm
