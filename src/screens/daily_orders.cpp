#include "screens/daily_orders.h"

#include "data/bakery_settings.h"
#include "data/open.h"
#include "data/places.h"
#include "data/store.h"
#include "data/warnings.h"
#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "layouts/daily_orders_list.h"
#include "layouts/order_form.h"
#include "orders/history.h"
#include "orders/orders.h"
#include "orders/repeat_orders.h"
#include "orders/standing_orders.h"
#include "screens/order_history.h"
#include "screens/parameter_dialogs.h"
#include "screens/returns_sheet.h"
#include "screens/shops.h"
#include "screens/window_documents.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/dates.h"
#include "text/picture.h"

#include <QPushButton>
#include <QTableView>
#include <memory>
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
    case orders::OrderSaved::LateRefused:
        co_return FormSaved{Integrity::Failed, FormRefusal{0, saved.error.text}};
    case orders::OrderSaved::DayClosed: // asked, and declined: the typing stays
        co_return FormSaved{Integrity::Failed,
                            FormRefusal{0, QStringLiteral("Заявка не сохранена: приём заявок "
                                                          "на %1 закрыт.")
                                               .arg(dayText(order.number(NEZ::DATA)))}};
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

// "Сделать постоянной на <день недели>": the quantities of the form become the shop's
// standing order for the weekday of the form's day (after a question when it has one).
QCoro::Task<void> makeStanding(const OrderFormValues& form, const Record& order) {
    const int weekday = orders::weekdayOf(form.values.data);
    const QString caption =
        QStringLiteral("Сделать постоянной на %1").arg(orders::weekdayAfterOn(weekday));
    const QString shop = trimmedRight(form.values.mag);
    if (shop.isEmpty()) {
        QCoro::Task<void> told = tell(caption, QStringLiteral("Сначала выберите магазин."));
        co_await told;
        co_return;
    }
    Record standing(Table::Postzaj);
    bool found = false;
    if (const StoreError read = orders::findStanding(shop, weekday, standing, found);
        read.failed()) {
        QCoro::Task<int> shown = warn(Warning::ReadError, read, tableWord(Table::Postzaj));
        co_await shown;
        co_return;
    }
    if (found) {
        QCoro::Task<int> asked =
            ask(caption, QStringLiteral("У магазина %1 уже есть постоянная заявка на %2. "
                                        "Заменить её количествами этой заявки?")
                             .arg(shop, orders::weekdayAfterOn(weekday)));
        if (co_await asked != Button::Yes)
            co_return;
    }
    standing.setText(POS::MAGAZIN, shop);
    standing.setNumber(POS::DEN, weekday);
    std::array<int, placeCount + 1> quantity{};
    for (int i = 1; i <= placeCount; ++i)
        quantity[i] = int(order.decimal(NEZ::SHTUK, i).rounded(0).units());
    orders::setStandingQuantities(standing, quantity, form.values);
    const orders::StandingSave saved = orders::saveStanding(standing);
    QString text;
    switch (saved.outcome) {
    case orders::StandingSaved::Saved:
        text = QStringLiteral("Постоянная заявка магазина %1 на %2 сохранена.")
                   .arg(shop, orders::weekdayAfterOn(weekday));
        break;
    case orders::StandingSaved::Taken:
    case orders::StandingSaved::Changed:
        text = QStringLiteral("Постоянную заявку магазина %1 на %2 только что изменили на другом "
                              "месте: она не заменена.")
                   .arg(shop, orders::weekdayAfterOn(weekday));
        break;
    case orders::StandingSaved::CouldNotBegin:
    case orders::StandingSaved::Failed: {
        QCoro::Task<int> shown = warn(Warning::InsertError, saved.error);
        co_await shown;
        co_return;
    }
    }
    QCoro::Task<void> told = tell(caption, text);
    co_await told;
}

FormDescription orderForm(OrderFormValues& form) {
    OrderFormValues* at = &form;
    FormDescription d{.module = layout::moduleOf(layout::orderForm),
                      .table = Table::Nezaj,
                      .parameters = &form.values,
                      .extraTables = {Table::Prais, Table::Magazin, Table::Istorija, Table::Nastroj,
                                      Table::Postzaj},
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
        if (auto* standing = window.control<QPushButton>(layout::orderFormMakeStanding))
            standing->setText(QStringLiteral("Сделать постоянной на %1")
                                  .arg(orders::weekdayAfterOn(orders::weekdayOf(at->values.data))));
    };
    // A change is of quantities, mostly: it starts at the first one, not at the shop.
    d.changeStartsAt = layout::orderFormQuantityControl(1);
    d.buttons[layout::orderFormAsLastTime] = [at](Record& order) {
        return fillAsLastTime(*at, order);
    };
    d.buttons[layout::orderFormMakeStanding] = [at](Record& order) {
        return makeStanding(*at, order);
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

// The warning of orders of a day that could not be written: the transaction could not
// begin (another station holds the tables), or a write failed.
QCoro::Task<void> warnNotWritten(StoreError error, bool couldNotBegin) {
    QCoro::Task<int> shown = couldNotBegin ? warn(Warning::TransactionError, error,
                                                  QStringLiteral("Insert"), tableWord(Table::Nezaj))
                                           : warn(Warning::InsertError, error);
    co_await shown;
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
        QCoro::Task<void> warned = warnNotWritten(written, couldNotBegin);
        co_await warned;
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

QString names(const QStringList& shops) {
    return shops.join(QStringLiteral(", "));
}

// What the confirmation of the day's orders from the standing orders says: how many it
// makes, how many shops have ordered already and are left alone, which shops are not
// delivered to that day, and what it cannot take over.
QString standingQuestion(const orders::StandingDay& day) {
    QStringList facts{QStringLiteral("Будет сделано заявок: %1.").arg(day.orders.size())};
    if (!day.alreadyOrdered.isEmpty())
        facts << QStringLiteral("Магазинов с заявкой на этот день, они не затрагиваются: %1.")
                     .arg(day.alreadyOrdered.size());
    if (!day.paused.isEmpty())
        facts << QStringLiteral("Доставка приостановлена у магазинов: %1 (%2).")
                     .arg(day.paused.size())
                     .arg(names(day.paused));
    if (!day.notThatDay.isEmpty())
        facts << QStringLiteral("Нет доставки в этот день недели у магазинов: %1 (%2).")
                     .arg(day.notThatDay.size())
                     .arg(names(day.notThatDay));
    if (!day.unknownShops.isEmpty())
        facts << QStringLiteral("Не делаются заявки магазинов, которых больше нет в списке "
                                "магазинов: %1.")
                     .arg(names(day.unknownShops));
    if (!day.leftOut.empty()) {
        QStringList products;
        for (const orders::DayCopy::LeftOut& p : day.leftOut)
            products << QStringLiteral("%1 (заявок: %2)").arg(p.product).arg(p.orders);
        facts << QStringLiteral("Не переносятся изделия, которых больше нет в списке изделий: %1.")
                     .arg(products.join(QStringLiteral(", ")));
    }
    return QStringLiteral("Сделать заявки на %1 (%2) по постоянным заявкам?\n\n%3")
        .arg(dayText(day.day), orders::weekdayName(orders::weekdayOf(day.day)).toLower(),
             facts.join(QLatin1Char('\n')));
}

// Why no order is made.
QString nothingToMake(const orders::StandingDay& day) {
    if (day.bakeryClosed)
        return QStringLiteral("%1 — день без доставки%2: заявки по постоянным не делаются.")
            .arg(dayText(day.day),
                 day.closedWhy.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(day.closedWhy));
    QStringList facts;
    if (!day.alreadyOrdered.isEmpty())
        facts << QStringLiteral("заявка уже есть у магазинов: %1").arg(day.alreadyOrdered.size());
    if (!day.paused.isEmpty())
        facts << QStringLiteral("доставка приостановлена: %1").arg(names(day.paused));
    if (!day.notThatDay.isEmpty())
        facts << QStringLiteral("нет доставки в этот день недели: %1").arg(names(day.notThatDay));
    if (!day.unknownShops.isEmpty())
        facts
            << QStringLiteral("магазинов нет в списке магазинов: %1").arg(names(day.unknownShops));
    if (facts.isEmpty())
        return QStringLiteral("Постоянных заявок на %1 нет: делать нечего.")
            .arg(orders::weekdayAfterOn(orders::weekdayOf(day.day)));
    return QStringLiteral("Делать нечего: %1.").arg(facts.join(QStringLiteral("; ")));
}

// The tables that making orders from the standing orders reads and writes, besides the
// list's own NEZAJ and PRAIS.
const std::vector<Table> standingTables{Table::Magazin, Table::Postzaj, Table::Nevyvoz,
                                        Table::Postsdel};

// "Заявки по постоянным": the orders of the window's day for the shops with a standing
// order for its weekday, made in one transaction after the clerk confirmed it.
QCoro::Task<void> makeFromStanding(const Parameters& window) {
    const QString caption = QStringLiteral("Заявки по постоянным");
    TableUse tables(standingTables);
    co_await tables.open();
    orders::StandingDay day;
    if (const StoreError read = orders::planStandingDay(window.data, window, day); read.failed()) {
        QCoro::Task<int> shown = warn(Warning::ReadError, read, tableWord(day.failedTable));
        co_await shown;
        co_return;
    }
    if (day.orders.empty()) {
        QCoro::Task<void> told = tell(caption, nothingToMake(day));
        co_await told;
        co_return;
    }
    QCoro::Task<int> asked = ask(caption, standingQuestion(day));
    if (co_await asked != Button::Yes)
        co_return;
    bool couldNotBegin = false;
    if (const StoreError written = orders::makeStandingDay(day, window, &couldNotBegin);
        written.failed()) {
        QCoro::Task<void> warned = warnNotWritten(written, couldNotBegin);
        co_await warned;
    }
}

// Made ahead: with the setting on, opening the orders of a day makes the orders of the
// standing orders for that day and the days after it (never a day before today), each
// shop's day once; the clerk is told how many were made.
QCoro::Task<void> makeAhead(const Parameters& window) {
    const int days = standingDaysAhead();
    if (days <= 0)
        co_return;
    TableUse tables({Table::Nezaj, Table::Prais, Table::Magazin, Table::Postzaj, Table::Nevyvoz,
                     Table::Postsdel});
    co_await tables.open();
    const std::int64_t first = std::max(window.data, dates::today());
    const std::int64_t last = window.data + days - 1;
    if (last < first)
        co_return;
    int made = 0;
    bool couldNotBegin = false;
    if (const StoreError e =
            orders::makeDaysAhead(first, int(last - first + 1), window, made, &couldNotBegin);
        e.failed()) {
        QCoro::Task<void> warned = warnNotWritten(e, couldNotBegin);
        co_await warned;
        co_return;
    }
    if (made > 0) {
        QCoro::Task<void> told =
            tell(QStringLiteral("Заявки по постоянным"),
                 QStringLiteral("По постоянным заявкам сделано заявок: %1 (на %2 — %3).")
                     .arg(made)
                     .arg(dayText(first), dayText(last)));
        co_await told;
    }
}

} // namespace

// "Возврат": the sheet of the list's day's returns, opened beside the list at the shop of
// the highlighted order, where the clerk types what the shop brought back.
QCoro::Task<void> openReturns(Parameters window, QWidget* caller) {
    QString shop;
    if (auto* list = caller ? caller->findChild<QTableView*>() : nullptr)
        if (const QModelIndex at = list->currentIndex(); at.isValid())
            shop = list->model()->index(at.row(), 1).data().toString().trimmed();
    startScreen([window, shop] { return runReturnsSheet(window, shop); });
    co_return;
}

ListDescription dailyOrdersList(Parameters& window) {
    std::vector<ColumnSource> columns{NEZ::DATA, NEZ::MAGAZIN};
    for (int i = 1; i <= 21; ++i)
        columns.push_back({NEZ::SHTUK, i});
    const Parameters* at = &window;
    // The orders of the day made from standing orders and not changed since, read again
    // with every page.
    auto made = std::make_shared<orders::MadeOrders>();
    // And those a shop saved on the ordering pages, until a clerk changes them.
    auto web = std::make_shared<std::set<std::int64_t>>();
    return {
        .module = layout::moduleOf(layout::dailyOrdersList),
        .table = Table::Nezaj,
        .key = NEZ::MAG_KEY,
        .columns = columns,
        .steps = StepMethod::Strings,
        .filter = QStringLiteral("(NEZ:data=data)"),
        .parameters = &window,
        // The history of the orders and the settings of the cut-off are written and read
        // with every save and delete; the orders made from standing orders are marked.
        .extraTables = {Table::Prais, Table::Istorija, Table::Nastroj, Table::Postsdel},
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
        .onReload =
            [at, made, web](LayoutWindow&) {
                if (StoreError e = orders::webOrdersOf(at->data, *web); e.failed())
                    return e;
                return orders::madeOrdersOf(at->data, *made);
            },
        .highlightedButtons = {{layout::ordersListHistory,
                                [at](const Record& order) {
                                    startScreen([scope = historyOfHighlighted(order, at->data)] {
                                        return orderHistoryScreen(scope);
                                    });
                                }}},
        .extraActions = {{layout::ordersListCopyDay,
                          [at](QWidget* caller) { return copyEarlierDay(*at, caller); }},
                         {layout::ordersListStanding,
                          [at](QWidget*) { return makeFromStanding(*at); }},
                         {layout::ordersListReturns,
                          [at](QWidget* caller) { return openReturns(*at, caller); }}},
        .rowMark =
            [made, web](const Record& order) {
                if (web->count(order.rowId()))
                    return orders::fromTheWebText();
                return made->contains(order) ? orders::madeFromStandingText() : QString();
            },
        .popupItems = {{QStringLiteral("Заявки как за ..."), layout::ordersListCopyDay},
                       {QStringLiteral("Заявки по постоянным"), layout::ordersListStanding},
                       {QStringLiteral("Возврат"), layout::ordersListReturns}}};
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
    co_await makeAhead(window);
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
