// PostgreSQL SQL for the parts of a filter over fields. Every part without fields becomes
// one bound parameter ($n, with its type cast), read when a view is placed or a query
// runs; no value is ever written into the text. Texts are stored without trailing blanks
// and compared in code order ("C"), so that comparisons ignore trailing blanks and are
// otherwise exact, as the filter evaluator has them. Decimal columns hold scaled whole
// numbers: both sides of a comparison are brought to the larger scale.

#include "data/dates.h"
#include "data/filter_internal.h"
#include "data/postgres/internal.h"

#include <QStringList>

namespace lurm::pg {

namespace {

using filtering::Node;
using filtering::NodePtr;
using filtering::Type;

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
    // A number is bound as a whole number at `scale` decimals, or with its fraction cut
    // when `scale` is cutToWhole. Every value a column or function here gives lies well
    // within 64 bits, so a number beyond them at that scale compares as the largest (or
    // smallest) 64-bit number does: the same against every row.
    static constexpr int cutToWhole = -1;
    QString parameter(const NodePtr& n, int scale, bool asCondition = false) {
        m_arguments.push_back([n, scale]() -> QByteArray {
            const filtering::Value v = filtering::evaluate(*n);
            switch (v.type) {
            case Type::Text:
                return v.text.toUtf8();
            case Type::Condition:
                return v.condition ? "1" : "0";
            case Type::Number:
                break;
            }
            if (scale == cutToWhole)
                return QByteArray::number(qlonglong(v.number.toWhole()));
            const Decimal at = v.number.rounded(scale);
            if (at.overflowed())
                return QByteArray::number(
                    qlonglong(v.number.isNegative() ? -INT64_MAX : INT64_MAX));
            return QByteArray::number(qlonglong(at.units()));
        });
        const QString placeholder = QStringLiteral("$") + QString::number(m_arguments.size());
        if (n->type == Type::Text)
            return placeholder + QStringLiteral("::text");
        if (n->type == Type::Condition && asCondition)
            return placeholder + QStringLiteral("::boolean");
        return placeholder + QStringLiteral("::bigint");
    }

    QString condition(const NodePtr& n) {
        if (n->constant)
            return parameter(n, 0, true);
        if (n->kind == Node::Kind::Not)
            return QStringLiteral("(NOT ") + condition(n->args[0]) + QLatin1Char(')');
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
        // A comparison: both sides at the same scale, each written before the other (so
        // that the parameters are numbered in the order they are written).
        const NodePtr& a = n->args[0];
        const NodePtr& b = n->args[1];
        const int scale = std::max(a->scale, b->scale);
        const QString left = operand(a, scale);
        const QString right = operand(b, scale);
        const bool text = a->type == Type::Text;
        return QLatin1Char('(') + left + QLatin1Char(' ') + n->name + QLatin1Char(' ') + right +
               (text ? QStringLiteral(" COLLATE \"C\")") : QStringLiteral(")"));
    }

    static QString join(const QString& a, const QString& op, const QString& b) {
        return QLatin1Char('(') + a + op + b + QLatin1Char(')');
    }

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

    QString wholeNumber(const NodePtr& n) {
        if (n->constant)
            return parameter(n, cutToWhole);
        const QString sql = operand(n, n->scale);
        if (n->scale == 0)
            return sql;
        return join(sql, QStringLiteral(" / "), QString::number(powerOfTen(n->scale)));
    }

    // Day numbers are Julian day numbers (2451545 is 1 January 2000) from dates::firstDay
    // to dates::lastDay; PostgreSQL's dates count days too, so a day number is that day
    // off 1 January 2000. Each argument is written once, in a subquery, so that its
    // parameters are bound once; the values are held within a range where every step
    // stays valid (make_date() and date arithmetic fail outside theirs, even in a branch
    // that is not taken when the planner folds constants), and the answer is 0 for
    // anything outside the years 1 to 9999.
    QString function(const Node& n) {
        const QString first = QString::number(dates::firstDay);
        const QString last = QString::number(dates::lastDay);
        const QString origin = QStringLiteral("DATE '2000-01-01'");
        const QString originDay = QStringLiteral("2451545");
        const auto clamp = [](const QString& x, const QString& low, const QString& high) {
            return QStringLiteral("greatest(") + low + QStringLiteral(", least(") + high +
                   QStringLiteral(", ") + x + QStringLiteral("))");
        };
        if (n.name == u"date") {
            if (filtering::rebuildsOwnField(n))
                return column(*n.args[0]->args[0]);
            const QString m = wholeNumber(n.args[0]);
            const QString d = wholeNumber(n.args[1]);
            const QString y = wholeNumber(n.args[2]);
            const QString bound = QStringLiteral("10000000");
            const QString low = QStringLiteral("-10000000");
            const QString year = QStringLiteral("(y + (m - 1) / 12)");
            const QString monthOfYear = QStringLiteral("(m - 12 * ((m - 1) / 12))");
            const QString firstOfMonth =
                QStringLiteral("((make_date(") +
                clamp(year, QStringLiteral("1"), QStringLiteral("9999")) +
                QStringLiteral("::int, ") +
                clamp(monthOfYear, QStringLiteral("1"), QStringLiteral("12")) +
                QStringLiteral("::int, 1) - ") + origin + QStringLiteral(") + ") + originDay +
                QLatin1Char(')');
            const QString valid = QStringLiteral("m >= 1 AND d >= 1 AND d <= ") + last +
                                  QStringLiteral(" AND y >= 1 AND ") + year +
                                  QStringLiteral(" <= 9999");
            return QStringLiteral("(SELECT CASE WHEN j BETWEEN ") + first +
                   QStringLiteral(" AND ") + last +
                   QStringLiteral(" THEN j ELSE 0 END FROM (SELECT CASE WHEN ") + valid +
                   QStringLiteral(" THEN ") + firstOfMonth +
                   QStringLiteral(" + d - 1 ELSE 0 END AS j FROM (SELECT ") + clamp(m, low, bound) +
                   QStringLiteral(" AS m, ") + clamp(d, low, bound) + QStringLiteral(" AS d, ") +
                   clamp(y, low, bound) + QStringLiteral(" AS y) AS parts) AS built)");
        }
        const QString part = n.name == u"day"     ? QStringLiteral("day")
                             : n.name == u"month" ? QStringLiteral("month")
                                                  : QStringLiteral("year");
        const QString date = QLatin1Char('(') + origin + QStringLiteral(" + (") +
                             clamp(QStringLiteral("x"), first, last) + QStringLiteral(" - ") +
                             originDay + QStringLiteral(")::int)");
        return QStringLiteral("(SELECT CASE WHEN x BETWEEN ") + first + QStringLiteral(" AND ") +
               last + QStringLiteral(" THEN extract(") + part + QStringLiteral(" FROM ") + date +
               QStringLiteral(")::bigint ELSE 0 END FROM (SELECT ") + wholeNumber(n.args[0]) +
               QStringLiteral(" AS x) AS arg)");
    }

    const TableDef& m_def;
    std::vector<std::function<QByteArray()>> m_arguments;
};

} // namespace

QString SqlFilter::where(const QStringList& more) const {
    QStringList all;
    if (!condition.isEmpty())
        all << QLatin1Char('(') + condition + QLatin1Char(')');
    all << more;
    return all.isEmpty() ? QString()
                         : QStringLiteral(" WHERE ") + all.join(QStringLiteral(" AND "));
}

Params SqlFilter::values() const {
    Params p;
    for (const auto& read : arguments)
        p.add(read());
    return p;
}

SqlFilter writeSql(const Filter& filter, Table table) {
    return filter.empty() ? SqlFilter{} : SqlWriter(table).write(filter.tree);
}

} // namespace lurm::pg
