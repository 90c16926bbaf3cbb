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
// What a view read ahead is dropped when this process writes the table; writes of other
// processes show from the next batch (or the next set, setAt, resetTo or resetAt) on.

#include "data/store_internal.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace lurm {

using namespace storage;

namespace {
constexpr int firstBatch = 20; // about one list page
constexpr int largestBatch = 256;
constexpr int largestQuickScanBatch = 2048;
} // namespace

struct View::Impl : ViewHook {
    enum class Place {
        Begin,    // next() reads the first record, previous() the last
        End,      // next() reads nothing, previous() the last
        AtKey,    // next() reads the first record at or after placeKey, previous() the last before
        AtRecord, // next() and previous() read the record placeKey + placeId itself
        OnRecord, // next() reads the record after placeKey + placeId, previous() the one before
    };
    Impl(Table t, int k, SqlFilter f)
        : table(t), key(k), filter(std::move(f)), columns(sortColumns(t, k)),
          columnIsText(sortColumnIsText(t, k)), components(int(columns.size()) - 1) {}

    Table hookTable() const override { return table; }
    void dropStatements() override {
        statements.clear();
        dropCache();
    }
    void dropCache() {
        cached = 0;
        nextRow = 0;
    }
    bool cacheEmpty() const { return nextRow >= cached; }

    Store::Impl& store() const { return *Store::instance().d; }
    bool tableOpen() const { return Store::instance().isOpen(table); }

    void takeArguments() {
        arguments.clear();
        for (const auto& read : filter.arguments)
            arguments.push_back(read ? read() : QVariant());
        argumentsTaken = true;
    }

    void placeAt(Place p) {
        place = p;
        placeFolded = true;
        dropCache();
        batch = firstBatch;
    }
    // Folds the key of the record read last, when it is needed for a seek.
    void foldPlace();
    // Seek depth and bounds for reading in one direction: false when nothing can follow.
    bool seekFrom(bool forward, int& depth, bool& inclusive, std::vector<Record::Value>& bounds);

    Statement* levelStatement(bool forward, int level, bool inclusive);
    // Checks that the table is open and the filter usable, and reads the filter's values.
    int prepareView();
    Statement* positionStatement();
    int runLevel(bool forward, int level, bool inclusive, const std::vector<Record::Value>& bounds,
                 int want);
    int fetch(bool forward);
    int read(bool forward, Record& into);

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
    int batch = firstBatch;
    std::map<int, Statement> statements;
};

Statement* View::Impl::levelStatement(bool forward, int level, bool inclusive) {
    Statement& s = statements[(forward ? 1000 : 2000) + level * 2 + (inclusive ? 1 : 0)];
    if (s.isPrepared())
        return &s;
    const int base = int(filter.arguments.size());
    QStringList conditions;
    if (!filter.condition.trimmed().isEmpty())
        conditions << QLatin1Char('(') + filter.condition + QLatin1Char(')');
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
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT ?%5")
            .arg(recordColumnList(table), qualifiedName(table),
                 conditions.isEmpty()
                     ? QString()
                     : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
                 order.join(QStringLiteral(", ")))
            .arg(base + level + 1);
    const int rc = s.prepare(store().db, sql);
    if (rc != SQLITE_OK) {
        if (rc == SQLITE_ERROR && !filter.condition.trimmed().isEmpty())
            report(Err::InvalidFilter, QStringLiteral("Invalid Filter: ") +
                                           QString::fromUtf8(sqlite3_errmsg(store().db)));
        else
            reportSqlite(store().db, rc);
        statements.erase((forward ? 1000 : 2000) + level * 2 + (inclusive ? 1 : 0));
        return nullptr;
    }
    return &s;
}

int View::Impl::prepareView() {
    if (!tableOpen())
        return report(Err::NotOpen, QStringLiteral("File Not Open: ") +
                                        QString::fromLatin1(tableDef(table).label));
    takeArguments();
    // A filter SQLite cannot use is reported here, when the view is opened, so that the
    // caller can go on without it.
    if (!filter.condition.trimmed().isEmpty() && !levelStatement(true, 0, false))
        return currentError().code;
    return 0;
}

Statement* View::Impl::positionStatement() {
    Statement& s = statements[0];
    if (s.isPrepared())
        return &s;
    QStringList keyColumns{QStringLiteral("id")};
    for (int i = 0; i < components; ++i)
        keyColumns << columns[i];
    const int rc = s.prepare(store().db,
                             QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                                 .arg(keyColumns.join(QStringLiteral(", ")), qualifiedName(table)));
    if (rc != SQLITE_OK) {
        reportSqlite(store().db, rc);
        statements.erase(0);
        return nullptr;
    }
    return &s;
}

int View::Impl::runLevel(bool forward, int level, bool inclusive,
                         const std::vector<Record::Value>& bounds, int want) {
    Statement* s = levelStatement(forward, level, inclusive);
    if (!s)
        return currentError().code;
    int index = 1;
    for (const QVariant& a : arguments)
        s->bind(index++, a);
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
    return rc == SQLITE_DONE ? 0 : reportSqlite(store().db, rc);
}

void View::Impl::foldPlace() {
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

bool View::Impl::seekFrom(bool forward, int& depth, bool& inclusive,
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

int View::Impl::fetch(bool forward) {
    int depth = 0;
    bool inclusive = false;
    std::vector<Record::Value> bounds;
    const bool any = seekFrom(forward, depth, inclusive, bounds);
    dropCache();
    cacheForward = forward;
    cacheChanges = store().state(table).changes;
    if (!any)
        return 0;

    const bool quick = store().state(table).quickScan;
    const int want = batch;
    batch = std::min(batch * 2, quick ? largestQuickScanBatch : largestBatch);
    if (depth <= 1)
        return runLevel(forward, depth, inclusive, bounds, want);
    const bool began = store().beginReading();
    int code = 0;
    for (int level = depth; code == 0 && level >= 1 && int(cached) < want; --level)
        code = runLevel(forward, level, inclusive && level == depth, bounds, want - int(cached));
    store().endReading(began);
    return code;
}

int View::Impl::read(bool forward, Record& into) {
    if (!tableOpen()) {
        dropCache();
        return report(Err::NotOpen, QStringLiteral("File Not Open: ") +
                                        QString::fromLatin1(tableDef(table).label));
    }
    if (into.table() != table)
        return report(Err::Internal, QStringLiteral("Store Error: record of another table"));
    if (!argumentsTaken)
        takeArguments();
    const bool stale = cacheForward != forward || cacheChanges != store().state(table).changes;
    if (stale && cacheForward != forward)
        batch = firstBatch;
    if (cacheEmpty() || stale) {
        if (int code = fetch(forward)) {
            dropCache();
            return code;
        }
        if (cacheEmpty())
            return report(Err::NoRecord, QStringLiteral("No More Records"));
    }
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
    std::swap(into, row);
    return reportOk();
}

View::View(Table t, int key, SqlFilter filter)
    : d(std::make_unique<Impl>(t, key < 0 || key >= int(tableDef(t).keys.size()) ? -1 : key,
                               std::move(filter))) {
    Store::instance().d->views.insert(d.get());
}

View::~View() {
    Store::instance().d->views.erase(d.get());
}

Table View::table() const {
    return d->table;
}
int View::key() const {
    return d->key;
}

int View::set() {
    if (int code = d->prepareView())
        return code;
    d->placeAt(Impl::Place::Begin);
    return reportOk();
}

int View::setToEnd() {
    if (int code = d->prepareView())
        return code;
    d->placeAt(Impl::Place::End);
    return reportOk();
}

int View::setAt(const Record& keyValues) {
    if (int code = d->prepareView())
        return code;
    if (d->components == 0) {
        d->placeAt(Impl::Place::Begin);
        return reportOk();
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
    return reportOk();
}

int View::resetTo(std::int64_t position) {
    if (int code = d->prepareView())
        return code;
    Statement* s = d->positionStatement();
    if (!s)
        return currentError().code;
    s->bind(1, position);
    const int rc = s->step();
    std::vector<Record::Value> key;
    if (rc == SQLITE_ROW)
        for (int i = 0; i < d->components; ++i)
            key.push_back(s->value(1 + i, d->columnIsText[i]));
    s->reset();
    if (rc == SQLITE_DONE)
        return report(Err::RecordNotFound, QStringLiteral("Record Not Found"));
    if (rc != SQLITE_ROW)
        return reportSqlite(Store::instance().d->db, rc);
    d->placeKey = std::move(key);
    d->placeId = position;
    d->placeAt(Impl::Place::AtRecord);
    return reportOk();
}

int View::resetAt(const Record& rec) {
    if (int code = d->prepareView())
        return code;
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
    return reportOk();
}

int View::next(Record& into) {
    return d->read(true, into);
}
int View::previous(Record& into) {
    return d->read(false, into);
}
std::int64_t View::position() const {
    return d->lastPosition;
}

void View::setFilter(SqlFilter filter) {
    d->filter = std::move(filter);
    d->dropStatements();
    d->argumentsTaken = false;
}

} // namespace lurm
