// Counting, removing and totalling many records at once: the records a filter selects,
// counted, removed or summed by one statement over the whole selection.

#include "data/postgres/internal.h"

#include <algorithm>

namespace lurm {

using namespace pg;

QString pg::removeSliceSql(Table t, const SqlFilter& f, int limit, Params& p) {
    const QString slice = p.add(std::int64_t(std::max(0, limit)));
    // The rows are chosen by position, in stored order, a slice at a time.
    return QStringLiteral("DELETE FROM ") + storage::tableName(t) +
           QStringLiteral(" WHERE id IN (SELECT id FROM ") + storage::tableName(t) + f.where() +
           QStringLiteral(" ORDER BY id LIMIT ") + slice + QStringLiteral("::bigint)");
}

StoreError PostgresStore::count(Table t, const Filter& filter, std::int64_t& out) {
    out = 0;
    if (!isOpen(t))
        return storage::notOpenError(t);
    const SqlFilter f = writeSql(filter, t);
    Result r;
    if (StoreError e =
            d->s->run(QStringLiteral("SELECT count(*) FROM ") + storage::tableName(t) + f.where(),
                      f.values(), &r))
        return d->filterError(e, f);
    out = r.integer(0, 0);
    return {};
}

StoreError PostgresStore::removeRecords(Table t, const Filter& filter, int limit,
                                     std::int64_t& removed) {
    removed = 0;
    if (!isOpen(t))
        return storage::notOpenError(t);
    if (StoreError held = d->s->held.refusal(t))
        return held;
    const SqlFilter f = writeSql(filter, t);
    Params p = f.values();
    Result r;
    if (StoreError e = d->s->run(removeSliceSql(t, f, limit, p), p, &r))
        return d->filterError(e, f);
    removed = r.changed();
    if (removed > 0)
        d->s->noteWrite(t);
    return {};
}

StoreError PostgresStore::sumBy(Table t, const Filter& filter, int groupField, int sumField,
                                std::vector<GroupSum>& out, std::int64_t& records, bool folded) {
    out.clear();
    records = 0;
    if (!isOpen(t))
        return storage::notOpenError(t);
    if (StoreError e = storage::checkTotals(t, groupField, sumField))
        return e;
    const TableDef& def = tableDef(t);
    const FieldDef& group = def.fields[groupField];
    const QString groupColumn = storage::groupsByFoldedCopy(t, groupField, folded)
                                    ? foldedColumnName(group)
                                    : columnName(group);
    const SqlFilter f = writeSql(filter, t);
    Result r;
    if (StoreError e = d->s->run(
            QStringLiteral("SELECT ") + groupColumn + QStringLiteral(", sum(") +
                columnName(def.fields[sumField]) + QStringLiteral(")::text, count(*) FROM ") +
                storage::tableName(t) + f.where() + QStringLiteral(" GROUP BY ") + groupColumn +
                QStringLiteral(" ORDER BY ") + groupColumn,
            f.values(), &r))
        return d->filterError(e, f);
    storage::GroupMerge groups(t, groupField, sumField, folded);
    for (int row = 0; row < r.rows(); ++row)
        groups.add(r.text(row, 0), r.integer(row, 1), r.integer(row, 2));
    groups.finish(out, records);
    return {};
}

} // namespace lurm
