#include "screens/products.h"

#include "data/bakery_settings.h"
#include "data/globals.h"
#include "data/open.h"
#include "data/store.h"
#include "data/store_error.h"
#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "preview/report_run.h"
#include "reports/price_list.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/dates.h"
#include "text/tax.h"

#include <QStringList>
#include <algorithm>

namespace lurm {

namespace {

constexpr int priceListButton = 6;
constexpr int priceControl = 16;
constexpr int rateControl = 24;

// The highest price whose price with VAT at `rate` still fits the field (9.99).
Decimal highestPrice(int rate) {
    Decimal price =
        Decimal::divide(Decimal::fromUnits(999, 2) * Decimal(100), Decimal(100 + rate), 2);
    while (!priceWithVat(price, rate).fits(3, 2))
        price = price - Decimal::fromUnits(1, 2);
    return price;
}

// The price or the rate accepted: the price with VAT follows at once. A price whose VAT
// price would not fit its field (at most 9.99) is refused rather than stored cut short.
QString computeVatPrice(Record& product) {
    const int rate = int(product.number(LUR::NDS));
    const Decimal vat = priceWithVat(product.decimal(LUR::CENA1), rate);
    if (!product.decimalFits(LUR::CENA, vat))
        return QStringLiteral("Цена с НДС %1 не помещается в поле, которое вмещает не более "
                              "9.99. Введите цену не больше %2.")
            .arg(vat.toString(), highestPrice(rate).toString());
    product.setDecimal(LUR::CENA, vat);
    return {};
}

// A rate from the short list of `rates` (0, 10, 22 and those the settings add), and the
// price with VAT that follows it.
AcceptedHandler rateFrom(std::vector<int> rates) {
    return [rates](Record& product) {
        if (std::ranges::find(rates, int(product.number(LUR::NDS))) == rates.end()) {
            QStringList allowed;
            for (int r : rates)
                allowed << QString::number(r);
            return QStringLiteral("Ставка НДС может быть только одной из: %1 %.")
                .arg(allowed.join(QStringLiteral(", ")));
        }
        return computeVatPrice(product);
    };
}

} // namespace

Decimal priceWithVat(Decimal price, int ratePercent) {
    return tax::withVat(price, ratePercent);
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
            .accepted = {{priceControl, computeVatPrice},
                         {rateControl, rateFrom(supplier().vatRates())}},
            // The rate, numbered after the form's buttons, is chosen just before the price.
            .onOpen = [](LayoutWindow& w) {
                QWidget::setTabOrder(w.control(15), w.control(rateControl));
            }};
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
