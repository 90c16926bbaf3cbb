#include "screens/raw_materials.h"

#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"

namespace lurm {

ListDescription rawMaterialsList() {
    return {.module = layout::moduleOf(layout::rawMaterialsList),
            .table = Table::Syrje,
            .key = SYR::N_KEY,
            .columns = {SYR::N, SYR::SYRJE},
            .steps = StepMethod::Numbers,
            .updateForm = updateRawMaterial};
}

FormDescription rawMaterialForm() {
    return {.module = layout::moduleOf(layout::rawMaterialForm), .table = Table::Syrje};
}

QCoro::Task<void> rawMaterialsScreen() {
    co_await runList(rawMaterialsList());
}

QCoro::Task<Response> updateRawMaterial(Request request, Record& rec, QWidget* caller) {
    co_return co_await runForm(rawMaterialForm(), request, rec, caller);
}

} // namespace lurm
