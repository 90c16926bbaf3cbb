#include "screens/regions.h"

#include "engine/list_engine.h"

namespace lurm {

ListDescription regionsList() {
    return {.module = QStringLiteral("LURM029"),
            .table = Table::Region,
            .key = REG::REG_KEY,
            .columns = {REG::REGION},
            .steps = StepMethod::Strings};
}

ListDescription regionPickList() {
    ListDescription d = regionsList();
    d.module = QStringLiteral("LURM033");
    return d;
}

QCoro::Task<void> regionsScreen() {
    co_await runList(regionsList());
}

QCoro::Task<int> pickRegion(QWidget* caller) {
    co_return co_await runList(regionPickList(), Request::Select, caller);
}

} // namespace lurm
