#include "screens/region_orders.h"

#include "data/filter.h"
#include "data/places.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "layouts/region_orders_list.h"
#include "preview/report_run.h"
#include "reports/region_order_sheet.h"
#include "screens/parameter_dialogs.h"
#include "screens/regions.h"
#include "screens/window_documents.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/dates.h"
#include "text/picture.h"

namespace lurm {

QCoro::Task<void> regionOrderSheetFrom(Parameters snapshot) {
    co_await runReport(regionOrderSheetJob(reports::ReportInput{snapshot}));
}

ListDescription regionOrdersList(Parameters& window, RegionDocument sheet) {
    Parameters* at = &window;
    ListDescription d{.module = layout::moduleOf(layout::regionOrdersList),
                      .table = Table::Prais,
                      .key = PRA::MAG_KEY,
                      .columns = {PRA::MAGAZIN, PRA::LURM, PRA::SHTUK},
                      .steps = StepMethod::Strings,
                      // The region written into the line: a shop moved to another region keeps its
                      // earlier lines under the region it had.
                      .filter = QStringLiteral("(PRA:region=reg and PRA:data=data)"),
                      .parameters = &window,
                      .updateButtons = false,
                      .onOpen = [at](LayoutWindow& list) {
                          list.setWindowTitle(QStringLiteral("Заявка района %1 на %2")
                                                  .arg(trimmedRight(at->reg), dayText(at->data)));
                      }};
    d.extraButtons[layout::regionOrdersPrint] = startWithSnapshot(at, sheet);
    return d;
}

QCoro::Task<void> regionOrdersScreen() {
    const std::int64_t seed = dates::today();
    QCoro::Task<std::optional<std::int64_t>> asking = askDate(nullptr, seed);
    const std::optional<std::int64_t> day = co_await asking;
    Parameters window;
    window.data = day.value_or(seed);
    // A cancelled pick keeps the region chosen last.
    window.reg = lastChoices().reg;
    QCoro::Task<std::optional<Record>> picking = pickRegion(nullptr, window.reg);
    if (const std::optional<Record> region = co_await picking) {
        window.reg = region->text(REG::REGION);
        lastChoices().reg = window.reg;
    }
    co_await loadProductPlaces(window);
    ListDescription list = regionOrdersList(window);
    co_await runList(list);
}

} // namespace lurm
