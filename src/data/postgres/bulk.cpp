// Adding, counting, removing and totalling many records at once: new records copied in
// by one COPY, and the records a filter selects counted, removed or summed by one
// statement over the whole selection.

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

namespace {

// A value as COPY's text format reads it: backslash, tab, newline and carriage return
// escaped, every other byte as it is.
void appendCopyValue(QByteArray& out, const QByteArray& value) {
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// The rows of the records for COPY (id, then the written columns), with their new ids.
QByteArray copyRows(std::span<const Record> records, const std::vector<std::int64_t>& ids) {
    QByteArray rows;
    for (std::size_t i = 0; i < records.size(); ++i) {
        rows += QByteArray::number(qlonglong(ids[i]));
        Params values;
        recordParams(values, records[i]);
        for (const QByteArray& v : values.values()) {
            rows += '\t';
            appendCopyValue(rows, v);
        }
        rows += '\n';
    }
    return rows;
}

} // namespace

StoreError PostgresStore::addMany(std::span<Record> records) {
    if (records.empty())
        return {};
    const Table t = records.front().table();
    Session& s = *d->s;
    for (const Record& r : records) {
        if (r.table() != t)
            return {Err::Internal, QStringLiteral("Store Error: records of several tables"), 0, {}};
        if (StoreError e = storage::valueError(r))
            return e;
    }
    if (!isOpen(t))
        return storage::notOpenError(t);
    if (StoreError held = s.held.refusal(t))
        return held;
    // The positions first, from the table's own sequence as add() takes them, so that the
    // copy can give each record its own; in the order of the records.
    Params p;
    const QString table = p.add(storage::tableName(t));
    const QString count = p.add(std::int64_t(records.size()));
    Result r;
    if (StoreError e = s.run(QStringLiteral("SELECT nextval(pg_get_serial_sequence(") + table +
                                 QStringLiteral(", 'id')) FROM generate_series(1, ") + count +
                                 QStringLiteral("::bigint)"),
                             p, &r))
        return e;
    std::vector<std::int64_t> ids;
    ids.reserve(records.size());
    for (int row = 0; row < r.rows(); ++row)
        ids.push_back(r.integer(row, 0));
    std::ranges::sort(ids);
    QStringList columns{QStringLiteral("id")};
    for (const QString& c : storage::writtenColumns(t))
        columns << c;
    s.revive();
    if (StoreError e =
            s.conn.copyIn(QStringLiteral("COPY ") + storage::tableName(t) + QStringLiteral(" (") +
                              columns.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN"),
                          copyRows(records, ids)))
        return e;
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].setIdentity(ids[i], 1);
    s.noteWrite(t);
    return {};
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

StoreError PostgresStore::removeSome(Table t, const Filter& filter, int limit,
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
