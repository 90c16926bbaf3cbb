#include "data/broken_rules.h"

#include "text/dates.h"

#include <QStringList>

namespace lurm {

namespace {

// A value as the clerk reads it: the texts of the key's fields, a date as the lists show
// it, with the number of records.
QString valueText(Table t, const BrokenRule& rule, std::size_t v, const QString& counted) {
    const auto& [parts, records] = rule.values[v];
    QStringList shown;
    for (std::size_t i = 0; i < rule.fields.size() && i < std::size_t(parts.size()); ++i) {
        const FieldDef& f = tableDef(t).fields[rule.fields[i]];
        shown << (f.type == FieldType::Date
                      ? dates::toDate(parts[int(i)].toLongLong()).toString(u"dd.MM.yy")
                      : parts[int(i)]);
    }
    return QStringLiteral("%1 (%2: %3)")
        .arg(shown.join(QStringLiteral(", ")), counted)
        .arg(records);
}

// "A (n); B (n); C (n) и ещё 4".
QString valuesText(Table t, const BrokenRule& rule, const QString& counted) {
    QStringList shown;
    for (std::size_t v = 0; v < rule.values.size() && v < repeatedValuesNamed; ++v)
        shown << valueText(t, rule, v, counted);
    QString text = shown.join(QStringLiteral("; "));
    const std::int64_t more = rule.valueCount - std::int64_t(shown.size());
    if (more > 0)
        text += QStringLiteral(" и ещё %1").arg(more);
    return text;
}

BrokenRulesNotice ordersNotice(const BrokenRule& rule) {
    return {QStringLiteral("Повторные заявки"),
            QStringLiteral(
                "У магазинов есть по нескольку заявок на один день: %1.\n\n"
                "Пока они есть, правило «одна заявка магазина на день» проверяется при каждом "
                "сохранении заявки: вторая заявка магазина на день не сохраняется. Ключ "
                "будет построен сам при открытии таблицы, когда повторных заявок не "
                "останется.\n\n"
                "Что сделать: в «Ежедневная общая заявка» на этот день удалите лишнюю заявку "
                "магазина. Строки оставшейся заявки будут записаны заново по её количествам. "
                "Если в лишней заявке были нужные количества, добавьте их потом в оставшуюся "
                "заявку.")
                .arg(valuesText(Table::Nezaj, rule, QStringLiteral("заявок")))};
}

BrokenRulesNotice recipesNotice(const BrokenRule& rule) {
    return {
        QStringLiteral("Повторные рецепты"),
        QStringLiteral("У изделий есть по нескольку рецептов: %1.\n\n"
                       "Пока они есть, второй рецепт изделия не сохраняется: правило «один рецепт "
                       "на изделие» проверяется при вводе изделия. Ключ будет построен сам при "
                       "открытии таблицы, когда повторных рецептов не останется.\n\n"
                       "Что сделать: в списке рецептов удалите лишний рецепт изделия. Строки "
                       "состава оставшегося рецепта будут записаны заново по его расходам.")
            .arg(valuesText(Table::Recept, rule, QStringLiteral("рецептов")))};
}

} // namespace

BrokenRulesNotice brokenRulesNotice(Table t, const std::vector<BrokenRule>& broken) {
    if (broken.empty())
        return {};
    return t == Table::Recept ? recipesNotice(broken.front()) : ordersNotice(broken.front());
}

} // namespace lurm
