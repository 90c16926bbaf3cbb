#pragma once
// The recipe composition list ("Составы рецептов"): every product's raw materials with
// the amount of each for one item, as the recipe form wrote them. It only shows them:
// the lines change when a recipe is saved or deleted.

#include "lists/list_description.h"

#include <qcoro/qcorotask.h>

namespace lurm {

ListDescription recipeCompositionList();

// The composition list as the menu starts it.
QCoro::Task<void> recipeCompositionScreen();

} // namespace lurm
