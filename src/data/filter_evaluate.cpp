// Evaluation of a filter's tree: of its parts without fields at every reload of a view
// (their values are bound to the SQL as parameters), and of a whole filter over a record
// in memory, the way SQLite works the SQL out over the stored record. Chains are walked,
// not recursed into, so the depth of the evaluation is the nesting of the filter.

#include "data/filter_internal.h"
#include "data/record.h"
#include "text/dates.h"

namespace lurm::filtering {
namespace {

std::int64_t whole(const Node& n, const Record* record) {
    return evaluate(n, record).number.toWhole();
}

Value numberValue(Decimal d) {
    Value v;
    v.type = Type::Number;
    v.number = d;
    return v;
}

Value conditionValue(bool b) {
    Value v;
    v.type = Type::Condition;
    v.condition = b;
    return v;
}

bool compare(const QString& op, int order) {
    if (op == u"=")
        return order == 0;
    if (op == u"<>")
        return order != 0;
    if (op == u"<")
        return order < 0;
    if (op == u">")
        return order > 0;
    if (op == u"<=")
        return order <= 0;
    return order >= 0;
}

int order(const Value& a, const Value& b) {
    if (a.type == Type::Text)
        return QString::compare(a.text, b.text);
    const auto o = a.number <=> b.number;
    return o < 0 ? -1 : o > 0 ? 1 : 0;
}

// A field's value as the SQL reads its column.
Value fieldValue(const Node& n, const Record& record) {
    Value v;
    v.type = n.type;
    if (n.type == Type::Text)
        v.text = record.text(n.field, n.element);
    else
        v.number = record.decimal(n.field, n.element);
    return v;
}

bool isPartOf(const NodePtr& n, QStringView function, const Node& field) {
    return n->kind == Node::Kind::Function && n->name == function &&
           n->args[0]->kind == Node::Kind::Field && n->args[0]->field == field.field &&
           n->args[0]->element == field.element;
}

Value evaluateFunction(const Node& n, const Record* record) {
    if (record && rebuildsOwnField(n))
        return fieldValue(*n.args[0]->args[0], *record);
    if (n.name == u"date")
        return numberValue(dates::date(whole(*n.args[0], record), whole(*n.args[1], record),
                                       whole(*n.args[2], record)));
    const std::int64_t day = whole(*n.args[0], record);
    if (n.name == u"day")
        return numberValue(dates::day(day));
    if (n.name == u"month")
        return numberValue(dates::month(day));
    return numberValue(dates::year(day));
}

} // namespace

bool rebuildsOwnField(const Node& n) {
    if (n.kind != Node::Kind::Function || n.name != u"date")
        return false;
    const NodePtr& m = n.args[0];
    if (m->kind != Node::Kind::Function || m->args[0]->kind != Node::Kind::Field)
        return false;
    const Node& field = *m->args[0];
    return isPartOf(m, u"month", field) && isPartOf(n.args[1], u"day", field) &&
           isPartOf(n.args[2], u"year", field);
}

Value evaluate(const Node& n, const Record* record) {
    switch (n.kind) {
    case Node::Kind::Literal:
        return n.literal;
    case Node::Kind::Variable: {
        const QVariant v = n.read();
        Value out;
        out.type = n.type;
        if (n.type == Type::Text)
            out.text = trimmedRight(v.toString());
        else // the one whole number a Decimal cannot hold compares as its neighbour does
            out.number = Decimal(std::max<qlonglong>(v.toLongLong(), -INT64_MAX));
        return out;
    }
    case Node::Kind::Function:
        return evaluateFunction(n, record);
    case Node::Kind::Compare:
        return conditionValue(
            compare(n.name, order(evaluate(*n.args[0], record), evaluate(*n.args[1], record))));
    case Node::Kind::And:
        for (const NodePtr& a : n.args)
            if (!evaluate(*a, record).condition)
                return conditionValue(false);
        return conditionValue(true);
    case Node::Kind::Or:
        for (const NodePtr& a : n.args)
            if (evaluate(*a, record).condition)
                return conditionValue(true);
        return conditionValue(false);
    case Node::Kind::Not:
        return conditionValue(!evaluate(*n.args[0], record).condition);
    case Node::Kind::Field:
        if (record)
            return fieldValue(n, *record);
        break; // a part without fields has none
    }
    return {};
}

} // namespace lurm::filtering
