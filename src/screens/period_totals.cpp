#include "screens/period_totals.h"

#include "data/filter.h"
#include "data/places.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "layouts/period_totals_window.h"
#include "orders/orders.h"
#include "orders/returns.h"
#include "preview/report_run.h"
#include "reports/period_totals_report.h"
#include "screens/parameter_dialogs.h"
#include "screens/window_documents.h"
#include "shell/window_builder.h"
#include "shell/windows.h"

#include <QLabel>
#include <memory>

namespace lurm {

QCoro::Task<void> periodTotalsReportFrom(Parameters snapshot) {
    co_await runReport(periodTotalsJob(reports::ReportInput{snapshot}));
}

ListDescription periodTotalsWindow(Parameters& window, TotalsDocument report) {
    Parameters* at = &window;
    const QString filter = orders::periodLines(orders::PeriodScope::AllShops);
    auto lines = std::make_shared<Filter>(
        compileFilter(filter, Table::Prais, parameterVariables(window)).filter);
    // The list of the period's lines is hidden: it gives the window the reloads of a
    // list, at each of which the totals are computed anew and the bound fields (the
    // period, the names and totals by place) shown.
    ListDescription d{.module = layout::moduleOf(layout::periodTotalsWindow),
                      .table = Table::Prais,
                      .key = PRA::LUR_KEY,
                      .columns = {PRA::LURM, PRA::SHTUK},
                      .steps = StepMethod::Strings,
                      .filter = filter,
                      .parameters = &window,
                      // The returns of the period are totalled beside the lines.
                      .extraTables = {Table::Vozvrat},
                      .updateButtons = false,
                      .onOpen =
                          [](LayoutWindow& w) {
                              // The totals read as a column of figures, ending at one edge.
                              for (int i = 1; i <= placeCount; ++i)
                                  if (auto* total =
                                          w.control<QLabel>(layout::periodTotalsQuantity(i)))
                                      total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                          },
                      .onReload =
                          [at, lines](LayoutWindow&) {
                              orders::PlaceTotals totals;
                              StoreError e = orders::totalLines(*lines, *at, totals);
                              if (e.failed())
                                  return e;
                              for (int i = 1; i <= placeCount; ++i)
                                  at->kol[i] = totals.quantity[i];
                              return orders::totalPeriodReturns(orders::PeriodScope::AllShops, *at);
                          }};
    d.extraButtons[layout::periodTotalsPrint] = startWithSnapshot(at, report);
    return d;
}

QCoro::Task<void> periodTotalsScreen() {
    Parameters window;
    // A cancelled dialog leaves the period chosen last.
    window.dn = lastChoices().dn;
    window.dk = lastChoices().dk;
    QCoro::Task<std::optional<Period>> asking = askPeriod(nullptr);
    if (const std::optional<Period> period = co_await asking) {
        window.dn = period->start;
        window.dk = period->end;
    }
    co_await loadProductPlaces(window, {.weights = true});
    ListDescription list = periodTotalsWindow(window);
    co_await runList(list);
}

} // namespace lurm
