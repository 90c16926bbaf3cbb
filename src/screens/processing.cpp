#include "screens/processing.h"

#include "data/filter.h"
#include "data/places.h"
#include "data/warnings.h"
#include "engine/bound_values.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "layouts/processing_list.h"
#include "orders/cut_off.h"
#include "orders/orders.h"
#include "orders/returns.h"
#include "preview/report_run.h"
#include "reports/delivery_note.h"
#include "reports/invoice.h"
#include "reports/raw_material_request.h"
#include "screens/parameter_dialogs.h"
#include "screens/shops.h"
#include "screens/window_documents.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/dates.h"
#include "text/picture.h"

#include <memory>

namespace lurm {

namespace {

const QString dayFilter = orders::dayLines();

// A document of the day printed: noted in the history, so that a change after the day's
// close names it as out of date. The raw-material request goes to production: its print
// asks whether the day's orders are to be closed.
QCoro::Task<void> notePrinted(int result, std::int64_t day, QString name, bool mayClose) {
    if (result != RunResult::Printed)
        co_return;
    const orders::OrderTablesUse history;
    StoreError e = history.error();
    if (!e.failed())
        e = orders::notePrinted(day, name);
    if (!e.failed() && mayClose) {
        QCoro::Task<int> asked =
            ask(QStringLiteral("Заявка на сырье"),
                QStringLiteral("Заявка на сырье на %1 передана в производство. Закрыть приём "
                               "заявок на %1? После закрытия заявки дня может изменить только "
                               "старший оператор или администратор.")
                    .arg(dayText(day)));
        if (co_await asked == Button::Yes)
            e = orders::closeDay(day);
    }
    if (e.failed()) {
        QCoro::Task<int> shown = warn(Warning::InsertError, e);
        co_await shown;
    }
}

// The job of a document of the day's lines for one shop or every shop.
using ShopDocument = ReportJob (*)(ShopScope, reports::ReportInput, const SupplierRequisites&);

// The name a printed document of shops is noted under.
QString documentName(ShopScope scope, ShopDocument print) {
    const bool one = scope == ShopScope::OneShop;
    if (print == deliveryNoteJob)
        return one ? QStringLiteral("Накладная") : QStringLiteral("Накладные");
    return one ? QStringLiteral("Счет-фактура") : QStringLiteral("Счета-фактуры");
}

// A delivery note or invoice of the window's day: the document of one shop asks for the
// shop (the pick list opens at the shop chosen last), then every one asks for its
// number, an invoice with the number and date of the delivery note it goes with. A
// question left without an answer ends the document there: nothing is read and nothing
// is printed.
QCoro::Task<void> shopDocument(ShopScope scope, ShopDocument print, bool invoice,
                               Parameters window) {
    if (scope == ShopScope::OneShop) {
        const std::optional<Record> shop = co_await pickShop(nullptr, lastChoices().mag);
        if (!shop)
            co_return;
        window.mag = trimmedRight(shop->text(MAG::MAGAZIN));
        lastChoices().mag = window.mag;
    }
    if (invoice) {
        const std::optional<InvoiceNumbers> numbers =
            co_await askInvoiceNumbers(nullptr, window.data);
        if (!numbers)
            co_return;
        window.nomer = numbers->number;
        window.nomnak = numbers->noteNumber;
        window.datnak = numbers->noteDate;
    } else {
        const std::optional<QString> number = co_await askDocumentNumber(nullptr);
        if (!number)
            co_return;
        window.nomer = *number;
    }
    const ReportJob job = print(scope, reports::ReportInput{window}, supplier());
    const int result = co_await runReport(job);
    co_await notePrinted(result, window.data, documentName(scope, print), false);
}

DayDocument shopDocument(ShopScope scope, ShopDocument print, bool invoice = false) {
    return [scope, print, invoice](Parameters window) {
        return shopDocument(scope, print, invoice, window);
    };
}

QCoro::Task<void> rawMaterials(RequestPart part, Parameters window) {
    const int result =
        co_await runReport(rawMaterialRequestJob(part, reports::ReportInput{window}));
    co_await notePrinted(result, window.data,
                         part == RequestPart::Request ? QStringLiteral("Заявка на сырье")
                                                      : QStringLiteral("Продолжение заявки"),
                         part == RequestPart::Request);
}

DayDocument rawMaterials(RequestPart part) {
    return [part](Parameters window) { return rawMaterials(part, window); };
}

// The pieces returned that day, all shops and products together, on their own line: the
// totals by place, which production works from, stay what was ordered.
StoreError showReturnsOfDay(LayoutWindow& list, const Parameters& window, const Filter& returns) {
    orders::PlaceTotals back;
    if (StoreError e = orders::totalReturnLines(returns, window, back); e.failed())
        return e;
    Decimal pieces;
    for (int i = 1; i <= placeCount; ++i)
        pieces += back.quantity[i];
    showText(list, layout::processingReturns,
             format(*Picture::parse(QStringLiteral("@n6b")), pieces));
    return {};
}

StoreError showLateChanges(LayoutWindow& list, std::int64_t day) {
    orders::LateChanges late;
    if (StoreError e = orders::lateChanges(day, late); e.failed())
        return e;
    showText(list, layout::processingLateNote, orders::lateChangesText(late));
    return {};
}

} // namespace

std::map<int, DayDocument> dayDocuments() {
    return {{layout::processingDeliveryNote, shopDocument(ShopScope::OneShop, deliveryNoteJob)},
            {layout::processingDeliveryNotes, shopDocument(ShopScope::AllShops, deliveryNoteJob)},
            {layout::processingInvoice, shopDocument(ShopScope::OneShop, invoiceJob, true)},
            {layout::processingInvoices, shopDocument(ShopScope::AllShops, invoiceJob, true)},
            {layout::processingRawMaterials, rawMaterials(RequestPart::Request)},
            {layout::processingRawMaterialsMore, rawMaterials(RequestPart::Continuation)}};
}

ListDescription processingList(Parameters& window, std::map<int, DayDocument> documents) {
    Parameters* at = &window;
    // The totals read the same lines as the list: the filter over this window's day.
    auto lines = std::make_shared<Filter>(
        compileFilter(dayFilter, Table::Prais, parameterVariables(window)).filter);
    auto returns = std::make_shared<Filter>(
        compileFilter(orders::dayReturnLines(), Table::Vozvrat, parameterVariables(window)).filter);
    ListDescription d{.module = layout::moduleOf(layout::processingList),
                      .table = Table::Prais,
                      .key = PRA::MAG_KEY,
                      .columns = {PRA::MAGAZIN, PRA::LURM, PRA::SHTUK},
                      .steps = StepMethod::Strings,
                      .filter = dayFilter,
                      .parameters = &window,
                      // The day's history: what changed after its close, which printed
                      // documents are out of date; and the day's returns.
                      .extraTables = {Table::Istorija, Table::Nastroj, Table::Vozvrat},
                      .updateButtons = false,
                      .onOpen =
                          [at](LayoutWindow& list) {
                              list.setWindowTitle(
                                  QStringLiteral("Обработка заявок на хлебобулочные изделия на %1")
                                      .arg(dayText(at->data)));
                          },
                      .onReload =
                          [at, lines, returns](LayoutWindow& list) {
                              if (StoreError e =
                                      recomputeTotals(list, *at, *lines, layout::processingCount,
                                                      QStringLiteral("@n4b"));
                                  e.failed())
                                  return e;
                              if (StoreError e = showReturnsOfDay(list, *at, *returns); e.failed())
                                  return e;
                              return showLateChanges(list, at->data);
                          }};
    for (const auto& [number, document] : documents)
        d.extraButtons[number] = startWithSnapshot(at, document);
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
