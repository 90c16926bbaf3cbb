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
        return notOpen(t);
    const SqlFilter f = writeSql(filter, t);
    Result r;
    if (StoreError e =
            d->s->run(QStringLiteral("SELECT count(*) FROM ") + storage::tableName(t) + f.where(),
                      f.values(), &r))
        return d->filterError(e, f);
    out = r.integer(0, 0);
    return {};
}

StoreError PostgresStore::removeSome(Table t, const Filter& filter, int limit,
                                     std::int64_t& removed) {
    removed = 0;
    if (!isOpen(t))
        return notOpen(t);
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
        return notOpen(t);
    const TableDef& def = tableDef(t);
    const auto numeric = [](const FieldDef& f) {
        return f.type == FieldType::Byte || f.type == FieldType::Long ||
               f.type == FieldType::Decimal;
    };
    if (groupField < 0 || groupField >= int(def.fields.size()) || sumField < 0 ||
        sumField >= int(def.fields.size()) || def.fields[groupField].type != FieldType::String ||
        def.fields[groupField].elements != 1 || !numeric(def.fields[sumField]) ||
        def.fields[sumField].elements != 1)
        return {Err::Internal, QStringLiteral("Store Error: no such totals"), 0, {}};
    const FieldDef& group = def.fields[groupField];
    const bool hasFold = folded && std::ranges::count(storage::foldedFields(t), groupField) > 0;
    const QString groupColumn = hasFold ? foldedColumnName(group) : columnName(group);
    const SqlFilter f = writeSql(filter, t);
    Result r;
    if (StoreError e = d->s->run(
            QStringLiteral("SELECT ") + groupColumn + QStringLiteral(", sum(") +
                columnName(def.fields[sumField]) + QStringLiteral(")::text, count(*) FROM ") +
                storage::tableName(t) + f.where() + QStringLiteral(" GROUP BY ") + groupColumn +
                QStringLiteral(" ORDER BY ") + groupColumn,
            f.values(), &r))
        return d->filterError(e, f);
    const FieldDef& sum = def.fields[sumField];
    const int scale = sum.type == FieldType::Decimal ? sum.decimals : 0;
    for (int row = 0; row < r.rows(); ++row) {
        // Without a folded copy the groups are the stored texts: fold and merge them here.
        const QString value = hasFold || !folded ? r.text(row, 0) : foldKey(r.text(row, 0));
        const Decimal add = Decimal::fromUnits(r.integer(row, 1), scale);
        const std::int64_t count = r.integer(row, 2);
        records += count;
        auto it = std::ranges::find(out, value, &GroupSum::value);
        if (it == out.end())
            out.push_back({value, add, count});
        else {
            it->sum = it->sum + add;
            it->count += count;
        }
    }
    if (!hasFold && folded)
        std::ranges::sort(out, {}, &GroupSum::value);
    return {};
}

} // namespace lurm
