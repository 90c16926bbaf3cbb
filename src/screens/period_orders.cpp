#include "screens/period_orders.h"

#include "data/filter.h"
#include "data/places.h"
#include "engine/bound_values.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "layouts/period_orders_list.h"
#include "orders/orders.h"
#include "orders/returns.h"
#include "preview/report_run.h"
#include "reports/period_invoice.h"
#include "screens/parameter_dialogs.h"
#include "screens/shops.h"
#include "screens/window_documents.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/picture.h"

#include <memory>

namespace lurm {

QCoro::Task<void> periodInvoiceFrom(Parameters snapshot) {
    // An invoice always has its number: it is asked for every time, and a cancelled
    // question prints no invoice.
    QCoro::Task<std::optional<QString>> asking = askDocumentNumber(nullptr);
    const std::optional<QString> number = co_await asking;
    if (!number)
        co_return;
    snapshot.nomer = *number;
    co_await runReport(periodInvoiceJob(reports::ReportInput{snapshot}, supplier()));
}

ListDescription periodOrdersList(Parameters& window, PeriodDocument invoice) {
    Parameters* at = &window;
    const QString filter = orders::periodLines(orders::PeriodScope::OneShop);
    auto lines = std::make_shared<Filter>(
        compileFilter(filter, Table::Prais, parameterVariables(window)).filter);
    ListDescription d{
        .module = layout::moduleOf(layout::periodOrdersList),
        .table = Table::Prais,
        .key = PRA::MAG_KEY,
        .columns = {PRA::MAGAZIN, PRA::LURM, PRA::SHTUK},
        .steps = StepMethod::Strings,
        .filter = filter,
        .parameters = &window,
        // The shop's returns of the period are totalled beside its order lines.
        .extraTables = {Table::Vozvrat},
        .updateButtons = false,
        .onOpen =
            [at](LayoutWindow& list) {
                list.setWindowTitle(
                    QStringLiteral("Обработка заявок за период: %1 с %2 по %3")
                        .arg(trimmedRight(at->mag), dayText(at->dn), dayText(at->dk)));
            },
        .onReload =
            [at, lines](LayoutWindow& list) {
                if (StoreError e = recomputeTotals(list, *at, *lines, layout::periodOrdersCount,
                                                   QStringLiteral("@n5b"));
                    e.failed())
                    return e;
                return orders::totalPeriodReturns(orders::PeriodScope::OneShop, *at);
            }};
    // The invoice prints this window's shop, period and totals as they are when asked.
    d.extraButtons[layout::periodOrdersPrint] = startWithSnapshot(at, invoice);
    return d;
}

QCoro::Task<void> periodOrdersScreen() {
    Parameters window;
    // A cancelled pick keeps the shop chosen last.
    window.mag = lastChoices().mag;
    QCoro::Task<std::optional<Record>> picking = pickShop(nullptr, window.mag);
    if (const std::optional<Record> shop = co_await picking) {
        window.mag = shop->text(MAG::MAGAZIN);
        lastChoices().mag = window.mag;
    }
    // A cancelled dialog leaves the period chosen last.
    window.dn = lastChoices().dn;
    window.dk = lastChoices().dk;
    QCoro::Task<std::optional<Period>> asking = askPeriod(nullptr);
    if (const std::optional<Period> period = co_await asking) {
        window.dn = period->start;
        window.dk = period->end;
    }
    co_await loadProductPlaces(window, {.units = true, .prices = true});
    ListDescription list = periodOrdersList(window);
    co_await runList(list);
}

} // namespace lurm
