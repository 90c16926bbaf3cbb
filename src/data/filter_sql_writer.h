#pragma once
// The part of writing a filter as SQL that every SQL back end shares: the walk over the
// tree (conditions, chains of AND and OR, NOT, comparisons with both sides at the same
// scale), the columns, and the values bound for the parts without fields. Each back end
// says how its parameters, comparisons and date functions are written.
//
// Every part without fields becomes one bound parameter, read when a view is placed or a
// query runs: no value is ever written into the text. Texts are stored without trailing
// blanks, so text values are bound without them too. Decimal columns hold scaled whole
// numbers, so both sides of a comparison are brought to the larger scale.

#include "data/filter_internal.h"

#include <QString>
#include <QVariant>

namespace lurm::filtering {

class SqlConditionWriter {
public:
    explicit SqlConditionWriter(Table table) : m_def(tableDef(table)) {}
    virtual ~SqlConditionWriter() = default;

    // The condition of the tree; the parameters are handed to parameter() in the order
    // their placeholders stand in the text.
    QString condition(const NodePtr& n);

protected:
    // A number is bound as a whole number at `scale` decimals, or with its fraction cut
    // when `scale` is cutToWhole.
    static constexpr int cutToWhole = -1;
    // The value of a part without fields as it is bound, read now: a text, 1 or 0 for a
    // condition, or a whole number. Every value a column or function gives lies well
    // within 64 bits, so a number beyond them at that scale is bound as the largest (or
    // smallest) 64-bit number: it compares the same against every row.
    static QVariant boundValue(const Node& n, int scale);

    // Registers the parameter of `n` and returns its placeholder; `asCondition` when it
    // stands where a condition is wanted.
    virtual QString parameter(const NodePtr& n, int scale, bool asCondition) = 0;
    // A comparison of two sides already written; `text` when they are texts.
    virtual QString comparison(const QString& left, const QString& op, const QString& right,
                               bool text) {
        Q_UNUSED(text);
        return join(left, QLatin1Char(' ') + op + QLatin1Char(' '), right);
    }
    // day(), month(), year() and date() over day numbers.
    virtual QString function(const Node& n) = 0;

    static QString join(const QString& a, const QString& op, const QString& b) {
        return QLatin1Char('(') + a + op + b + QLatin1Char(')');
    }
    // A number or text operand; numbers as whole numbers at `scale` decimals.
    QString operand(const NodePtr& n, int scale);
    QString column(const Node& n) const;
    // A number as a whole number, its fraction cut (the date functions work on whole day
    // numbers).
    QString wholeNumber(const NodePtr& n);

private:
    const TableDef& m_def;
};

} // namespace lurm::filtering
