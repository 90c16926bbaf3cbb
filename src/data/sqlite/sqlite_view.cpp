// Views: one table in key order, read forward or backward in small batches.
//
// A view remembers where it is as the sort values (key components and row id) of the
// record it read last, and seeks from there with prepared statements that are reset
// after every batch, so that no statement holds a lock between reads. A seek after
// (k1, ..., kn, id) is split into one query per level,
//     k1 = ? AND ... AND kn = ? AND id > ?,   then   k1 = ? AND ... AND kn > ?, ... ,   then k1 > ?
// each a plain index range; a single row-value comparison would make SQLite walk every
// duplicate of the key value before the first record it wants.
//
// The reads go through the index that the plan of the filter names (query_plan.cpp). When
// that index does not give the key order, the view reads the positions of all matches in
// key order once, by one sorted query, and then the records by position; positioning
// counts the matches before the place.
//
// What a view read ahead stays valid through this process's writes that cannot have
// changed it (a removed record is taken out; a record written beyond the read-ahead
// leaves it alone); otherwise only about one page is read again. Writes of other processes
// show from the next batch (or the next set, setAt, resetTo or resetAt) on.
//
// One file, though long: the positioning, the batches and the read-ahead kept through
// writes are one state machine over one statement cache.

#include "data/slowdown.h"
#include "data/sqlite/diagnostics.h"
#include "data/sqlite/internal.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace lurm {

using namespace storage;

struct SqliteView::Impl : ViewHook {
    enum class Place {
        Begin,    // next() reads the first record, previous() the last
        End,      // next() reads nothing, previous() the last
        AtKey,    // next() reads the first record at or after placeKey, previous() the last before
        AtRecord, // next() and previous() read the record placeKey + placeId itself
        OnRecord, // next() reads the record after placeKey + placeId, previous() the one before
    };
    Impl(Table t, int k, SqlFilter f)
        : table(t), key(k), filter(std::move(f)), columns(sortColumns(t, k)),
          columnIsText(sortColumnIsText(t, k)), components(int(columns.size()) - 1) {
        plan = planFilter(table, columns, filter);
    }

    Table hookTable() const override { return table; }
    void dropStatements() override {
        for (auto& [id, s] : statements)
            store().keepStatement(table, std::move(s));
        statements.clear();
        dropCache();
        dropMatches();
    }
    void dropCache() {
        cached = 0;
        nextRow = 0;
        rowIndex.clear();
    }
    void dropMatches() {
        matchesValid = false;
        matches.clear();
        lastIndex = -1;
    }
    bool cacheEmpty() const { return nextRow >= cached; }

    SqliteTables::Impl& store() const { return *SqliteTables::instance().d; }
    bool tableOpen() const { return SqliteTables::instance().isOpen(table); }

    void takeArguments() {
        std::vector<QVariant> taken;
        for (const auto& read : filter.arguments)
            taken.push_back(read ? read() : QVariant());
        if (taken != arguments)
            dropMatches();
        arguments = std::move(taken);
        argumentsTaken = true;
    }

    void placeAt(Place p) {
        place = p;
        placeFolded = true;
        dropCache();
        lastIndex = -1;
        batch.restart();
        sortedPages = 0;
        endSeen = false;
    }
    // Folds the key of the record read last, when it is needed for a seek.
    void foldPlace();
    // Seek depth and bounds for reading in one direction: false when nothing can follow.
    bool seekFrom(bool forward, int& depth, bool& inclusive, std::vector<Record::Value>& bounds);

    QString levelSql(bool forward, int level, bool inclusive) const;
    QString whereFilter() const;
    StoreError levelStatement(bool forward, int level, bool inclusive, Statement*& out);
    // Sorted plans: the positions of every match in key order.
    QString matchesSql() const;
    StoreError loadMatches();
    StoreError countBefore(bool inclusive, int depth, std::int64_t& count);
    StoreError fetchSorted(bool forward, int want);
    StoreError fetchSortedPage(bool forward, int depth, bool inclusive,
                               const std::vector<Record::Value>& bounds, int want);
    // Applies this process's writes since the read-ahead was read: false when what was
    // read ahead may no longer hold.
    bool followWrites();
    std::vector<Record::Value> sortValues(const Record& r) const;
    int compareToRow(const std::vector<Record::Value>& v, const Record& row) const;
    // Checks that the table is open and the filter usable, and reads the filter's values.
    StoreError prepareView();
    StoreError positionStatement(Statement*& out);
    StoreError runLevel(bool forward, int level, bool inclusive,
                        const std::vector<Record::Value>& bounds, int want);
    StoreError fetch(bool forward);
    StoreError read(bool forward, Record& into);

    Table table;
    int key;
    SqlFilter filter;
    std::vector<QString> columns; // sort columns, ending in id
    std::vector<bool> columnIsText;
    int components; // key components (columns without id)

    std::vector<QVariant> arguments;
    bool argumentsTaken = false;

    Place place = Place::Begin;
    std::vector<Record::Value> placeKey; // folded key components (raw ones until foldPlace)
    bool placeFolded = true;
    std::int64_t placeId = 0;
    std::int64_t lastPosition = 0;

    // Records read ahead: rows[nextRow..cached) are still to be handed out. The buffers
    // are reused from batch to batch.
    std::vector<Record> rows;
    std::size_t cached = 0;
    std::size_t nextRow = 0;
    bool cacheForward = true;
    std::uint64_t cacheChanges = 0;
    BatchSize batch;
    int sortedPages = 0;  // batches read by sorted pages since the view was placed
    bool endSeen = false; // the last batch reached the end in direction endForward
    bool endForward = true;
    std::map<int, Statement> statements;

    FilterPlan plan;
    // Sorted plans: positions of the matches in key order, valid while neither this
    // process nor another one wrote the file; for each read-ahead row its place in them.
    std::vector<std::int64_t> matches;
    bool matchesValid = false;
    std::uint64_t matchesChanges = 0;
    std::int64_t matchesDataVersion = -1;
    std::int64_t lastIndex = -1; // place of the record read last in `matches`
    std::vector<std::int64_t> rowIndex;
};

QString SqliteView::Impl::whereFilter() const {
    QStringList conditions;
    if (!filter.condition.trimmed().isEmpty())
        conditions << QLatin1Char('(') + filter.condition + QLatin1Char(')');
    QString sql = conditions.join(QString());
    const QString implied = impliedConditions(plan, int(filter.arguments.size()) + 1);
    if (sql.isEmpty() && !implied.isEmpty())
        return implied.mid(5); // without the leading " AND "
    return sql + implied;
}

QString SqliteView::Impl::levelSql(bool forward, int level, bool inclusive) const {
    const int base = int(filter.arguments.size() + plan.implied.size());
    QStringList conditions;
    const QString where = whereFilter();
    if (!where.isEmpty())
        conditions << where;
    for (int i = 0; i < level; ++i) {
        const bool last = i == level - 1;
        const QString op = !last     ? QStringLiteral("=")
                           : forward ? (inclusive ? QStringLiteral(">=") : QStringLiteral(">"))
                                     : (inclusive ? QStringLiteral("<=") : QStringLiteral("<"));
        conditions << QStringLiteral("%1 %2 ?%3").arg(columns[i], op).arg(base + 1 + i);
    }
    QStringList order;
    for (const QString& c : columns)
        order << c + (forward ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    return QStringLiteral("SELECT %1 FROM %2%3%4 ORDER BY %5 LIMIT ?%6")
        .arg(recordColumnList(table), qualifiedName(table), indexedBy(plan),
             conditions.isEmpty()
                 ? QString()
                 : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
             order.join(QStringLiteral(", ")))
        .arg(base + level + 1);
}

QString SqliteView::Impl::matchesSql() const {
    QStringList order;
    for (const QString& c : columns)
        order << c;
    const QString where = whereFilter();
    return QStringLiteral("SELECT id FROM %1%2%3 ORDER BY %4")
        .arg(qualifiedName(table), indexedBy(plan),
             where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
             order.join(QStringLiteral(", ")));
}

namespace {
StoreError prepareError(sqlite3* db, int rc, bool filtered) {
    if (rc == SQLITE_ERROR && filtered)
        return storeError(Err::InvalidFilter, QStringLiteral("Invalid Filter: ") +
                                                  QString::fromUtf8(sqlite3_errmsg(db)));
    return sqliteError(db, rc);
}
} // namespace

StoreError SqliteView::Impl::levelStatement(bool forward, int level, bool inclusive,
                                            Statement*& out) {
    out = nullptr;
    const int id = (forward ? 1000 : 2000) + level * 2 + (inclusive ? 1 : 0);
    Statement& s = statements[id];
    if (!s.isPrepared()) {
        const int rc = store().prepareKept(
            table, s, plan.sorted ? matchesSql() : levelSql(forward, level, inclusive));
        if (rc != SQLITE_OK) {
            const StoreError e =
                prepareError(store().db, rc, !filter.condition.trimmed().isEmpty());
            statements.erase(id);
            return e;
        }
    }
    out = &s;
    return {};
}

StoreError SqliteView::Impl::prepareView() {
    if (!tableOpen())
        return notOpenError(table);
    takeArguments();
    // A filter SQLite cannot use is reported here, when the view is opened, so that the
    // caller can go on without it.
    Statement* first = nullptr;
    if (!filter.condition.trimmed().isEmpty())
        return levelStatement(true, 0, false, first);
    return {};
}

StoreError SqliteView::Impl::positionStatement(Statement*& out) {
    out = nullptr;
    Statement& s = statements[0];
    if (s.isPrepared()) {
        out = &s;
        return {};
    }
    QStringList keyColumns{QStringLiteral("id")};
    for (int i = 0; i < components; ++i)
        keyColumns << columns[i];
    const int rc =
        store().prepareKept(table, s,
                            QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                                .arg(keyColumns.join(QStringLiteral(", ")), qualifiedName(table)));
    if (rc != SQLITE_OK) {
        statements.erase(0);
        return sqliteError(store().db, rc);
    }
    out = &s;
    return {};
}

StoreError SqliteView::Impl::runLevel(bool forward, int level, bool inclusive,
                                      const std::vector<Record::Value>& bounds, int want) {
    Statement* s = nullptr;
    if (StoreError e = levelStatement(forward, level, inclusive, s))
        return e;
    int index = bindFilter(*s, plan, arguments);
    for (int i = 0; i < level; ++i)
        s->bind(index++, bounds[i]);
    s->bind(index, std::int64_t(want));
    int rc;
    while ((rc = s->step()) == SQLITE_ROW) {
        if (cached == rows.size())
            rows.emplace_back(table);
        readRecord(*s, rows[cached++]);
    }
    s->reset();
    return rc == SQLITE_DONE ? StoreError{} : store().readError(table, rc);
}

void SqliteView::Impl::foldPlace() {
    if (placeFolded)
        return;
    for (int i = 0; i < components; ++i)
        if (columnIsText[i])
            placeKey[i] = foldKey(std::get<QString>(placeKey[i]));
    placeFolded = true;
}

namespace {

// Whether a key component holds the smallest value its field can hold, so that a bound
// on it excludes nothing (text: empty; dates and bytes: 0).
bool isSmallest(const FieldDef& f, const Record::Value& v) {
    if (const QString* s = std::get_if<QString>(&v))
        return s->isEmpty();
    return (f.type == FieldType::Date || f.type == FieldType::Byte) &&
           std::get<std::int64_t>(v) == 0;
}

} // namespace

bool SqliteView::Impl::seekFrom(bool forward, int& depth, bool& inclusive,
                                std::vector<Record::Value>& bounds) {
    depth = 0;
    inclusive = false;
    switch (place) {
    case Place::Begin:
        return true;
    case Place::End:
        return !forward;
    case Place::AtKey:
        depth = components;
        inclusive = forward;
        break;
    case Place::AtRecord:
        depth = components + 1;
        inclusive = true;
        break;
    case Place::OnRecord:
        depth = components + 1;
        break;
    }
    foldPlace();
    bounds = placeKey;
    bounds.push_back(placeId);
    if (place == Place::AtKey) {
        // "At or after (a, b, 0)" is "at or after a"; "before (a, b, 0)" is "before a, b"
        // only for b above the smallest, else "before a": drop the empty query levels.
        const TableDef& def = tableDef(table);
        while (depth > 0 &&
               isSmallest(def.fields[def.keys[key].components[depth - 1]], bounds[depth - 1]))
            --depth;
        if (depth == 0 && !forward)
            return false; // nothing comes before the smallest key value
    }
    return true;
}

StoreError SqliteView::Impl::fetch(bool forward) {
    int depth = 0;
    bool inclusive = false;
    std::vector<Record::Value> bounds;
    const bool any = seekFrom(forward, depth, inclusive, bounds);
    dropCache();
    cacheForward = forward;
    cacheChanges = store().state(table).changes;
    if (!any)
        return {};

    const int want = batch.take(store().state(table).quickScan);
    if (plan.sorted) {
        // A list's first pages: sorted by SQLite, only the rows asked for stepped out.
        // Reading on, or a scan from the start (the quick-scan hint): the positions of
        // all matches once, then the records by position.
        if (!matchesValid && sortedPages < 2 && !store().state(table).quickScan) {
            ++sortedPages;
            return fetchSortedPage(forward, depth, inclusive, bounds, want);
        }
        return fetchSorted(forward, want);
    }
    if (depth <= 1)
        return runLevel(forward, depth, inclusive, bounds, want);
    const bool began = store().beginReading();
    StoreError code;
    for (int level = depth; code == 0 && level >= 1 && int(cached) < want; --level)
        code = runLevel(forward, level, inclusive && level == depth, bounds, want - int(cached));
    store().endReading(began);
    return code;
}

StoreError SqliteView::Impl::loadMatches() {
    std::int64_t version = -1;
    {
        Statement& v = statements[5000];
        if (!v.isPrepared() &&
            store().prepareKept(
                table, v, QStringLiteral("PRAGMA \"%1\".data_version").arg(schemaName(table))) !=
                SQLITE_OK) {
            statements.erase(5000);
            return sqliteError(store().db, SQLITE_ERROR);
        }
        if (v.step() == SQLITE_ROW)
            version = v.integer(0);
        v.reset();
    }
    const std::uint64_t changes = store().state(table).changes;
    if (matchesValid && matchesChanges == changes && matchesDataVersion == version)
        return {};
    dropMatches();
    Statement* s = nullptr;
    if (StoreError e = levelStatement(true, 0, false, s))
        return e;
    bindFilter(*s, plan, arguments);
    int rc;
    while ((rc = s->step()) == SQLITE_ROW)
        matches.push_back(s->integer(0));
    s->reset();
    if (rc != SQLITE_DONE) {
        matches.clear();
        return store().readError(table, rc);
    }
    matchesValid = true;
    matchesChanges = changes;
    matchesDataVersion = version;
    return {};
}

StoreError SqliteView::Impl::countBefore(bool inclusive, int depth, std::int64_t& count) {
    const int id = 3000 + depth * 2 + (inclusive ? 1 : 0);
    Statement& s = statements[id];
    const int base = int(filter.arguments.size() + plan.implied.size());
    if (!s.isPrepared()) {
        QStringList left;
        QStringList right;
        for (int i = 0; i < depth; ++i) {
            left << columns[i];
            right << QStringLiteral("?%1").arg(base + 1 + i);
        }
        const QString where = whereFilter();
        const QString sql = QStringLiteral("SELECT count(*) FROM %1%2 WHERE %3(%4) %5 (%6)")
                                .arg(qualifiedName(table), indexedBy(plan),
                                     where.isEmpty() ? QString() : where + QStringLiteral(" AND "),
                                     left.join(QStringLiteral(", ")),
                                     inclusive ? QStringLiteral("<=") : QStringLiteral("<"),
                                     right.join(QStringLiteral(", ")));
        const int rc = store().prepareKept(table, s, sql);
        if (rc != SQLITE_OK) {
            statements.erase(id);
            return prepareError(store().db, rc, !filter.condition.trimmed().isEmpty());
        }
    }
    int index = bindFilter(s, plan, arguments);
    foldPlace();
    for (int i = 0; i < depth; ++i)
        s.bind(index++, i < components ? placeKey[i] : Record::Value(placeId));
    const int rc = s.step();
    count = rc == SQLITE_ROW ? s.integer(0) : 0;
    s.reset();
    return rc == SQLITE_ROW ? StoreError{} : store().readError(table, rc);
}

StoreError SqliteView::Impl::fetchSortedPage(bool forward, int depth, bool inclusive,
                                             const std::vector<Record::Value>& bounds, int want) {
    const int id = 6000 + (forward ? 0 : 500) + depth * 2 + (inclusive ? 1 : 0);
    Statement& s = statements[id];
    if (!s.isPrepared()) {
        const int base = int(filter.arguments.size() + plan.implied.size());
        QStringList conditions;
        const QString where = whereFilter();
        if (!where.isEmpty())
            conditions << where;
        if (depth > 0) {
            QStringList left;
            QStringList right;
            for (int i = 0; i < depth; ++i) {
                left << columns[i];
                right << QStringLiteral("?%1").arg(base + 1 + i);
            }
            const QString op = forward ? (inclusive ? QStringLiteral(">=") : QStringLiteral(">"))
                                       : (inclusive ? QStringLiteral("<=") : QStringLiteral("<"));
            conditions << QStringLiteral("(%1) %2 (%3)")
                              .arg(left.join(QStringLiteral(", ")), op,
                                   right.join(QStringLiteral(", ")));
        }
        QStringList order;
        for (const QString& c : columns)
            order << c + (forward ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        // The inner query sorts positions through the driving index alone; only the rows
        // of the page are then read from the table.
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE id IN (SELECT id FROM %2%3%4 ORDER BY %5 "
                           "LIMIT ?%6) ORDER BY %5")
                .arg(recordColumnList(table), qualifiedName(table), indexedBy(plan),
                     conditions.isEmpty()
                         ? QString()
                         : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
                     order.join(QStringLiteral(", ")))
                .arg(base + depth + 1);
        const int rc = store().prepareKept(table, s, sql);
        if (rc != SQLITE_OK) {
            statements.erase(id);
            return prepareError(store().db, rc, !filter.condition.trimmed().isEmpty());
        }
    }
    int index = bindFilter(s, plan, arguments);
    for (int i = 0; i < depth; ++i)
        s.bind(index++, bounds[i]);
    s.bind(index, std::int64_t(want));
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        if (cached == rows.size())
            rows.emplace_back(table);
        readRecord(s, rows[cached++]);
    }
    s.reset();
    return rc == SQLITE_DONE ? StoreError{} : store().readError(table, rc);
}

StoreError SqliteView::Impl::fetchSorted(bool forward, int want) {
    const bool began = store().beginReading();
    const StoreError code = [&]() -> StoreError {
        const std::int64_t known = lastIndex;
        const bool wasValid = matchesValid;
        if (StoreError c = loadMatches())
            return c;
        const std::int64_t n = std::int64_t(matches.size());
        std::int64_t start = 0;
        const bool cursorHolds = wasValid && matchesValid && known >= 0 && known < n &&
                                 matches[known] == placeId && place == Place::OnRecord;
        std::int64_t before = 0;
        switch (place) {
        case Place::Begin:
            start = forward ? 0 : n - 1;
            break;
        case Place::End:
            start = forward ? n : n - 1;
            break;
        case Place::AtKey:
            if (StoreError c = countBefore(false, components, before))
                return c;
            start = forward ? before : before - 1;
            break;
        case Place::AtRecord:
            if (StoreError c = countBefore(!forward, components + 1, before))
                return c;
            start = forward ? before : before - 1;
            break;
        case Place::OnRecord:
            if (cursorHolds) {
                start = forward ? known + 1 : known - 1;
                break;
            }
            if (StoreError c = countBefore(forward, components + 1, before))
                return c;
            start = forward ? before : before - 1;
            break;
        }
        // The records of the next positions in one statement a batch: the positions as a
        // JSON array, looked up in the array's order (CROSS JOIN keeps json_each outside),
        // each with its place in the array. Positions of records gone since the matches
        // were read give nothing, and the batch goes on past them.
        Statement& byIds = statements[4000];
        if (!byIds.isPrepared()) {
            const int rc = store().prepareKept(
                table, byIds,
                QStringLiteral("SELECT %1, j.k FROM (SELECT key AS k, value AS pos FROM "
                               "json_each(?1)) AS j CROSS JOIN %2 ON %2.id = j.pos")
                    .arg(recordColumnList(table), qualifiedName(table)));
            if (rc != SQLITE_OK) {
                statements.erase(4000);
                return sqliteError(store().db, rc);
            }
        }
        const int indexColumn = sqlite3_column_count(byIds.get()) - 1;
        const std::int64_t step = forward ? 1 : -1;
        std::int64_t next = start;
        QByteArray positions;
        while (int(cached) < want && next >= 0 && next < n) {
            const std::int64_t first = next;
            positions = "[";
            for (int taken = 0; taken < want - int(cached) && next >= 0 && next < n;
                 ++taken, next += step) {
                if (taken > 0)
                    positions += ',';
                positions += QByteArray::number(qlonglong(matches[next]));
            }
            positions += ']';
            sqlite3_bind_text(byIds.get(), 1, positions.constData(), int(positions.size()),
                              SQLITE_STATIC);
            int rc;
            while ((rc = byIds.step()) == SQLITE_ROW) {
                if (cached == rows.size())
                    rows.emplace_back(table);
                readRecord(byIds, rows[cached++]);
                rowIndex.push_back(first + step * byIds.integer(indexColumn));
            }
            byIds.reset();
            sqlite3_clear_bindings(byIds.get());
            if (rc != SQLITE_DONE)
                return store().readError(table, rc);
        }
        return {};
    }();
    store().endReading(began);
    return code;
}

std::vector<Record::Value> SqliteView::Impl::sortValues(const Record& r) const {
    std::vector<Record::Value> v;
    if (key >= 0) {
        const TableDef& def = tableDef(table);
        for (int f : def.keys[key].components) {
            if (def.fields[f].type == FieldType::String)
                v.push_back(foldKey(r.text(f)));
            else
                v.push_back(r.slot(def.slotOf(f)));
        }
    }
    v.push_back(r.rowId());
    return v;
}

namespace {
int compareValues(const std::vector<Record::Value>& v, const std::vector<Record::Value>& w) {
    for (std::size_t i = 0; i < v.size() && i < w.size(); ++i) {
        if (v[i] == w[i])
            continue;
        if (const QString* a = std::get_if<QString>(&v[i]))
            return a->compare(std::get<QString>(w[i])) < 0 ? -1 : 1;
        return std::get<std::int64_t>(v[i]) < std::get<std::int64_t>(w[i]) ? -1 : 1;
    }
    return 0;
}
} // namespace

int SqliteView::Impl::compareToRow(const std::vector<Record::Value>& v, const Record& row) const {
    return compareValues(v, sortValues(row));
}

bool SqliteView::Impl::followWrites() {
    const TableState& state = store().state(table);
    const std::uint64_t seen = cacheChanges;
    cacheChanges = state.changes;
    if (state.notes.empty() || state.notes.front().serial > seen + 1 ||
        state.notes.back().serial != state.changes)
        return false; // writes went by unnoted
    for (const WriteNote& note : state.notes) {
        if (note.serial <= seen)
            continue;
        if (note.kind == WriteNote::Kind::Undo)
            return false;
        const auto pending = rows.begin() + std::ptrdiff_t(nextRow);
        const auto end = rows.begin() + std::ptrdiff_t(cached);
        const auto hit =
            std::find_if(pending, end, [&](const Record& r) { return r.rowId() == note.rowId; });
        if (note.kind == WriteNote::Kind::Remove) {
            // Gone: take it out of what was read ahead and of the sorted matches.
            if (hit != end) {
                const std::size_t at = std::size_t(hit - rows.begin());
                std::rotate(hit, hit + 1, end);
                if (at < rowIndex.size())
                    rowIndex.erase(rowIndex.begin() + std::ptrdiff_t(at));
                --cached;
            }
            if (matchesValid) {
                const auto m = std::ranges::find(matches, note.rowId);
                if (m != matches.end()) {
                    const std::int64_t at = m - matches.begin();
                    matches.erase(m);
                    for (std::int64_t& i : rowIndex)
                        if (i > at)
                            --i;
                    if (lastIndex > at)
                        --lastIndex;
                    else if (lastIndex == at)
                        lastIndex = -1;
                }
                matchesChanges = state.changes;
            }
            continue;
        }
        // Added or changed: may now belong anywhere the filter and key put it.
        matchesValid = false;
        if (hit != end)
            return false;
        const int sign = cacheForward ? 1 : -1;
        const std::vector<Record::Value> at = sortValues(note.record);
        if (!cacheEmpty() && !endSeen && sign * compareToRow(at, rows[cached - 1]) > 0)
            continue; // beyond what was read ahead, which does not reach the end
        if (place == Place::OnRecord) {
            foldPlace();
            std::vector<Record::Value> last = placeKey;
            last.push_back(placeId);
            if (sign * compareValues(at, last) <= 0)
                continue; // behind the record read last
        }
        return false;
    }
    return true;
}

StoreError SqliteView::Impl::read(bool forward, Record& into) {
    if (!tableOpen()) {
        dropCache();
        return notOpenError(table);
    }
    if (into.table() != table)
        return storeError(Err::Internal, QStringLiteral("Store Error: record of another table"));
    if (!argumentsTaken)
        takeArguments();
    bool stale = cacheForward != forward;
    if (cacheChanges != store().state(table).changes && !followWrites())
        stale = true; // read again only about what the list shows, from where it stands
    if (stale) {
        batch.restart();
        sortedPages = 0;
    }
    if (cacheEmpty() || stale) {
        // The last batch held fewer records than it asked for: nothing follows it.
        if (!stale && endSeen && endForward == forward)
            return noMoreRecordsError();
        const int asked = batch.next();
        if (StoreError code = fetch(forward)) {
            dropCache();
            endSeen = false;
            return code;
        }
        endSeen = int(cached) < asked;
        endForward = forward;
        if (cacheEmpty())
            return noMoreRecordsError();
    }
    slowdown::pause(slowdown::Point::StoreRead);
    Record& row = rows[nextRow++];
    // Remember the key as read; it is folded only if a later seek starts from here.
    const TableDef& def = tableDef(table);
    placeKey.resize(components);
    for (int i = 0; i < components; ++i)
        placeKey[i] = row.slot(def.slotOf(def.keys[key].components[i]));
    placeFolded = false;
    place = Place::OnRecord;
    placeId = row.rowId();
    lastPosition = placeId;
    lastIndex = nextRow - 1 < rowIndex.size() ? rowIndex[nextRow - 1] : -1;
    std::swap(into, row);
    return {};
}

SqliteView::SqliteView(Table t, int key, SqlFilter filter)
    : d(std::make_unique<Impl>(t, key < 0 || key >= int(tableDef(t).keys.size()) ? -1 : key,
                               std::move(filter))) {
    SqliteTables::instance().d->views.insert(d.get());
}

SqliteView::~SqliteView() {
    SqliteTables::instance().d->views.erase(d.get());
    // Its statements serve the next view of the same query.
    d->dropStatements();
}

StoreError SqliteView::set() {
    if (StoreError e = d->prepareView())
        return e;
    d->placeAt(Impl::Place::Begin);
    return {};
}

StoreError SqliteView::setToEnd() {
    if (StoreError e = d->prepareView())
        return e;
    d->placeAt(Impl::Place::End);
    return {};
}

StoreError SqliteView::setAt(const Record& keyValues) {
    if (StoreError e = d->prepareView())
        return e;
    if (d->components == 0) {
        d->placeAt(Impl::Place::Begin);
        return {};
    }
    const TableDef& def = tableDef(d->table);
    d->placeKey.clear();
    for (int f : def.keys[d->key].components) {
        if (def.fields[f].type == FieldType::String)
            d->placeKey.push_back(foldKey(keyValues.text(f)));
        else
            d->placeKey.push_back(keyValues.slot(def.slotOf(f)));
    }
    d->placeAt(Impl::Place::AtKey);
    return {};
}

StoreError SqliteView::resetTo(std::int64_t position) {
    if (StoreError e = d->prepareView())
        return e;
    Statement* s = nullptr;
    if (StoreError e = d->positionStatement(s))
        return e;
    s->bind(1, position);
    const int rc = s->step();
    std::vector<Record::Value> key;
    if (rc == SQLITE_ROW)
        for (int i = 0; i < d->components; ++i)
            key.push_back(s->value(1 + i, d->columnIsText[i]));
    s->reset();
    if (rc == SQLITE_DONE)
        return recordNotFoundError();
    if (rc != SQLITE_ROW)
        return sqliteError(SqliteTables::instance().d->db, rc);
    d->placeKey = std::move(key);
    d->placeId = position;
    d->placeAt(Impl::Place::AtRecord);
    return {};
}

StoreError SqliteView::resetAt(const Record& rec) {
    if (StoreError e = d->prepareView())
        return e;
    const TableDef& def = tableDef(d->table);
    d->placeKey.clear();
    if (d->components > 0)
        for (int f : def.keys[d->key].components) {
            if (def.fields[f].type == FieldType::String)
                d->placeKey.push_back(foldKey(rec.text(f)));
            else
                d->placeKey.push_back(rec.slot(def.slotOf(f)));
        }
    d->placeId = rec.rowId();
    d->placeAt(Impl::Place::AtRecord);
    return {};
}

StoreError SqliteView::next(Record& into) {
    return d->read(true, into);
}
StoreError SqliteView::previous(Record& into) {
    return d->read(false, into);
}
std::int64_t SqliteView::position() const {
    return d->lastPosition;
}

void SqliteView::setFilter(SqlFilter filter) {
    d->filter = std::move(filter);
    d->plan = planFilter(d->table, d->columns, d->filter);
    d->dropStatements();
    d->argumentsTaken = false;
}

namespace diagnostics {

QStringList explainRead(const View& v) {
    const SqliteView* view = sqliteView(v);
    if (!view)
        return {QStringLiteral("error: not a view of the SQLite tables")};
    const auto& d = StoreDiagnostics::view(*view);
    auto& store = StoreDiagnostics::store();
    if (store.connect())
        return {QStringLiteral("error: no connection")};
    return explainQuery(store.db, d.plan.sorted ? d.matchesSql() : d.levelSql(true, 0, false));
}

QString readIndex(const View& v, bool* sorted) {
    const SqliteView* view = sqliteView(v);
    if (!view)
        return {};
    const auto& d = StoreDiagnostics::view(*view);
    if (sorted)
        *sorted = d.plan.sorted;
    return d.plan.index;
}

} // namespace diagnostics

} // namespace lurm
