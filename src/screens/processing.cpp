#include "screens/processing.h"

#include "data/dates.h"
#include "data/filter.h"
#include "data/places.h"
#include "data/warnings.h"
#include "engine/bound_values.h"
#include "engine/list_engine.h"
#include "engine/text/picture.h"
#include "layouts/processing_list.h"
#include "orders/orders.h"
#include "screens/parameter_dialogs.h"
#include "shell/window_builder.h"
#include "shell/windows.h"

#include <memory>

namespace lurm {

namespace {

const QString dayFilter = QStringLiteral("(PRA:data=data)");

QString dayText(std::int64_t day) {
    return format(*Picture::parse(QStringLiteral("@d6.")), day);
}

// The documents of the day by button; a document not built yet says so.
QCoro::Task<void> notAvailable(Parameters) {
    co_await tell(QStringLiteral("Документ"),
                  QStringLiteral("Этот документ пока нельзя напечатать из этой программы."));
}

} // namespace

std::map<int, DayDocument> dayDocuments() {
    return {{layout::processingDeliveryNote, notAvailable},
            {layout::processingDeliveryNotes, notAvailable},
            {layout::processingInvoice, notAvailable},
            {layout::processingInvoices, notAvailable},
            {layout::processingRawMaterials, notAvailable},
            {layout::processingRawMaterialsMore, notAvailable}};
}

namespace {

// Recomputes the window's totals by place and its line count over the lines of its day.
int recomputeTotals(LayoutWindow& list, Parameters& window, const SqlFilter& lines) {
    orders::PlaceTotals totals;
    if (const int code = orders::totalLines(lines, window, totals))
        return code;
    for (int i = 1; i <= placeCount; ++i)
        window.kol[i] = totals.quantity[i];
    showText(list, layout::processingCount,
             format(*Picture::parse(QStringLiteral("@n4b")), totals.lines));
    return 0;
}

} // namespace

ListDescription processingList(Parameters& window, std::map<int, DayDocument> documents) {
    Parameters* at = &window;
    // The totals read the same lines as the list: the filter over this window's day.
    auto lines = std::make_shared<SqlFilter>(
        compileFilter(dayFilter, Table::Prais, parameterVariables(window)).sql);
    ListDescription d{
        .module = QStringLiteral("LURM021"),
        .table = Table::Prais,
        .key = PRA::MAG_KEY,
        .columns = {PRA::MAGAZIN, PRA::LURM, PRA::SHTUK},
        .steps = StepMethod::Strings,
        .filter = dayFilter,
        .parameters = &window,
        .updateButtons = false,
        .onOpen =
            [at](LayoutWindow& list) {
                list.setWindowTitle(
                    QStringLiteral("Обработка заявок на хлебобулочные изделия на %1")
                        .arg(dayText(at->data)));
            },
        .onReload = [at, lines](LayoutWindow& list) { return recomputeTotals(list, *at, *lines); }};
    for (const auto& [number, document] : documents)
        d.extraButtons[number] = [at, document = document] {
            // The document prints this window's day and totals as they are now.
            const Parameters snapshot = *at;
            startScreen([document, snapshot] { return document(snapshot); });
        };
    return d;
}

QCoro::Task<void> processingScreen() {
    const std::int64_t seed = dates::today();
    QCoro::Task<std::optional<std::int64_t>> asking = askDate(nullptr, seed);
    const std::optional<std::int64_t> day = co_await asking;
    Parameters window;
    window.data = day.value_or(seed);
    co_await loadProductPlaces(window);
    co_await loadRawMaterialPlaces(window);
    ListDescription list = processingList(window);
    co_await runList(list);
}

} // namespace lurm
