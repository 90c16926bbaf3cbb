#include "screens/daily_orders.h"

#include "data/dates.h"
#include "data/places.h"
#include "data/store.h"
#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "engine/text/picture.h"
#include "layouts/order_form.h"
#include "orders/orders.h"
#include "screens/parameter_dialogs.h"
#include "screens/shops.h"
#include "shell/access_code.h"
#include "shell/window_builder.h"

namespace lurm {

namespace {

QString dayText(std::int64_t day) {
    return format(*Picture::parse(QStringLiteral("@d6.")), day);
}

// What the order form works with besides the order: the day and places of the list,
// the shop chosen with its region, and the shop's packaging flag.
struct OrderFormValues {
    Parameters values;
    std::int64_t packed = 0;
};

Lookup shopLookup(OrderFormValues& form) {
    OrderFormValues* at = &form;
    return {
        .pick = [at](QWidget* caller, const Record&) { return pickShop(caller, at->values.mag); },
        .copy =
            [at](Record&, const Record& shop) {
                at->values.mag = shop.text(MAG::MAGAZIN);
                at->values.reg = shop.text(MAG::REGION);
                at->packed = shop.number(MAG::UPAKOVKA);
            }};
}

// No order without a shop, and one order per shop and day.
std::optional<FormRefusal> refuseOrder(const Record& order) {
    const QString shop = trimmedRight(order.text(NEZ::MAGAZIN));
    if (shop.isEmpty())
        return FormRefusal{layout::orderFormShop, QStringLiteral("Выберите магазин заявки.")};
    Record other(Table::Nezaj);
    const int found = orders::findOrder(shop, order.number(NEZ::DATA), other, order.rowId());
    if (found == 1)
        return FormRefusal{layout::orderFormShop,
                           QStringLiteral("Заявка магазина %1 на %2 уже есть. Измените её.")
                               .arg(shop, dayText(order.number(NEZ::DATA)))};
    return std::nullopt;
}

FormDescription orderForm(OrderFormValues& form) {
    OrderFormValues* at = &form;
    FormDescription d{.module = QStringLiteral("LURM039"),
                      .table = Table::Nezaj,
                      .parameters = &form.values,
                      .extraTables = {Table::Prais, Table::Magazin},
                      .lookups = {{layout::orderFormShop, shopLookup(form)}},
                      .ditto = std::set<int>{}};
    // The working values go into the order as it is saved.
    d.beforeSave = [at](Record& order) -> QCoro::Task<void> {
        order.setText(NEZ::MAGAZIN, at->values.mag);
        order.setText(NEZ::REGION, at->values.reg);
        order.setNumber(NEZ::DATA, at->values.data);
        order.setNumber(NEZ::UPAKOVKA, at->packed);
        co_return;
    };
    d.refuseSave = refuseOrder;
    // The order's lines are replaced in the order's own transaction.
    d.saveAlongside = {.tables = {Table::Prais},
                       .write =
                           [at](const Record& saved, const Record& before) {
                               return orders::replaceLines(saved, before, at->values);
                           },
                       .word = QString::fromLatin1(tableDef(Table::Prais).word)};
    for (int i = 1; i <= placeCount; ++i)
        d.enterMovesOn.insert(layout::orderFormQuantityControl(i));
    // A place without a product takes no quantity.
    d.onOpen = [at](LayoutWindow& window) {
        for (int i = 1; i <= placeCount; ++i)
            if (trimmedRight(at->values.izd[i]).isEmpty())
                if (QWidget* quantity = window.control(layout::orderFormQuantityControl(i)))
                    quantity->setEnabled(false);
    };
    // A change is of quantities, mostly: it starts at the first one, not at the shop.
    d.changeStartsAt = layout::orderFormQuantityControl(1);
    return d;
}

// The password typed and the day chosen for one orders window.
QCoro::Task<std::optional<Parameters>> askOrdersDay() {
    const std::int64_t seed = dates::today();
    QCoro::Task<std::optional<DateAndPassword>> asking = askDateAndPassword(nullptr, seed);
    const std::optional<DateAndPassword> asked = co_await asking;
    // A window opened after a closed dialog works with the date the dialog started with,
    // and no password: the gate then ends it.
    Parameters window;
    window.data = asked ? asked->date : seed;
    window.parol = asked ? asked->password : QString();
    co_return window;
}

} // namespace

ListDescription dailyOrdersList(Parameters& window) {
    std::vector<ColumnSource> columns{NEZ::DATA, NEZ::MAGAZIN};
    for (int i = 1; i <= 21; ++i)
        columns.push_back({NEZ::SHTUK, i});
    const Parameters* at = &window;
    return {
        .module = QStringLiteral("LURM038"),
        .table = Table::Nezaj,
        .key = NEZ::MAG_KEY,
        .columns = columns,
        .steps = StepMethod::Strings,
        .filter = QStringLiteral("(NEZ:data=data)"),
        .parameters = &window,
        .extraTables = {Table::Prais},
        .updateForm = [at](int request, Record& order,
                           QWidget* caller) { return updateOrder(request, order, *at, caller); },
        .onOpen =
            [at](LayoutWindow& list) {
                list.setWindowTitle(
                    QStringLiteral("Ежедневная заявка магазинов на %1").arg(dayText(at->data)));
            }};
}

QCoro::Task<void> dailyOrdersScreen() {
    QCoro::Task<std::optional<Parameters>> asking = askOrdersDay();
    std::optional<Parameters> window = co_await asking;
    // The access code guards this window alone; a wrong code ends it before it opens.
    if (!window || !accessCodeMatches(window->parol))
        co_return;
    co_await loadProductPlaces(*window);
    ListDescription list = dailyOrdersList(*window);
    co_await runList(list);
}

QCoro::Task<int> updateOrder(int request, Record& order, const Parameters& window,
                             QWidget* caller) {
    OrderFormValues form;
    form.values = window;
    // A new order starts without a shop; a change shows the order's own shop and day.
    form.values.mag.clear();
    form.values.reg.clear();
    if (request != Request::Insert) {
        form.values.mag = order.text(NEZ::MAGAZIN);
        form.values.reg = order.text(NEZ::REGION);
        form.values.data = order.number(NEZ::DATA);
        form.packed = order.number(NEZ::UPAKOVKA);
    } else {
        order.setNumber(NEZ::DATA, window.data);
    }
    FormDescription d = orderForm(form);
    QCoro::Task<int> running = runForm(d, request, order, caller);
    co_return co_await running;
}

} // namespace lurm
