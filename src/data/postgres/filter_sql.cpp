// PostgreSQL's SQL for the parts of a filter over fields (the walk over the tree is shared,
// filter_sql_writer.h): `$n` parameters with their type cast, texts compared in code order
// ("C") so that comparisons ignore trailing blanks and are otherwise exact, as the filter
// evaluator has them, and the date functions over day numbers.

#include "data/filter_sql_writer.h"
#include "data/postgres/internal.h"
#include "text/dates.h"

#include <QStringList>

namespace lurm::pg {

namespace {

using filtering::Node;
using filtering::NodePtr;
using filtering::Type;

class SqlWriter final : public filtering::SqlConditionWriter {
public:
    using SqlConditionWriter::SqlConditionWriter;

    SqlFilter write(const NodePtr& tree) {
        SqlFilter out;
        out.condition = condition(tree);
        out.arguments = std::move(m_arguments);
        return out;
    }

private:
    // `$n` with its type cast, its value read when the statement runs, as text.
    QString parameter(const NodePtr& n, int scale, bool asCondition) override {
        m_arguments.push_back([n, scale]() -> QByteArray {
            const QVariant v = boundValue(*n, scale);
            return v.typeId() == QMetaType::QString ? v.toString().toUtf8()
                                                    : QByteArray::number(v.toLongLong());
        });
        const QString placeholder = QStringLiteral("$") + QString::number(m_arguments.size());
        if (n->type == Type::Text)
            return placeholder + QStringLiteral("::text");
        if (n->type == Type::Condition && asCondition)
            return placeholder + QStringLiteral("::boolean");
        return placeholder + QStringLiteral("::bigint");
    }

    // Texts compare in code order, whatever the database's collation.
    QString comparison(const QString& left, const QString& op, const QString& right,
                       bool text) override {
        return QLatin1Char('(') + left + QLatin1Char(' ') + op + QLatin1Char(' ') + right +
               (text ? QStringLiteral(" COLLATE \"C\")") : QStringLiteral(")"));
    }

    // Day numbers are Julian day numbers (2451545 is 1 January 2000) from dates::firstDay
    // to dates::lastDay; PostgreSQL's dates count days too, so a day number is that day
    // off 1 January 2000. Each argument is written once, in a subquery, so that its
    // parameters are bound once; the values are held within a range where every step
    // stays valid (make_date() and date arithmetic fail outside theirs, even in a branch
    // that is not taken when the planner folds constants), and the answer is 0 for
    // anything outside the years 1 to 9999.
    QString function(const Node& n) override {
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
