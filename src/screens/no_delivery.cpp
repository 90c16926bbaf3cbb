/*
 * Describes a list and an edit form over one table and hands them to the generic list and form
 * engines. The list names updateNoDelivery as its form, and the form carries refuseRule as its
 * check before saving, which answers with a control number and a message, or with nothing when the
 * rule may be saved.
 */
#include "screens/no_delivery.h"

#include "data/store.h"
#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"

namespace lurm {

namespace {

// Control numbers of the form (layouts/no_delivery_form.cpp).
constexpr int shopEntry = 4;
constexpr int fromEntry = 6;
constexpr int weekdayEntry = 10;

bool shopExists(const QString& name) {
    Record key(Table::Magazin);
    key.setText(MAG::MAGAZIN, name);
    View shops(Table::Magazin, MAG::MAG_KEY);
    Record shop(Table::Magazin);
    if (shops.setAt(key).failed())
        return true; // a read that fails here is no reason to refuse
    while (shops.next(shop) == Err::None) {
        // Different names can share a folded key, so the loop reads on through that group and
        // gives up at the first record outside it.
        if (foldKey(shop.text(MAG::MAGAZIN)) != foldKey(name))
            return false;
        // Within the group the spelling has to match exactly, apart from blanks at the end.
        if (trimmedRight(shop.text(MAG::MAGAZIN)) == trimmedRight(name))
            return true;
    }
    return false;
}

// A rule names a shop of the shops table (or none: the whole bakery), and either its days
// (the last one not before the first) or a weekday.
std::optional<FormRefusal> refuseRule(const Record& rule) {
    const QString shop = trimmedRight(rule.text(NEV::MAGAZIN));
    if (!shop.isEmpty() && !shopExists(shop))
        return FormRefusal{shopEntry,
                           QStringLiteral("Магазина «%1» нет в списке магазинов.").arg(shop)};
    const std::int64_t weekday = rule.number(NEV::DEN);
    if (weekday > 7)
        return FormRefusal{weekdayEntry,
                           QStringLiteral("День недели — от 1 (понедельник) до 7 (воскресенье).")};
    // Weekday 0 means the rule goes by dates, and then a first day is required. The last day may
    // stay 0: first day 100 with last day 0 passes, with last day 99 it is refused. When a weekday
    // is given, the dates are not checked.
    if (weekday == 0 && rule.number(NEV::NACH) == 0)
        return FormRefusal{fromEntry, QStringLiteral("Укажите первый день или день недели.")};
    if (weekday == 0 && rule.number(NEV::KON) != 0 &&
        rule.number(NEV::KON) < rule.number(NEV::NACH))
        return FormRefusal{fromEntry, QStringLiteral("Последний день раньше первого.")};
    return std::nullopt;
}

} // namespace

ListDescription noDeliveryList() {
    return {.module = layout::moduleOf(layout::noDeliveryList),
            .table = Table::Nevyvoz,
            .key = NEV::MAG_KEY,
            .columns = {NEV::MAGAZIN, NEV::NACH, NEV::KON, NEV::DEN, NEV::PRICH},
            .steps = StepMethod::Strings,
            .extraTables = {Table::Magazin},
            .updateForm = updateNoDelivery};
}

FormDescription noDeliveryForm() {
    FormDescription d{.module = layout::moduleOf(layout::noDeliveryForm), .table = Table::Nevyvoz};
    d.refuseSave = refuseRule;
    return d;
}

QCoro::Task<void> noDeliveryScreen() {
    co_await runList(noDeliveryList());
}

QCoro::Task<Response> updateNoDelivery(Request request, Record& rec, QWidget* caller) {
    co_return co_await runForm(noDeliveryForm(), request, rec, caller);
}

} // namespace lurm
