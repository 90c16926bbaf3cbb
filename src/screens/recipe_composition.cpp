#include "screens/recipe_composition.h"

#include "engine/list_engine.h"
#include "layouts/catalogue.h"

namespace lurm {

ListDescription recipeCompositionList() {
    return {.module = layout::moduleOf(layout::recipeCompositionList),
            .table = Table::Nerecept,
            .key = NER::LUR_KEY,
            .columns = {NER::LURM, NER::SYRJE, NER::RASST},
            .steps = StepMethod::Strings,
            .updateButtons = false};
}

QCoro::Task<void> recipeCompositionScreen() {
    ListDescription list = recipeCompositionList();
    co_await runList(list);
}

} // namespace lurm
