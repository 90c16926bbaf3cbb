#include "data/filter_sql_writer.h"

namespace lurm::filtering {

QVariant SqlConditionWriter::boundValue(const Node& n, int scale) {
    const Value v = evaluate(n);
    switch (v.type) {
    case Type::Text:
        return v.text;
    case Type::Condition:
        return qlonglong(v.condition ? 1 : 0);
    case Type::Number:
        break;
    }
    if (scale == cutToWhole)
        return qlonglong(v.number.toWhole());
    const Decimal at = v.number.rounded(scale);
    if (at.overflowed())
        return qlonglong(v.number.isNegative() ? -INT64_MAX : INT64_MAX);
    return qlonglong(at.units());
}

// SQL is put together by concatenation: it is text that others insert with arg().
QString SqlConditionWriter::condition(const NodePtr& n) {
    if (n->constant)
        return parameter(n, 0, true);
    if (n->kind == Node::Kind::Not)
        return QStringLiteral("(NOT ") + condition(n->args[0]) + QLatin1Char(')');
    // A chain in one pair of brackets, its operands in order, each written before the
    // next (so that the parameters follow their placeholders).
    if (n->kind == Node::Kind::And || n->kind == Node::Kind::Or) {
        const QString word =
            n->kind == Node::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        QString sql = QStringLiteral("(");
        for (std::size_t i = 0; i < n->args.size(); ++i) {
            if (i > 0)
                sql += word;
            sql += condition(n->args[i]);
        }
        return sql + QLatin1Char(')');
    }
    // A comparison: both sides at the same scale, each written before the other (not as
    // two arguments of one call, whose order C++ leaves open).
    const NodePtr& a = n->args[0];
    const NodePtr& b = n->args[1];
    const int scale = std::max(a->scale, b->scale);
    const QString left = operand(a, scale);
    const QString right = operand(b, scale);
    return comparison(left, n->name, right, a->type == Type::Text);
}

QString SqlConditionWriter::operand(const NodePtr& n, int scale) {
    if (n->constant)
        return parameter(n, scale, false);
    if (n->type == Type::Text)
        return column(*n);
    const QString sql = n->kind == Node::Kind::Field ? column(*n) : function(*n);
    if (scale <= n->scale)
        return sql;
    return join(sql, QStringLiteral(" * "), QString::number(powerOfTen(scale - n->scale)));
}

QString SqlConditionWriter::column(const Node& n) const {
    return QLatin1Char('"') + columnName(m_def.fields[n.field], n.element) + QLatin1Char('"');
}

QString SqlConditionWriter::wholeNumber(const NodePtr& n) {
    if (n->constant)
        return parameter(n, cutToWhole, false);
    const QString sql = operand(n, n->scale);
    if (n->scale == 0)
        return sql;
    return join(sql, QStringLiteral(" / "), QString::number(powerOfTen(n->scale)));
}

} // namespace lurm::filtering
