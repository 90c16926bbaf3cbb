// Views of the PostgreSQL tables: one table in key order, read forward or backward in
// batches by keyset paging.
//
// A view remembers where it is as the sort values (the key components as the index holds
// them, folded texts, and the row id) of the record it read last, and reads the next
// batch with one row-value comparison over the key's index:
//     WHERE (filter) AND (k1, ..., kn, id) > ($1, ..., $n+1) ORDER BY k1, ..., kn, id LIMIT $m
// (backward: < and DESC). Each batch is one statement, prepared on the connection once,
// outside any transaction of the store's own, so that no read holds a lock between reads.
// A round trip to the server costs far more than a step through a local file, so the
// batches grow faster and further than the SQLite views' (see ServerBatch).
//
// What a view read ahead is dropped when this process wrote the table since (the table's
// write count in the session): the view then reads again from the record it handed out
// last, so that it never hands out a record this process deleted or changed. Writes of
// other stations show from the next batch (or the next set, setAt, resetTo, resetAt) on.

#include "data/postgres/internal.h"
#include "data/slowdown.h"

#include <QStringList>
#include <algorithm>

namespace lurm {

using namespace pg;

namespace {

// Batch sizes: the first about a list page, each next one four times the last up to
// 2,048 rows; under the quick-scan hint (a document or a totals screen reads every match)
// batches of 8,192 from the first, so that a day's lines come in one statement.
class ServerBatch {
public:
    static constexpr int first = storage::BatchSize::first;
    static constexpr int largest = 2048;
    static constexpr int quickScan = 8192;

    // The first batch is a page and one more, as the SQLite views read it, so that a read
    // of a page or less ends with it.
    int take(bool quick) {
        const int now = quick ? quickScan : m_started ? m_next : first + 1;
        m_next = quick ? quickScan : std::min(m_next * 4, largest);
        m_started = true;
        return now;
    }
    void restart() {
        m_next = first;
        m_started = false;
    }

private:
    int m_next = first;
    bool m_started = false;
};

class PostgresCursor final : public Cursor {
public:
    PostgresCursor(std::weak_ptr<Session> session, Table t, int key, Filter filter)
        : m_session(std::move(session)), m_table(t),
          m_key(key < 0 || key >= int(tableDef(t).keys.size()) ? -1 : key),
          m_columns(storage::sortColumns(t, m_key)),
          m_columnIsText(storage::sortColumnIsText(t, m_key)),
          m_components(int(m_columns.size()) - 1) {
        setFilter(std::move(filter));
    }

    StoreError set() override { return placeAt(Place::Begin); }
    StoreError setToEnd() override { return placeAt(Place::End); }
    StoreError setAt(const Record& keyValues) override {
        if (m_components == 0)
            return placeAt(Place::Begin);
        m_placeKey = storage::keyValues(keyValues, m_key);
        m_placeFolded = true;
        return placeAt(Place::AtKey);
    }
    StoreError resetTo(std::int64_t position) override;
    StoreError resetAt(const Record& rec) override {
        m_placeKey = storage::keyValues(rec, m_key);
        m_placeFolded = true;
        m_placeId = rec.rowId();
        return placeAt(Place::AtRecord);
    }
    StoreError next(Record& into) override { return read(true, into); }
    StoreError previous(Record& into) override { return read(false, into); }
    std::int64_t position() const override { return m_lastPosition; }
    void setFilter(Filter filter) override {
        m_filter = writeSql(filter, m_table);
        m_filterChecked = false;
        m_argumentsTaken = false;
        dropCache();
    }

private:
    enum class Place {
        Begin, // next() reads the first record, previous() the last
        End,   // next() reads nothing, previous() the last
        AtKey, // next() reads the first record at or after m_placeKey, previous() the last before
        AtRecord, // next() and previous() read the record m_placeKey + m_placeId itself
        OnRecord, // next() reads the record after m_placeKey + m_placeId, previous() the one before
    };

    std::shared_ptr<Session> session(StoreError& e) const {
        std::shared_ptr<Session> s = m_session.lock();
        if (!s || !s->state(m_table).open)
            e = storage::notOpenError(m_table);
        return s;
    }
    void dropCache() {
        m_batchRows = Result();
        m_cached = 0;
        m_nextRow = 0;
    }
    bool cacheEmpty() const { return m_nextRow >= m_cached; }
    // Folds the key of the record handed out last, when a batch is to be read after it.
    void foldPlace() {
        if (m_placeFolded)
            return;
        for (int i = 0; i < m_components; ++i)
            if (m_columnIsText[std::size_t(i)])
                m_placeKey[std::size_t(i)] = foldKey(std::get<QString>(m_placeKey[std::size_t(i)]));
        m_placeFolded = true;
    }
    StoreError prepare();
    StoreError placeAt(Place p);
    StoreError fetch(Session& s, bool forward);
    StoreError read(bool forward, Record& into);

    std::weak_ptr<Session> m_session;
    Table m_table;
    int m_key;
    std::vector<QString> m_columns; // sort columns, ending in id
    std::vector<bool> m_columnIsText;
    int m_components;

    SqlFilter m_filter;
    bool m_filterChecked = false;
    bool m_argumentsTaken = false;
    Params m_arguments;

    Place m_place = Place::Begin;
    std::vector<Record::Value> m_placeKey; // as the index holds it once m_placeFolded
    bool m_placeFolded = true;
    std::int64_t m_placeId = 0;
    std::int64_t m_lastPosition = 0;

    // The batch read ahead, as the server sent it: rows m_nextRow..m_cached are still to
    // be handed out, each taken into the caller's record as it is read.
    Result m_batchRows;
    std::size_t m_cached = 0;
    std::size_t m_nextRow = 0;
    bool m_cacheForward = true;
    std::uint64_t m_cacheChanges = 0;
    ServerBatch m_batch;
    bool m_endSeen = false;
};

StoreError PostgresCursor::prepare() {
    StoreError e;
    std::shared_ptr<Session> s = session(e);
    if (e)
        return e;
    m_arguments = m_filter.values();
    m_argumentsTaken = true;
    // A filter the server cannot use is reported when the view is placed, so that the
    // caller can go on without it.
    const QString checked = storage::tableName(m_table) + QLatin1Char(' ') + m_filter.condition;
    if (!m_filterChecked && !m_filter.empty() && s->checkedFilters.contains(checked))
        m_filterChecked = true;
    if (!m_filterChecked && !m_filter.empty()) {
        const StoreError check =
            s->run(QStringLiteral("SELECT 1 FROM ") + storage::tableName(m_table) +
                       m_filter.where() + QStringLiteral(" LIMIT 0"),
                   m_arguments);
        if (check) {
            if (check.code == Err::Internal)
                return {Err::InvalidFilter, QStringLiteral("Invalid Filter: ") + check.text, 0, {}};
            return check;
        }
        m_filterChecked = true;
        s->checkedFilters.insert(checked);
    }
    return {};
}

StoreError PostgresCursor::placeAt(Place p) {
    if (StoreError e = prepare())
        return e;
    m_place = p;
    dropCache();
    m_batch.restart();
    m_endSeen = false;
    return {};
}

StoreError PostgresCursor::resetTo(std::int64_t position) {
    StoreError e;
    const std::shared_ptr<Session> s = session(e);
    if (e)
        return e;
    // The key of the record as its index holds it (folded texts), read by position.
    QStringList keyColumns{QStringLiteral("id")};
    for (int i = 0; i < m_components; ++i)
        keyColumns << m_columns[std::size_t(i)];
    Params p;
    const QString id = p.add(position);
    Result r;
    if (StoreError read =
            s->run(QStringLiteral("SELECT ") + keyColumns.join(QStringLiteral(", ")) +
                       QStringLiteral(" FROM ") + storage::tableName(m_table) +
                       QStringLiteral(" WHERE id = ") + id + QStringLiteral("::bigint"),
                   p, &r))
        return read;
    if (r.rows() == 0)
        return storage::recordNotFoundError();
    m_placeKey.clear();
    for (int i = 0; i < m_components; ++i)
        m_placeKey.push_back(r.value(0, 1 + i, m_columnIsText[std::size_t(i)]));
    m_placeFolded = true;
    m_placeId = position;
    return placeAt(Place::AtRecord);
}

StoreError PostgresCursor::fetch(Session& s, bool forward) {
    dropCache();
    m_cacheForward = forward;
    m_cacheChanges = s.state(m_table).changes;
    if (m_place == Place::End && forward)
        return {};
    Params p = m_arguments;
    QStringList more;
    if (m_place != Place::Begin && m_place != Place::End) {
        // The place as a row of sort values: the key alone for AtKey, with the id otherwise.
        const bool withId = m_place != Place::AtKey;
        foldPlace();
        const int count = m_components + (withId ? 1 : 0);
        if (count > 0) {
            QStringList left;
            QStringList right;
            for (int i = 0; i < count; ++i) {
                left << m_columns[std::size_t(i)];
                const Record::Value value =
                    i < m_components ? m_placeKey[std::size_t(i)] : Record::Value(m_placeId);
                right << p.add(value) + castOf(m_columnIsText[std::size_t(i)]);
            }
            const bool inclusive =
                m_place == Place::AtRecord || (m_place == Place::AtKey && forward);
            const QString op = forward ? (inclusive ? QStringLiteral(">=") : QStringLiteral(">"))
                                       : (inclusive ? QStringLiteral("<=") : QStringLiteral("<"));
            more << QStringLiteral("(") + left.join(QStringLiteral(", ")) + QStringLiteral(") ") +
                        op + QStringLiteral(" (") + right.join(QStringLiteral(", ")) +
                        QLatin1Char(')');
        }
    }
    QStringList order;
    for (const QString& c : m_columns)
        order << c + (forward ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    const int want = m_batch.take(s.state(m_table).quickScan);
    const QString limit = p.add(std::int64_t(want));
    Result r;
    if (StoreError e = s.run(QStringLiteral("SELECT ") + storage::recordColumnList(m_table) +
                                 QStringLiteral(" FROM ") + storage::tableName(m_table) +
                                 m_filter.where(more) + QStringLiteral(" ORDER BY ") +
                                 order.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT ") +
                                 limit + QStringLiteral("::bigint"),
                             p, &r))
        return e;
    m_cached = std::size_t(r.rows());
    m_endSeen = r.rows() < want;
    m_batchRows = std::move(r);
    return {};
}

StoreError PostgresCursor::read(bool forward, Record& into) {
    StoreError e;
    std::shared_ptr<Session> s = session(e);
    if (e) {
        dropCache();
        return e;
    }
    if (into.table() != m_table)
        return {Err::Internal, QStringLiteral("Store Error: record of another table"), 0, {}};
    if (!m_argumentsTaken)
        if (StoreError taken = prepare())
            return taken;
    const bool stale = m_cacheForward != forward || m_cacheChanges != s->state(m_table).changes;
    if (stale) {
        m_batch.restart();
        dropCache();
    }
    if (cacheEmpty()) {
        // The last batch held fewer records than it asked for: nothing follows it.
        if (!stale && m_endSeen)
            return storage::noMoreRecordsError();
        if (StoreError f = fetch(*s, forward)) {
            dropCache();
            m_endSeen = false;
            return f;
        }
        if (cacheEmpty())
            return storage::noMoreRecordsError();
    }
    slowdown::pause(slowdown::Point::StoreRead);
    readRecord(m_batchRows, int(m_nextRow++), into);
    const Record& row = into;
    // The key as read; folded only if a later batch starts from here.
    const TableDef& def = tableDef(m_table);
    m_placeKey.resize(std::size_t(m_components));
    for (int i = 0; i < m_components; ++i)
        m_placeKey[std::size_t(i)] =
            row.slot(def.slotOf(def.keys[std::size_t(m_key)].components[std::size_t(i)]));
    m_placeFolded = false;
    m_placeId = row.rowId();
    m_place = Place::OnRecord;
    m_lastPosition = m_placeId;
    return {};
}

} // namespace

std::unique_ptr<Cursor> makePostgresCursor(std::weak_ptr<Session> session, Table t, int key,
                                           Filter filter) {
    return std::make_unique<PostgresCursor>(std::move(session), t, key, std::move(filter));
}

} // namespace lurm
