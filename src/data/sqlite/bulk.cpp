// Counting and removing many records at once: the records a filter selects, counted
// or removed by SQL over the whole selection rather than record by record, so that a
// removal of a year's order lines costs what SQLite's own DELETE of those rows costs.

#include "data/sqlite/internal.h"

namespace lurm {

using namespace storage;

namespace {

QString whereClause(const SqlFilter& filter) {
    return filter.condition.trimmed().isEmpty()
               ? QString()
               : QStringLiteral(" WHERE (") + filter.condition + QLatin1Char(')');
}

void bindArguments(Statement& s, const SqlFilter& filter) {
    for (std::size_t i = 0; i < filter.arguments.size(); ++i)
        s.bind(int(i) + 1, filter.arguments[i]());
}

} // namespace

StoreError SqliteTables::count(Table t, const SqlFilter& filter, std::int64_t& out) {
    out = 0;
    if (!isOpen(t))
        return notOpenError(t);
    // Through the index that serves the filter, as the views read it.
    const FilterPlan plan = planFilter(t, {}, filter);
    const QString where = whereClause(filter);
    const QString implied = impliedConditions(plan, int(filter.arguments.size()) + 1);
    Statement s;
    int rc = d->prepareKept(t, s,
                            QStringLiteral("SELECT count(*) FROM %1%2%3%4")
                                .arg(qualifiedName(t), indexedBy(plan), where,
                                     where.isEmpty() && !implied.isEmpty()
                                         ? QStringLiteral(" WHERE 1") + implied
                                         : implied));
    if (rc != SQLITE_OK)
        return sqliteError(d->db, rc);
    std::vector<QVariant> arguments;
    for (const auto& read : filter.arguments)
        arguments.push_back(read ? read() : QVariant());
    bindFilter(s, plan, arguments);
    rc = s.step();
    if (rc != SQLITE_ROW)
        return sqliteError(d->db, rc);
    out = s.integer(0);
    d->keepStatement(t, std::move(s));
    return {};
}

int storage::removeSlice(sqlite3* db, Table t, const SqlFilter& filter, int limit,
                         std::int64_t& removed) {
    removed = 0;
    Statement s;
    // The rows are chosen by position, in stored order, a slice at a time.
    int rc = s.prepare(db, QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT id FROM %1%2 "
                                          "ORDER BY id LIMIT ?%3)")
                               .arg(qualifiedName(t), whereClause(filter))
                               .arg(filter.arguments.size() + 1));
    if (rc != SQLITE_OK)
        return rc;
    bindArguments(s, filter);
    s.bind(int(filter.arguments.size()) + 1, std::int64_t(limit));
    rc = s.step();
    if (rc != SQLITE_DONE)
        return rc;
    removed = sqlite3_changes64(db);
    return SQLITE_OK;
}

StoreError SqliteTables::removeSome(Table t, const SqlFilter& filter, int limit,
                                    std::int64_t& removed) {
    removed = 0;
    if (!isOpen(t))
        return notOpenError(t);
    if (StoreError held = d->held.refusal(t))
        return held;
    if (const int rc = removeSlice(d->db, t, filter, limit, removed); rc != SQLITE_OK)
        return sqliteError(d->db, rc);
    TableState& state = d->state(t);
    ++state.changes; // views drop what they read ahead
    return {};
}

} // namespace lurm
