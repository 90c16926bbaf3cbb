// Query plans: which index serves a filter in a wanted order, chosen from the filter's
// own terms, so that every read the screens make costs what its matches cost, not what
// the table holds.
//
// A compiled filter is a condition such as (("data" >= ?) AND ("magazin" = ?)). Its
// top-level conjuncts that compare one column with one placeholder are the terms an index
// can serve: equalities fix a column, comparisons bound it. A text compared for equality
// also fixes its folded copy, which the keys index. Every index of the table is scored by
// how many of its leading columns the terms fix, plus one when the next one is bounded.
// The best index that also gives the wanted order serves the read directly; when a
// better-scoring index does not give that order, it drives the read and its matches are
// sorted, which costs the matches, not the table.

#include "data/slowdown.h"
#include "data/sqlite/diagnostics.h"
#include "data/sqlite/internal.h"

#include <QStringList>
#include <algorithm>
#include <atomic>

namespace lurm {

using namespace storage;

namespace {

struct Term {
    QString column;
    bool equality = false;
    int argument = 0; // index of the filter argument the placeholder takes
};

// Whether s[from..to) is one bracketed group: its opening bracket closes at its end.
bool wrapped(const QString& s, qsizetype from, qsizetype to) {
    if (to - from < 2 || s[from] != u'(' || s[to - 1] != u')')
        return false;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = s[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0 && i != to - 1)
            return false;
    }
    return true;
}

// Placeholders in s[0..to), quoted text left out.
int placeholdersBefore(const QString& s, qsizetype to) {
    int n = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < to; ++i) {
        if (s[i] == u'\'')
            quoted = !quoted;
        else if (!quoted && s[i] == u'?')
            ++n;
    }
    return n;
}

void collectTerms(const QString& s, qsizetype from, qsizetype to, std::vector<Term>& out) {
    while (from < to && s[from].isSpace())
        ++from;
    while (to > from && s[to - 1].isSpace())
        --to;
    // Split at the top-level ANDs; an OR or NOT at the top leaves the part unusable.
    std::vector<qsizetype> cuts;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = s[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && QStringView(s).mid(i, 5) == u" AND ")
            cuts.push_back(i);
    }
    if (!cuts.empty()) {
        qsizetype start = from;
        for (qsizetype cut : cuts) {
            collectTerms(s, start, cut, out);
            start = cut + 5;
        }
        collectTerms(s, start, to, out);
        return;
    }
    if (wrapped(s, from, to)) {
        collectTerms(s, from + 1, to - 1, out);
        return;
    }
    // "col" op ?   or   ? op "col"
    const QStringList parts = s.mid(from, to - from).split(u' ');
    if (parts.size() != 3)
        return;
    QString column = parts[0];
    QString op = parts[1];
    if (parts[0] == u"?" && parts[2].startsWith(u'"')) {
        column = parts[2];
        op = op == u">="   ? QStringLiteral("<=")
             : op == u"<=" ? QStringLiteral(">=")
             : op == u">"  ? QStringLiteral("<")
             : op == u"<"  ? QStringLiteral(">")
                           : op;
    } else if (parts[2] != u"?") {
        return;
    }
    if (!column.startsWith(u'"') || !column.endsWith(u'"') || column.size() < 3)
        return;
    if (op != u"=" && op != u">=" && op != u"<=" && op != u">" && op != u"<")
        return;
    const qsizetype mark = parts[0] == u"?" ? from : s.indexOf(u'?', from);
    out.push_back({column.mid(1, column.size() - 2), op == u"=", placeholdersBefore(s, mark)});
}

struct Scored {
    int score = -1;
    const IndexDef* index = nullptr;
};

} // namespace

namespace storage {

FilterPlan planFilter(Table t, const std::vector<QString>& order, const SqlFilter& f) {
    FilterPlan plan;
    std::vector<Term> terms;
    if (!f.condition.trimmed().isEmpty())
        collectTerms(f.condition, 0, f.condition.size(), terms);
    const TableDef& def = tableDef(t);
    const std::vector<int>& folded = foldedFields(t);
    std::vector<QString> fixed;
    std::vector<QString> bounded;
    for (const Term& term : terms) {
        (term.equality ? fixed : bounded).push_back(term.column);
        if (!term.equality)
            continue;
        for (int field : folded)
            if (columnName(def.fields[field]) == term.column) {
                const QString fold = foldedColumnName(def.fields[field]);
                plan.implied << fold + QStringLiteral(" = ?%1");
                plan.impliedArgument.push_back(term.argument);
                fixed.push_back(fold);
            }
    }
    const auto isFixed = [&](const QString& c) { return std::ranges::count(fixed, c) > 0; };
    const auto isBounded = [&](const QString& c) { return std::ranges::count(bounded, c) > 0; };

    Scored best;
    Scored bestOrdered;
    for (const IndexDef& index : expectedIndexes(t)) {
        if (index.unique)
            continue; // holds a rule; the keys serve the same reads in their order
        std::vector<QString> columns = indexColumns(t, index);
        int lead = 0;
        while (lead < int(columns.size()) && isFixed(columns[lead]))
            ++lead;
        const int score =
            2 * lead + (lead < int(columns.size()) && isBounded(columns[lead]) ? 1 : 0);
        // The index gives the wanted order when, without the columns the filter fixes,
        // it orders by the same columns.
        columns.push_back(QStringLiteral("id"));
        std::erase_if(columns, isFixed);
        std::vector<QString> wanted = order;
        std::erase_if(wanted, isFixed);
        const bool ordered =
            wanted.empty() || (columns.size() >= wanted.size() &&
                               std::equal(wanted.begin(), wanted.end(), columns.begin()));
        if (score > best.score)
            best = {score, &index};
        if (ordered && score > bestOrdered.score)
            bestOrdered = {score, &index};
    }
    if (best.score <= 0) {
        // Nothing the filter fixes is indexed: read in the wanted order and test each row.
        plan.bounded = false;
        return plan;
    }
    const Scored& use = bestOrdered.score >= best.score ? bestOrdered : best;
    plan.index = use.index->name;
    plan.sorted = use.index != bestOrdered.index;
    plan.bounded = true;
    return plan;
}

QString indexedBy(const FilterPlan& p) {
    return p.index.isEmpty() ? QString() : QStringLiteral(" INDEXED BY ") + p.index;
}

QString impliedConditions(const FilterPlan& p, int first) {
    QString sql;
    for (int i = 0; i < int(p.implied.size()); ++i)
        sql += QStringLiteral(" AND ") + p.implied[i].arg(first + i);
    return sql;
}

int bindFilter(Statement& s, const FilterPlan& p, const std::vector<QVariant>& arguments) {
    int index = 1;
    for (const QVariant& a : arguments)
        s.bind(index++, a);
    for (int a : p.impliedArgument)
        s.bind(index++,
               a < int(arguments.size()) ? QVariant(foldKey(arguments[a].toString())) : QVariant());
    return index;
}

namespace {
std::atomic<std::int64_t> steppedRows{0};
std::atomic<std::int64_t> startedStatements{0};

int countRow(unsigned kind, void*, void*, void*) {
    if (kind == SQLITE_TRACE_ROW)
        steppedRows.fetch_add(1, std::memory_order_relaxed);
    else
        startedStatements.fetch_add(1, std::memory_order_relaxed);
    return 0;
}
} // namespace

void countRows(sqlite3* db, bool on) {
    if (db)
        sqlite3_trace_v2(db, on ? SQLITE_TRACE_ROW | SQLITE_TRACE_STMT : 0, on ? countRow : nullptr,
                         nullptr);
}

} // namespace storage

// --- totals ---------------------------------------------------------------------------

namespace {

QString sumSql(Table t, const SqlFilter& f, int groupField, int sumField, bool folded,
               FilterPlan& plan) {
    const TableDef& def = tableDef(t);
    const FieldDef& group = def.fields[groupField];
    const QString groupColumn =
        groupsByFoldedCopy(t, groupField, folded) ? foldedColumnName(group) : columnName(group);
    plan = planFilter(t, {}, f);
    const QString where = f.condition.trimmed().isEmpty()
                              ? QStringLiteral("1")
                              : QLatin1Char('(') + f.condition + QLatin1Char(')');
    return QStringLiteral("SELECT %1, sum(%2), count(*) FROM %3%4 WHERE %5%6 GROUP BY %1")
        .arg(groupColumn, columnName(def.fields[sumField]), qualifiedName(t), indexedBy(plan),
             where, impliedConditions(plan, int(f.arguments.size()) + 1));
}

} // namespace

QStringList storage::explainQuery(sqlite3* db, const QString& sql) {
    QStringList lines;
    Statement s;
    if (s.prepare(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql) != SQLITE_OK) {
        lines << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
        return lines;
    }
    while (s.step() == SQLITE_ROW)
        lines << s.text(3);
    return lines;
}

StoreError SqliteTables::sumBy(Table t, const SqlFilter& filter, int groupField, int sumField,
                               std::vector<GroupSum>& out, std::int64_t& records, bool folded) {
    out.clear();
    records = 0;
    if (!isOpen(t))
        return notOpenError(t);
    if (StoreError e = checkTotals(t, groupField, sumField))
        return e;
    FilterPlan plan;
    Statement s;
    int rc = d->prepareKept(t, s, sumSql(t, filter, groupField, sumField, folded, plan));
    if (rc != SQLITE_OK) {
        if (rc == SQLITE_ERROR && !filter.condition.trimmed().isEmpty())
            return storeError(Err::InvalidFilter, QStringLiteral("Invalid Filter: ") +
                                                      QString::fromUtf8(sqlite3_errmsg(d->db)));
        return sqliteError(d->db, rc);
    }
    std::vector<QVariant> arguments;
    for (const auto& read : filter.arguments)
        arguments.push_back(read ? read() : QVariant());
    bindFilter(s, plan, arguments);
    GroupMerge groups(t, groupField, sumField, folded);
    while ((rc = s.step()) == SQLITE_ROW)
        groups.add(s.text(0), s.integer(1), s.integer(2));
    s.reset();
    d->keepStatement(t, std::move(s));
    if (rc != SQLITE_DONE)
        return sqliteError(d->db, rc);
    groups.finish(out, records);
    slowdown::pause(slowdown::Point::StoreRead, records);
    return {};
}

// --- diagnostics ------------------------------------------------------------------------

namespace diagnostics {

QStringList explainSumBy(Table t, const Filter& filter, int groupField, int sumField) {
    auto& d = StoreDiagnostics::store();
    if (d.connect())
        return {QStringLiteral("error: no connection")};
    FilterPlan plan;
    return explainQuery(d.db, sumSql(t, writeSql(filter, t), groupField, sumField, true, plan));
}

void countRows(bool on) {
    auto& d = StoreDiagnostics::store();
    d.countingRows = on;
    storage::countRows(d.db, on);
}

std::int64_t rowsStepped() {
    return steppedRows.load(std::memory_order_relaxed);
}

std::int64_t statementsRun() {
    return startedStatements.load(std::memory_order_relaxed);
}

} // namespace diagnostics

} // namespace lurm
