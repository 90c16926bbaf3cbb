// SQL for the parts of a filter over fields. Every part without fields becomes one bound
// parameter; texts are stored without trailing blanks, so text values are bound without
// them too: comparisons ignore trailing blanks and are otherwise exact (case counts).
// Decimal columns hold scaled whole numbers, so both sides of a comparison are brought to
// the larger scale.

#include "data/dates.h"
#include "data/filter_internal.h"
#include "data/sqlite/internal.h"

namespace lurm::filtering {
namespace {

using storage::SqlFilter;

class SqlWriter {
public:
    explicit SqlWriter(Table table) : m_def(tableDef(table)) {}

    SqlFilter write(const NodePtr& tree) {
        SqlFilter out;
        out.condition = condition(tree);
        out.arguments = std::move(m_arguments);
        return out;
    }

private:
    // A bound parameter: the value of a part without fields, read at every reload. A
    // number is bound as a whole number at `scale` decimals, or with its fraction cut
    // when `scale` is cutToWhole. Every value a column or function here gives lies well
    // within 64 bits, so a number beyond them at that scale compares as the largest
    // (or smallest) 64-bit number does: the same against every row.
    static constexpr int cutToWhole = -1;
    QString parameter(const NodePtr& n, int scale) {
        m_arguments.push_back([n, scale]() -> QVariant {
            const Value v = evaluate(*n);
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
        });
        return QStringLiteral("?");
    }

    // SQL is put together by concatenation: it is text that others insert with arg().
    QString condition(const NodePtr& n) {
        if (n->constant)
            return parameter(n, 0);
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
        // A comparison: both sides at the same scale, each written before the other (not
        // as two arguments of one call, whose order C++ leaves open).
        const NodePtr& a = n->args[0];
        const NodePtr& b = n->args[1];
        const int scale = std::max(a->scale, b->scale);
        const QString left = operand(a, scale);
        const QString right = operand(b, scale);
        return join(left, QLatin1Char(' ') + n->name + QLatin1Char(' '), right);
    }

    static QString join(const QString& a, const QString& op, const QString& b) {
        return QLatin1Char('(') + a + op + b + QLatin1Char(')');
    }

    // A number or text operand; numbers as whole numbers at `scale` decimals.
    QString operand(const NodePtr& n, int scale) {
        if (n->constant)
            return parameter(n, scale);
        if (n->type == Type::Text)
            return column(*n);
        const QString sql = n->kind == Node::Kind::Field ? column(*n) : function(*n);
        if (scale <= n->scale)
            return sql;
        return join(sql, QStringLiteral(" * "), QString::number(powerOfTen(scale - n->scale)));
    }

    QString column(const Node& n) {
        return QLatin1Char('"') + columnName(m_def.fields[n.field], n.element) + QLatin1Char('"');
    }

    // A number as a whole number, its fraction cut (the date functions work on whole
    // day numbers).
    QString wholeNumber(const NodePtr& n) {
        if (n->constant)
            return parameter(n, cutToWhole);
        const QString sql = operand(n, n->scale);
        if (n->scale == 0)
            return sql;
        return join(sql, QStringLiteral(" / "), QString::number(powerOfTen(n->scale)));
    }

    // Day numbers run from dates::firstDay to dates::lastDay (the years 1 to 9999);
    // SQLite's calendar functions take Julian day numbers, which begin at noon, hence
    // the half day. Each argument is written once, in a subquery, so that its
    // parameters are bound once. The text holds no '%' (no strftime, printf or modulo):
    // the store composes its statements with QString::arg(), which would take a '%'
    // followed by digits for one of its own markers.
    QString function(const Node& n) {
        const QString first = QString::number(dates::firstDay);
        const QString last = QString::number(dates::lastDay);
        if (n.name == u"date") {
            // A stored date rebuilt from its parts stays a plain column, so that an index
            // on it serves the filter.
            if (rebuildsOwnField(n))
                return column(*n.args[0]->args[0]);
            const QString m = wholeNumber(n.args[0]);
            const QString d = wholeNumber(n.args[1]);
            const QString y = wholeNumber(n.args[2]);
            // The first of the month as "yyyy-mm-01" (months past December run into the
            // next years), then the days counted on from it.
            const QString year = QStringLiteral("(y + (m - 1) / 12)");
            const QString monthOfYear = QStringLiteral("(m - 12 * ((m - 1) / 12))");
            const QString firstOfMonth = QStringLiteral("CAST(julianday(substr('000' || ") + year +
                                         QStringLiteral(", -4) || '-' || substr('0' || ") +
                                         monthOfYear +
                                         QStringLiteral(", -2) || '-01') + 0.5 AS INTEGER)");
            const QString valid = QStringLiteral("m >= 1 AND d >= 1 AND d <= ") + last +
                                  QStringLiteral(" AND y >= 1 AND ") + year +
                                  QStringLiteral(" <= 9999");
            return QStringLiteral("(SELECT CASE WHEN j BETWEEN ") + first +
                   QStringLiteral(" AND ") + last +
                   QStringLiteral(" THEN j ELSE 0 END FROM (SELECT CASE WHEN ") + valid +
                   QStringLiteral(" THEN ") + firstOfMonth +
                   QStringLiteral(" + d - 1 ELSE 0 END AS j FROM (SELECT ") + m +
                   QStringLiteral(" AS m, ") + d + QStringLiteral(" AS d, ") + y +
                   QStringLiteral(" AS y)))");
        }
        // date() gives "yyyy-mm-dd": the year from 1, the month from 6, the day from 9.
        const QString part = n.name == u"day"     ? QStringLiteral("9, 2")
                             : n.name == u"month" ? QStringLiteral("6, 2")
                                                  : QStringLiteral("1, 4");
        return QStringLiteral("(SELECT CASE WHEN x BETWEEN ") + first + QStringLiteral(" AND ") +
               last + QStringLiteral(" THEN CAST(substr(date(x - 0.5), ") + part +
               QStringLiteral(") AS INTEGER) ELSE 0 END FROM (SELECT ") + wholeNumber(n.args[0]) +
               QStringLiteral(" AS x))");
    }

    const TableDef& m_def;
    std::vector<std::function<QVariant()>> m_arguments;
};

} // namespace
} // namespace lurm::filtering

namespace lurm::storage {

SqlFilter writeSql(const Filter& filter, Table table) {
    return filter.empty() ? SqlFilter{} : filtering::SqlWriter(table).write(filter.tree);
}

} // namespace lurm::storage
