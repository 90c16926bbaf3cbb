#include "screens/regions.h"

#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"

namespace lurm {

ListDescription regionsList() {
    return {.module = layout::moduleOf(layout::regionsList),
            .table = Table::Region,
            .key = REG::REG_KEY,
            .columns = {REG::REGION},
            .steps = StepMethod::Strings,
            .updateForm = updateRegion};
}

ListDescription regionPickList() {
    ListDescription d = regionsList();
    d.module = layout::moduleOf(layout::regionPickList);
    d.updateForm = nullptr;
    return d;
}

FormDescription regionForm() {
    return {.module = layout::moduleOf(layout::regionForm), .table = Table::Region};
}

QCoro::Task<void> regionsScreen() {
    co_await runList(regionsList());
}

QCoro::Task<Response> updateRegion(Request request, Record& rec, QWidget* caller) {
    co_return co_await runForm(regionForm(), request, rec, caller);
}

QCoro::Task<std::optional<Record>> pickRegion(QWidget* caller, const QString& at) {
    ListDescription list = regionPickList();
    list.openAt = Record(Table::Region);
    list.openAt->setText(REG::REGION, at);
    co_return co_await runList(list, Request::Select, caller);
}

} // namespace lurm
