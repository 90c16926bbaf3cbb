#include "screens/shops.h"

#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "layouts/shop_form.h"
#include "screens/regions.h"
#include "screens/shop_web_access.h"
#include "shell/window_builder.h"
#include "text/tax.h"

namespace lurm {

namespace {

// The region field of the shop form (control 3) takes its value from the region pick
// list, which opens at the shop's present region.
Lookup regionLookup() {
    // Only the region's name passes between the two records: it goes out as the opening position
    // and comes back from the picked region.
    return {
        .pick = [](QWidget* caller,
                   const Record& shop) { return pickRegion(caller, shop.text(MAG::REGION)); },
        .copy = [](Record& shop,
                   const Record& region) { shop.setText(MAG::REGION, region.text(REG::REGION)); }};
}

constexpr int addressControl = 9;
constexpr int deliveryControl = 27;
constexpr int innControl = 19;
constexpr int kppControl = 29;

// The taxpayer's numbers as the tax office checks them: a mistyped ИНН would be printed
// on every invoice of the shop.
QString checkInn(Record& shop) {
    return tax::innProblem(shop.text(MAG::INN));
}

QString checkKpp(Record& shop) {
    return tax::kppProblem(shop.text(MAG::KPP), shop.text(MAG::INN));
}

} // namespace

ListDescription shopsList() {
    return {.module = layout::moduleOf(layout::shopsList),
            .table = Table::Magazin,
            .key = MAG::MAG_KEY,
            .columns = {MAG::MAGAZIN, MAG::UPAKOVKA, MAG::REGION},
            .steps = StepMethod::Strings,
            .updateForm = updateShop};
}

ListDescription shopPickList() {
    return {.module = layout::moduleOf(layout::shopPickList),
            .table = Table::Magazin,
            .key = MAG::MAG_KEY,
            .columns = {MAG::MAGAZIN, MAG::REGION},
            .steps = StepMethod::Names};
}

FormDescription shopForm() {
    return {.module = layout::moduleOf(layout::shopForm),
            .table = Table::Magazin,
            .lookups = {{3, regionLookup()}},
            .accepted = {{innControl, checkInn}, {kppControl, checkKpp}},
            // The delivery address and КПП, numbered after the form's buttons, are reached
            // from the address and the ИНН beside them.
            .onOpen =
                [](LayoutWindow& w) {
                    QWidget::setTabOrder(w.control(addressControl), w.control(deliveryControl));
                    QWidget::setTabOrder(w.control(innControl), w.control(kppControl));
                },
            // "Доступ через сайт": the shop's login to the ordering pages, kept apart from
            // the shop's record (nothing of it waits for OK).
            .buttons = {{layout::shopFormWebAccess, [](Record& shop) {
                             return shopWebAccess(nullptr, shop.text(MAG::MAGAZIN));
                         }}}};
}

QCoro::Task<void> shopsScreen() {
    co_await runList(shopsList());
}

QCoro::Task<Response> updateShop(Request request, Record& rec, QWidget* caller) {
    co_return co_await runForm(shopForm(), request, rec, caller);
}

QCoro::Task<std::optional<Record>> pickShop(QWidget* caller, const QString& at) {
    ListDescription list = shopPickList();
    // `openAt` needs a record before the shop's name can be set in it.
    list.openAt = Record(Table::Magazin);
    list.openAt->setText(MAG::MAGAZIN, at);
    co_return co_await runList(list, Request::Select, caller);
}

} // namespace lurm
