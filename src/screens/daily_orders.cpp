#include "screens/daily_orders.h"

#include "data/open.h"
#include "data/places.h"
#include "data/store.h"
#include "data/warnings.h"
#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "layouts/daily_orders_list.h"
#include "layouts/order_form.h"
#include "orders/orders.h"
#include "orders/repeat_orders.h"
#include "screens/order_history.h"
#include "screens/parameter_dialogs.h"
#include "screens/shops.h"
#include "screens/window_documents.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/dates.h"
#include "text/picture.h"

#include <tuple>

namespace lurm {

namespace {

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

// Why the order cannot be saved: the shop has an order of that day already. The focus
// stays where the clerk left it.
FormRefusal alreadyOrdered(const Record& order) {
    return {0, QStringLiteral("Заявка магазина %1 на %2 уже есть. Измените её.")
                   .arg(trimmedRight(order.text(NEZ::MAGAZIN)), dayText(order.number(NEZ::DATA)))};
}

// No order without a shop; and, told before anything is written, one order per shop and
// day (the saving checks it again, in its transaction).
std::optional<FormRefusal> refuseOrder(const Record& order) {
    const QString shop = trimmedRight(order.text(NEZ::MAGAZIN));
    if (shop.isEmpty())
        return FormRefusal{layout::orderFormShop, QStringLiteral("Выберите магазин заявки.")};
    Record other(Table::Nezaj);
    bool found = false;
    // A read that fails here fails the save too, which reports it.
    std::ignore = orders::findOrder(shop, order.number(NEZ::DATA), other, found, order.rowId());
    if (found)
        return alreadyOrdered(order);
    return std::nullopt;
}

QString tableWord(Table t) {
    return QString::fromLatin1(tableDef(t).word);
}

// The order is saved with its lines as every writer of orders saves it; what kept it
// from being saved is told as the form tells it.
QCoro::Task<FormSaved> saveOrder(const OrderFormValues& form, Record& order) {
    const bool stored = order.rowId() != 0;
    QCoro::Task<orders::OrderSave> saving = orders::saveOrderAsking(order, form.values);
    const orders::OrderSave saved = co_await saving;
    switch (saved.outcome) {
    case orders::OrderSaved::Saved:
        co_return FormSaved{};
    case orders::OrderSaved::AlreadyOrdered:
        co_return FormSaved{Integrity::Failed, alreadyOrdered(order)};
    case orders::OrderSaved::QuantityRefused:
        co_return FormSaved{Integrity::Failed, FormRefusal{0, orders::quantityRule()}};
    case orders::OrderSaved::Changed: {
        QCoro::Task<int> shown = warn(Warning::ChangedElsewhere, {});
        co_await shown;
        // Watched before it is re-read, so that the version read is the one compared.
        Store& store = Store::instance();
        std::ignore = store.watch(order);
        if (const StoreError read = store.reget(order, order.rowId()); read.failed()) {
            QCoro::Task<int> told = warn(Warning::ReadError, read, tableWord(Table::Nezaj));
            co_await told;
            co_return FormSaved{Integrity::Failed, std::nullopt};
        }
        co_return FormSaved{Integrity::Changed, std::nullopt};
    }
    case orders::OrderSaved::DayClosed:
    case orders::OrderSaved::LateRefused:
        // Told or asked already: the form stays as the clerk left it.
        co_return FormSaved{Integrity::Failed, std::nullopt};
    case orders::OrderSaved::CouldNotBegin:
    case orders::OrderSaved::Failed:
        break;
    }
    QCoro::Task<void> told = orders::warnNotSaved(saved, stored);
    co_await told;
    co_return FormSaved{Integrity::Failed, std::nullopt};
}

// A quantity is accepted as the order takes it.
AcceptedHandler quantityAccepted(int place) {
    return [place](Record& order) {
        return orders::quantityAllowed(order.decimal(NEZ::SHTUK, place)) ? QString()
                                                                         : orders::quantityRule();
    };
}

// "Как в прошлый раз": the quantities of the shop's latest order before the form's day,
// at the places their products stand at now. The form shows them; OK saves them.
QCoro::Task<void> fillAsLastTime(const OrderFormValues& form, Record& order) {
    const QString caption = QStringLiteral("Как в прошлый раз");
    const QString shop = trimmedRight(form.values.mag);
    if (shop.isEmpty()) {
        QCoro::Task<void> told = tell(caption, QStringLiteral("Сначала выберите магазин."));
        co_await told;
        co_return;
    }
    orders::EarlierOrder earlier;
    bool found = false;
    const StoreError read =
        orders::lastOrderBefore(shop, form.values.data, form.values, earlier, found);
    if (read.failed()) {
        QCoro::Task<int> shown = warn(Warning::ReadError, read, tableWord(Table::Nezaj));
        co_await shown;
        co_return;
    }
    if (!found) {
        QCoro::Task<void> told =
            tell(caption, QStringLiteral("У магазина %1 нет заявок до %2: количества не изменены.")
                              .arg(shop, dayText(form.values.data)));
        co_await told;
        co_return;
    }
    for (int i = 1; i <= placeCount; ++i)
        order.setDecimal(NEZ::SHTUK, earlier.quantities.quantity[i], i);
    if (!earlier.quantities.leftOut.isEmpty()) {
        QCoro::Task<void> told = tell(
            caption,
            QStringLiteral("Количества взяты из заявки за %1. Изделий, которых больше "
                           "нет в списке изделий, в форме нет: %2.")
                .arg(dayText(earlier.date), earlier.quantities.leftOut.join(QStringLiteral(", "))));
        co_await told;
    }
}

FormDescription orderForm(OrderFormValues& form) {
    OrderFormValues* at = &form;
    FormDescription d{
        .module = layout::moduleOf(layout::orderForm),
        .table = Table::Nezaj,
        .parameters = &form.values,
        .extraTables = {Table::Prais, Table::Magazin, Table::Istorija, Table::Nastroj},
        .lookups = {{layout::orderFormShop, shopLookup(form)}}};
    // The ditto key recalls a quantity from the order this form saved last: after another
    // station's change, the quantities the clerk had typed.
    d.ditto.emplace();
    for (int i = 1; i <= placeCount; ++i)
        d.ditto->insert(layout::orderFormQuantityControl(i));
    // The working values go into the order as it is saved.
    d.beforeSave = [at](Record& order) -> QCoro::Task<void> {
        order.setText(NEZ::MAGAZIN, at->values.mag);
        order.setText(NEZ::REGION, at->values.reg);
        order.setNumber(NEZ::DATA, at->values.data);
        order.setNumber(NEZ::UPAKOVKA, at->packed);
        co_return;
    };
    d.refuseSave = refuseOrder;
    d.save = [at](Record& order) { return saveOrder(*at, order); };
    d.deleteAlongside = orders::keepLinesOfTheDay(form.values);
    for (int i = 1; i <= placeCount; ++i) {
        d.enterMovesOn.insert(layout::orderFormQuantityControl(i));
        d.accepted[layout::orderFormQuantityControl(i)] = quantityAccepted(i);
    }
    // A place without a product takes no quantity.
    d.onOpen = [at](LayoutWindow& window) {
        for (int i = 1; i <= placeCount; ++i)
            if (trimmedRight(at->values.izd[i]).isEmpty())
                if (QWidget* quantity = window.control(layout::orderFormQuantityControl(i)))
                    quantity->setEnabled(false);
    };
    // A change is of quantities, mostly: it starts at the first one, not at the shop.
    d.changeStartsAt = layout::orderFormQuantityControl(1);
    d.buttons[layout::orderFormAsLastTime] = [at](Record& order) {
        return fillAsLastTime(*at, order);
    };
    return d;
}

// What the confirmation of a copy says: how many orders it copies, which shops keep the
// orders they have, and what it cannot copy.
QString copyQuestion(const orders::DayCopy& copy) {
    QStringList facts{QStringLiteral("Будет скопировано заявок: %1.").arg(copy.orders.size())};
    if (!copy.alreadyOrdered.isEmpty())
        facts << QStringLiteral("Магазины с заявкой на %1 не затрагиваются: %2.")
                     .arg(dayText(copy.to))
                     .arg(copy.alreadyOrdered.size());
    if (!copy.unknownShops.isEmpty())
        facts << QStringLiteral("Не копируются заявки магазинов, которых больше нет в списке "
                                "магазинов: %1.")
                     .arg(copy.unknownShops.join(QStringLiteral(", ")));
    if (!copy.leftOut.empty()) {
        QStringList products;
        for (const orders::DayCopy::LeftOut& p : copy.leftOut)
            products << QStringLiteral("%1 (заявок: %2)").arg(p.product).arg(p.orders);
        facts << QStringLiteral("Не копируются изделия, которых больше нет в списке изделий: %1.")
                     .arg(products.join(QStringLiteral(", ")));
    }
    return QStringLiteral("Скопировать заявки за %1 на %2?\n\n%3")
        .arg(dayText(copy.from), dayText(copy.to), facts.join(QLatin1Char('\n')));
}

// Why nothing can be copied.
QString nothingToCopy(const orders::DayCopy& copy) {
    if (copy.alreadyOrdered.isEmpty() && copy.unknownShops.isEmpty())
        return QStringLiteral("За %1 заявок нет: копировать нечего.").arg(dayText(copy.from));
    QString text = QStringLiteral("Копировать нечего: ");
    if (!copy.alreadyOrdered.isEmpty())
        text += QStringLiteral("у всех магазинов, заказавших за %1, уже есть заявка на %2")
                    .arg(dayText(copy.from), dayText(copy.to));
    if (!copy.unknownShops.isEmpty())
        text += QStringLiteral("%1магазинов %2 больше нет в списке магазинов")
                    .arg(copy.alreadyOrdered.isEmpty() ? QString() : QStringLiteral("; "),
                         copy.unknownShops.join(QStringLiteral(", ")));
    return text + QLatin1Char('.');
}

// "Заявки как за ...": the orders of an earlier day, for the shops that have not ordered
// on the window's day yet, copied in one transaction after the clerk confirmed it.
QCoro::Task<void> copyEarlierDay(const Parameters& window, QWidget* caller) {
    // The same weekday a week before is what a shop most often orders again.
    QCoro::Task<std::optional<std::int64_t>> asking = askDate(caller, window.data - 7);
    const std::optional<std::int64_t> from = co_await asking;
    if (!from)
        co_return;
    TableUse shops({Table::Magazin});
    co_await shops.open();
    orders::DayCopy copy;
    if (const StoreError read = orders::planDayCopy(*from, window.data, window, copy);
        read.failed()) {
        QCoro::Task<int> shown = warn(Warning::ReadError, read, tableWord(copy.failedTable));
        co_await shown;
        co_return;
    }
    const QString caption = QStringLiteral("Заявки как за %1").arg(dayText(*from));
    if (copy.orders.empty()) {
        QCoro::Task<void> told = tell(caption, nothingToCopy(copy));
        co_await told;
        co_return;
    }
    QCoro::Task<int> asked = ask(caption, copyQuestion(copy));
    if (co_await asked != Button::Yes)
        co_return;
    bool couldNotBegin = false;
    if (const StoreError written = orders::writeDayCopy(copy, window, &couldNotBegin);
        written.failed()) {
        QCoro::Task<int> shown = couldNotBegin
                                     ? warn(Warning::TransactionError, written,
                                            QStringLiteral("Insert"), tableWord(Table::Nezaj))
                                     : warn(Warning::InsertError, written);
        co_await shown;
    }
}

// What "История" shows first: the highlighted order, or the list's day when it has none.
HistoryScope historyOfHighlighted(const Record& order, std::int64_t day) {
    if (order.rowId() == 0)
        return {.day = day};
    return {.day = order.number(NEZ::DATA),
            .order = order.rowId(),
            .shop = trimmedRight(order.text(NEZ::MAGAZIN))};
}

} // namespace

ListDescription dailyOrdersList(Parameters& window) {
    std::vector<ColumnSource> columns{NEZ::DATA, NEZ::MAGAZIN};
    for (int i = 1; i <= 21; ++i)
        columns.push_back({NEZ::SHTUK, i});
    const Parameters* at = &window;
    return {
        .module = layout::moduleOf(layout::dailyOrdersList),
        .table = Table::Nezaj,
        .key = NEZ::MAG_KEY,
        .columns = columns,
        .steps = StepMethod::Strings,
        .filter = QStringLiteral("(NEZ:data=data)"),
        .parameters = &window,
        // The history of the orders and the settings of the cut-off are written and read
        // with every save and delete.
        .extraTables = {Table::Prais, Table::Istorija, Table::Nastroj},
        .updateForm = [at](Request request, Record& order,
                           QWidget* caller) { return updateOrder(request, order, *at, caller); },
        // Х1, Х2, ... name the product at their place.
        .headingTip =
            [at, columns](int column) {
                if (column < 0 || column >= int(columns.size()) ||
                    columns[column].field != NEZ::SHTUK)
                    return QString();
                return trimmedRight(at->izd[columns[column].element]);
            },
        .onOpen =
            [at](LayoutWindow& list) {
                list.setWindowTitle(
                    QStringLiteral("Ежедневная заявка магазинов на %1").arg(dayText(at->data)));
            },
        .highlightedButtons = {{layout::ordersListHistory,
                                [at](const Record& order) {
                                    startScreen([scope = historyOfHighlighted(order, at->data)] {
                                        return orderHistoryScreen(scope);
                                    });
                                }}},
        .extraActions = {{layout::ordersListCopyDay,
                          [at](QWidget* caller) { return copyEarlierDay(*at, caller); }}},
        .popupItems = {{QStringLiteral("Заявки как за ..."), layout::ordersListCopyDay}}};
}

QCoro::Task<void> dailyOrdersScreen() {
    QCoro::Task<std::optional<std::int64_t>> asking = askGuardedOrdersDay(dates::today());
    const std::optional<std::int64_t> day = co_await asking;
    // A closed dialog or a wrong access code ends the window before it opens.
    if (!day)
        co_return;
    Parameters window;
    window.data = *day;
    co_await loadProductPlaces(window);
    ListDescription list = dailyOrdersList(window);
    co_await runList(list);
}

QCoro::Task<Response> updateOrder(Request request, Record& order, const Parameters& window,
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
    QCoro::Task<Response> running = runForm(d, request, order, caller);
    co_return co_await running;
}

} // namespace lurm
