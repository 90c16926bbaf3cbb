// The filter language: comparisons (= <> ~= < > <= >=) of fields, registered variables,
// whole or decimal numbers, 'quoted' texts and the date functions date(m,d,y), day(x),
// month(x), year(x), joined by and, or, not and brackets (see filter_parse.cpp); the
// parts without fields are evaluated at every reload (filter_evaluate.cpp) and bound to
// the SQL over the table's columns (sqlite/filter_sql.cpp).

#include "data/filter.h"

#include "data/filter_internal.h"
#include "data/globals.h"

#include <QHash>

namespace lurm {
namespace filtering {
namespace {

QHash<QString, std::function<QVariant()>>& variables() {
    static QHash<QString, std::function<QVariant()>> registry;
    return registry;
}

} // namespace

const std::function<QVariant()>* findVariable(const QString& lowerCaseName) {
    const auto found = variables().constFind(lowerCaseName);
    return found == variables().constEnd() ? nullptr : &*found;
}

} // namespace filtering

CompiledFilter compileFilter(const QString& text, Table t, const FilterVariables& own) {
    CompiledFilter result;
    result.table = t;
    if (text.trimmed().isEmpty())
        return result; // no filter: every record
    try {
        result.filter.tree = filtering::parse(text, t, own);
    } catch (const filtering::ParseError& e) {
        result.error = Err::InvalidFilter;
        result.errorText = QStringLiteral("Invalid filter: %1 in \"%2\"").arg(e.text, text);
        result.filter = {};
    }
    return result;
}

bool Filter::matches(const Record& record) const {
    return !tree || filtering::evaluate(*tree, &record).condition;
}

void registerVariable(const QString& name, std::function<QVariant()> read) {
    filtering::variables().insert(name.toLower(), std::move(read));
}

FilterVariables parameterVariables(const Parameters& p) {
    const Parameters* at = &p;
    return {
        {QStringLiteral("data"), [at] { return QVariant(qlonglong(at->data)); }},
        {QStringLiteral("dn"), [at] { return QVariant(qlonglong(at->dn)); }},
        {QStringLiteral("dk"), [at] { return QVariant(qlonglong(at->dk)); }},
        {QStringLiteral("mag"), [at] { return QVariant(at->mag); }},
        {QStringLiteral("reg"), [at] { return QVariant(at->reg); }},
    };
}

void registerStandardVariables() {
    const FilterVariables last = parameterVariables(lastChoices());
    for (auto it = last.constBegin(); it != last.constEnd(); ++it)
        registerVariable(it.key(), it.value());
}

} // namespace lurm
