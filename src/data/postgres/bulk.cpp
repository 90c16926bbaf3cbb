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

// A text value for COPY, as add() binds it (trailing blanks are never stored).
void appendText(QByteArray& out, const QString& text) {
    appendCopyValue(out, text.toUtf8());
}

// The rows of the records for COPY: the id, then the written columns (the field values
// as add() binds them, then the folded key copies), tab-separated.
QByteArray copyRows(std::span<const Record> records, std::int64_t firstId) {
    const std::vector<int> folded = storage::foldedFields(records.front().table());
    QByteArray rows;
    rows.reserve(qsizetype(records.size()) * 128);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& rec = records[i];
        rows += QByteArray::number(qlonglong(firstId + std::int64_t(i)));
        for (int slot = 0; slot < rec.slotCount(); ++slot) {
            rows += '\t';
            const Record::Value& v = rec.slot(slot);
            if (const QString* text = std::get_if<QString>(&v))
                appendText(rows, *text);
            else
                rows += QByteArray::number(qlonglong(std::get<std::int64_t>(v)));
        }
        for (int f : folded) {
            rows += '\t';
            appendText(rows, foldKey(rec.text(f)));
        }
        rows += '\n';
    }
    return rows;
}

// Takes `count` positions in a row from the table's own sequence, as add() takes them
// one at a time: `first` gets the first. Only inside a transaction that holds the table
// locked, so that no other station takes one of them meanwhile (an add of another
// station waits for the lock before its insert takes its position).
StoreError takePositions(Session& s, Table t, std::int64_t count, std::int64_t& first) {
    Params p;
    const QString table = p.add(storage::tableName(t));
    const QString n = p.add(count);
    Result r;
    if (StoreError e =
            s.run(QStringLiteral("SELECT setval(q.s, nextval(q.s) + ") + n +
                      QStringLiteral("::bigint - 1) FROM (SELECT pg_get_serial_sequence(") + table +
                      QStringLiteral(", 'id') AS s) q"),
                  p, &r))
        return e;
    first = r.integer(0, 0) - count + 1;
    return {};
}

// The records copied in inside the store's transaction, which holds `t` locked.
StoreError copyInLocked(Session& s, Table t, std::span<Record> records) {
    std::int64_t first = 0;
    if (StoreError e = takePositions(s, t, std::int64_t(records.size()), first))
        return e;
    QStringList columns{QStringLiteral("id")};
    for (const QString& c : storage::writtenColumns(t))
        columns << c;
    s.revive();
    if (StoreError e =
            s.conn.copyIn(QStringLiteral("COPY ") + storage::tableName(t) + QStringLiteral(" (") +
                              columns.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN"),
                          copyRows(records, first)))
        return e;
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].setIdentity(first + std::int64_t(i), 1);
    s.noteWrite(t);
    return {};
}

} // namespace

StoreError PostgresStore::addRecords(std::span<Record> records) {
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
    // A transaction that does not hold the table locked adds record by record.
    if (s.inTransaction) {
        if (std::ranges::find(s.lockedInTransaction, t) == s.lockedInTransaction.end())
            return Store::addRecords(records);
        return copyInLocked(s, t, records);
    }
    // Alone, in a transaction of its own: all of them or none.
    if (StoreError e = begin({t}, defaultWaitMs))
        return e;
    StoreError e = copyInLocked(s, t, records);
    if (e.failed())
        std::ignore = rollback(); // the first error is the one reported
    else
        e = commit();
    if (e.failed())
        for (Record& r : records)
            r.setIdentity(0, 0); // none of them was stored
    return e;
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
