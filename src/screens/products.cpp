#include "screens/products.h"

#include "data/globals.h"
#include "data/open.h"
#include "data/store.h"
#include "data/store_error.h"
#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "preview/report_run.h"
#include "reports/price_list.h"
#include "shell/windows.h"
#include "text/dates.h"

namespace lurm {

namespace {

constexpr int priceListButton = 6;
constexpr int priceControl = 16;

// The price accepted: the price with VAT follows it at once. A price whose VAT price
// would not fit its field (at most 9.99) is refused rather than stored cut short.
QString computeVatPrice(Record& product) {
    const Decimal vat = priceWithVat(product.decimal(LUR::CENA1));
    if (!product.decimalFits(LUR::CENA, vat))
        return QStringLiteral("Цена с НДС %1 не помещается в поле, которое вмещает не более "
                              "9.99. Введите цену не больше 9.08.")
            .arg(vat.toString());
    product.setDecimal(LUR::CENA, vat);
    return {};
}

} // namespace

Decimal priceWithVat(Decimal price) {
    return (price * Decimal::fromUnits(11, 1)).rounded(2);
}

QCoro::Task<void> startPriceList() {
    lastChoices().data = dates::today();
    co_await runReport(priceListJob(dates::today()));
}

ListDescription productsList() {
    return {.module = layout::moduleOf(layout::productsList),
            .table = Table::Lurm,
            .key = LUR::N_KEY,
            .columns = {LUR::N, LUR::LURM},
            .steps = StepMethod::Numbers,
            .updateForm = updateProduct,
            .extraButtons = {{priceListButton, [] { startScreen(startPriceList); }}}};
}

ListDescription productPickList() {
    return {.module = layout::moduleOf(layout::productPickList),
            .table = Table::Lurm,
            .key = LUR::N_KEY,
            .columns = {LUR::N, LUR::LURM},
            .steps = StepMethod::Numbers};
}

FormDescription productForm() {
    return {.module = layout::moduleOf(layout::productForm),
            .table = Table::Lurm,
            .accepted = {{priceControl, computeVatPrice}}};
}

QCoro::Task<void> productsScreen() {
    co_await runList(productsList());
}

QCoro::Task<Response> updateProduct(Request request, Record& rec, QWidget* caller) {
    co_return co_await runForm(productForm(), request, rec, caller);
}

QCoro::Task<std::optional<Record>> pickProduct(QWidget* caller, const QString& at) {
    ListDescription list = productPickList();
    // The pick list is in number order: it opens at the number of the product named.
    Record product(Table::Lurm);
    if (!at.isEmpty()) {
        TableUse products({Table::Lurm});
        co_await products.open();
        product.setText(LUR::LURM, at);
        // A product no longer there is no error: the list opens at the top.
        if (Store::instance().get(product, LUR::LUR_KEY) != Err::None)
            product.clear();
        products.release();
    }
    list.openAt = product;
    co_return co_await runList(list, Request::Select, caller);
}

} // namespace lurm
