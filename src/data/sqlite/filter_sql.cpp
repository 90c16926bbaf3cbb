// SQLite's SQL for the parts of a filter over fields (the walk over the tree is shared,
// filter_sql_writer.h): plain `?` parameters, comparisons that ignore trailing blanks and
// are otherwise exact (case counts), and the date functions over Julian day numbers.

#include "data/filter_sql_writer.h"
#include "data/sqlite/internal.h"
#include "text/dates.h"

namespace lurm::filtering {
namespace {

using storage::SqlFilter;

class SqlWriter final : public SqlConditionWriter {
public:
    using SqlConditionWriter::SqlConditionWriter;

    SqlFilter write(const NodePtr& tree) {
        SqlFilter out;
        out.condition = condition(tree);
        out.arguments = std::move(m_arguments);
        return out;
    }

private:
    // A plain `?`, its value read at every reload.
    QString parameter(const NodePtr& n, int scale, bool) override {
        m_arguments.push_back([n, scale] { return boundValue(*n, scale); });
        return QStringLiteral("?");
    }

    // Day numbers run from dates::firstDay to dates::lastDay (the years 1 to 9999);
    // SQLite's calendar functions take Julian day numbers, which begin at noon, hence
    // the half day. Each argument is written once, in a subquery, so that its
    // parameters are bound once. The text holds no '%' (no strftime, printf or modulo):
    // the store composes its statements with QString::arg(), which would take a '%'
    // followed by digits for one of its own markers.
    QString function(const Node& n) override {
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

    std::vector<std::function<QVariant()>> m_arguments;
};

} // namespace
} // namespace lurm::filtering

namespace lurm::storage {

SqlFilter writeSql(const Filter& filter, Table table) {
    return filter.empty() ? SqlFilter{} : filtering::SqlWriter(table).write(filter.tree);
}

} // namespace lurm::storage
