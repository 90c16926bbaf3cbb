// The PostgreSQL back end behind the store interface: one connection per station, the
// tables checked against their definitions when opened, writes that compare versions,
// transactions that lock just their tables, and the announcements of every commit.

#include "data/postgres/postgres_store.h"

#include "data/postgres/internal.h"
#include "data/table_changes.h"

#include <QMetaObject>
#include <QStringList>
#include <algorithm>

namespace lurm {

using namespace pg;
using namespace storage;

namespace pg {

namespace {

// The tables named by the announcements the connection holds, without this station's own.
std::vector<Table> takeAnnounced(PGconn* conn) {
    // Drains libpq's queue, which holds only what has already been read from the socket, so a
    // statement or PQconsumeInput must come first. Tables keep the order of arrival without
    // repeats: announcements for A, B, A give A, B. A text that names no known table is dropped.
    std::vector<Table> changed;
    // The server also delivers a notification to the listening session that sent it; comparing
    // process ids leaves those out.
    const int self = PQbackendPID(conn);
    while (PGnotify* n = PQnotifies(conn)) {
        if (n->be_pid != self)
            if (const TableDef* def = findTable(QString::fromUtf8(n->extra)))
                if (std::ranges::find(changed, def->table) == changed.end())
                    changed.push_back(def->table);
        // libpq hands over each notification as memory the caller must free, skipped ones
        // included. The text in `extra` belongs to it, so the lookup has to come first.
        PQfreemem(n);
    }
    return changed;
}

} // namespace

// Uses conn.run rather than Session::run, which begins with revive() and could lead back here.
StoreError Session::setUp() {
    Params p;
    const QString wait = p.add(std::int64_t(defaultWaitMs));
    // The `false` makes the wait last for the whole server session; Impl::setLockWait passes
    // `true`, whose value ends with the transaction.
    StoreError e = conn.run(QStringLiteral("SELECT set_config('lock_timeout', ") + wait +
                                QStringLiteral(", false)"),
                            p);
    // LISTEN belongs to the server session, so every new connection needs it again. It takes an
    // identifier, not a parameter, and an unquoted one is folded to lower case; the channel
    // constant must stay lower case to match what pg_notify is given.
    if (!e)
        e = conn.run(QStringLiteral("LISTEN ") + QLatin1String(changesChannel));
    if (e)
        return e;
    notifier = std::make_unique<QSocketNotifier>(conn.socket(), QSocketNotifier::Read);
    // The session owns the notifier, so a shared pointer in the closure would keep the session
    // alive for ever. weak_from_this() needs a session already held by a shared_ptr, as connect()
    // makes it.
    std::weak_ptr<Session> weak = weak_from_this();
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [weak] {
        if (std::shared_ptr<Session> session = weak.lock())
            session->takeNotifications();
    });
    return {};
}

// Inside a transaction nothing is renewed: the earlier statements went with the old connection,
// and carrying on with a new one would apply only the rest.
void Session::revive() {
    if (inTransaction || !conn.get() || PQstatus(conn.get()) == CONNECTION_OK)
        return;
    // The notifier watches the lost connection's socket, so it goes before the reset; setUp()
    // makes one for the new socket.
    notifier.reset();
    conn.reset();
    if (PQstatus(conn.get()) != CONNECTION_OK || setUp())
        return;
    // Announcements sent while the connection was down are never delivered, so every table counts
    // as changed.
    for (TableState& t : tables)
        ++t.changes; // what views read ahead is read again
}

StoreError Session::run(const QString& sql, const Params& params, Result* out) {
    revive();
    StoreError e = conn.run(sql, params, out);
    // libpq closes the socket of a lost connection: no longer watch it.
    if (e && notifier && conn.get() && PQstatus(conn.get()) != CONNECTION_OK)
        notifier->setEnabled(false);
    // Announcements that arrived with this answer: handed on from the event loop, not
    // from inside the store's operation.
    if (conn.get()) {
        // Taken whether or not the statement succeeded, and without touching `e`. They cannot be
        // left in the queue for the notifier: their bytes are already off the socket, so it might
        // not fire for them. The closure holds a copy of the list because this function has
        // returned by the time it runs.
        const std::vector<Table> changed = takeAnnounced(conn.get());
        if (!changed.empty())
            QMetaObject::invokeMethod(
                &TableChanges::instance(),
                [changed] {
                    for (Table t : changed)
                        TableChanges::instance().announce(t);
                },
                Qt::QueuedConnection);
    }
    return e;
}

void Session::takeNotifications() {
    if (!conn.get())
        return;
    // A connection the server closed stays readable: stop listening to it.
    if (!PQconsumeInput(conn.get()) || PQstatus(conn.get()) != CONNECTION_OK) {
        // Disabled, not destroyed: this runs inside the notifier's own signal. The next statement
        // outside a transaction replaces it through revive().
        if (notifier)
            notifier->setEnabled(false);
        return;
    }
    // The list is complete before the first announcement goes out, so a listener that runs
    // statements of its own does not disturb the loop over the queue.
    for (Table t : takeAnnounced(conn.get()))
        TableChanges::instance().announce(t);
}

namespace {

// Announces the tables in one statement, however many a transaction changed.
template <typename Tables> StoreError announce(Session& s, const Tables& tables) {
    // With two tables this sends SELECT pg_notify($1, $2), pg_notify($1, $3), the channel being
    // $1. With none the text is empty and nothing is sent, as at the commit of a transaction that
    // wrote nothing.
    Params p;
    const QString sql = announcementSql(tables, p);
    return sql.isEmpty() ? StoreError{} : s.run(sql, p);
}

void migrateCatalogueOnce(Session& s) {
    if (s.catalogueMigrated)
        return;
    // Set before the attempt, so that a failure is not repeated, with its lock wait, at every
    // open() of this session.
    s.catalogueMigrated = true;
    // The old catalogue still tells the tables apart until a restore: a migration that
    // fails (the station's role may not own it, another may hold it too long) leaves it
    // serving, and the next station's connection tries again.
    std::ignore = migrateCatalogue(s.conn);
}

} // namespace

// The counter goes up first, so this process's views read again even when the announcement fails.
// That failure is ignored because the write itself is already done and must not be reported as
// failed. Inside a transaction the set keeps each table once for commit().
void Session::noteWrite(Table t) {
    ++state(t).changes;
    if (inTransaction)
        changedInTransaction.insert(t);
    else
        std::ignore = announce(*this, std::initializer_list<Table>{t});
}

} // namespace pg

std::unique_ptr<PostgresStore> PostgresStore::connect(const DatabaseAddress& address,
                                                      StoreError& error) {
    auto impl = std::make_unique<Impl>();
    // Must be a shared_ptr before setUp() runs, which takes a weak pointer to the session.
    impl->s = std::make_shared<Session>();
    Session& s = *impl->s;
    s.address = {{"host", address.host.toUtf8()},
                 {"port", QByteArray::number(address.port)},
                 {"dbname", address.database.toUtf8()},
                 {"user", address.user.toUtf8()}};
    error = s.conn.open(s.address);
    if (error)
        return nullptr;
    error = s.setUp();
    if (error)
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<PostgresStore>(new PostgresStore(std::move(impl)));
}

PostgresStore::PostgresStore(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

PostgresStore::~PostgresStore() {
    if (d->s->inTransaction)
        std::ignore = d->s->run(QStringLiteral("ROLLBACK"));
    // Dropped here and not left to the session's end, so that announcements stop with the store
    // even if another holder keeps the session alive.
    d->s->notifier.reset();
}

StoreError PostgresStore::holdsTables(bool& any) {
    // anyTable() works on the bare connection, and only Session::run revives by itself; open(),
    // create() and rebuildKeys() call revive() for the same reason.
    d->s->revive();
    return anyTable(d->s->conn, any);
}

QString PostgresStore::displayName(Table t) const {
    return QString::fromLatin1(tableDef(t).label);
}

StoreError PostgresStore::open(Table t) {
    Session& s = *d->s;
    d->s->revive();
    TableState& state = s.state(t);
    if (state.open)
        return alreadyOpenError();
    // The repairs below run BEGIN and COMMIT of their own, which would end the store's
    // transaction.
    if (s.inTransaction)
        return transactionError(QStringLiteral("a file cannot be opened inside a transaction"));
    migrateCatalogueOnce(s);
    bool onlyAuxiliary = false;
    // Each repair is tried at most once. If one fails, `e` keeps the answer of the check, so the
    // caller sees 47 or 46 and not the repair's own error.
    StoreError e = checkLayout(s.conn, t, &onlyAuxiliary);
    // A table of an earlier layout is upgraded once, then checked again.
    if (e.code == Err::LayoutMismatch && !upgradeTable(s.conn, t))
        e = checkLayout(s.conn, t, &onlyAuxiliary);
    // A table that lacks only an internal filter index or a unique index has sound keys:
    // add it unasked. Records that break a unique index keep it out; the table opens
    // without it, and brokenRules() says what stands more than once.
    std::vector<BrokenRule> broken;
    if (e.code == Err::KeysInvalid && onlyAuxiliary && !rebuildIndexes(s.conn, t, true, broken))
        e = checkLayout(s.conn, t, nullptr, storage::leftOutNames(broken));
    if (e)
        return e;
    // Reached only when the last check passed; a failed open leaves the table closed and its state
    // untouched.
    state.brokenRules = std::move(broken);
    state.open = true;
    ++state.changes;
    return {};
}

StoreError PostgresStore::close(Table t) {
    Session& s = *d->s;
    TableState& state = s.state(t);
    if (!state.open)
        return notOpenError(t);
    if (s.inTransaction)
        return transactionError(QStringLiteral("a file cannot be closed inside a transaction"));
    // The counter survives the reset and moves on, say from 7 to 8. Starting again from 0 it could
    // reach a number an older view remembers, and that view's stale read-ahead would pass for
    // current.
    const std::uint64_t changes = state.changes;
    state = TableState{};
    state.changes = changes + 1;
    return {};
}

bool PostgresStore::isOpen(Table t) const {
    return d->s->state(t).open;
}

StoreError PostgresStore::create(Table t) {
    d->s->revive();
    if (d->s->inTransaction)
        return transactionError(QStringLiteral("a file cannot be created inside a transaction"));
    // createTable() also succeeds when the table already stands with this layout, which makes the
    // second try harmless. If both fail, the first error is the one returned.
    const StoreError e = createTable(d->s->conn, t);
    // Another station creating the catalogue at the same moment makes this creation
    // fail; once more, it waits for that station and finds what it made.
    if (e && !createTable(d->s->conn, t))
        return {};
    return e;
}

StoreError PostgresStore::rebuildKeys(Table t) {
    d->s->revive();
    if (d->s->inTransaction)
        return transactionError(QStringLiteral("keys cannot be rebuilt inside a transaction"));
    // Counted before the outcome is known: refreshed folded texts can change the order in which
    // views must read.
    ++d->s->state(t).changes;
    std::vector<BrokenRule> broken;
    return rebuildIndexes(d->s->conn, t, false, broken);
}

std::vector<BrokenRule> PostgresStore::brokenRules(Table t) const {
    return d->s->state(t).brokenRules;
}

StoreError PostgresStore::recover(Table t, int seconds) {
    Session& s = *d->s;
    if (s.inTransaction)
        return transactionError(QStringLiteral("a transaction is active"));
    // A station that died lost its connection, and the server rolled its transaction
    // back with it; what remains is waiting for a live station's lock.
    if (StoreError e = s.run(QStringLiteral("BEGIN")))
        return e;
    // A lock_timeout of 0 would mean waiting without limit, so setLockWait raises it to 1 ms: 5
    // seconds give 5000, while 0 or a negative number gives 1.
    StoreError e = d->setLockWait(std::max(0, seconds) * 1000);
    if (!e)
        e = s.run(QStringLiteral("LOCK TABLE ") + storage::tableName(t) +
                  QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
    // Rolled back on success too: the lock was only a probe. This releases it at once and restores
    // the session's lock wait.
    std::ignore = s.run(QStringLiteral("ROLLBACK"));
    return e;
}

StoreError PostgresStore::begin(std::span<const Table> tables, int waitMs) {
    Session& s = *d->s;
    std::vector<Table> order;
    if (StoreError e = checkBegin(
            tables, s.inTransaction, [this](Table t) { return isOpen(t); }, s.held, order))
        return e;
    if (StoreError e = s.run(QStringLiteral("BEGIN")))
        return e;
    // Just these tables, always in the same order, so that two stations never wait for
    // each other in a circle; the mode lets others read but not write them.
    QStringList names;
    for (Table t : order)
        names << storage::tableName(t);
    // The session waits defaultWaitMs already; another wait holds for the lock alone.
    const bool otherWait = waitMs != defaultWaitMs;
    // Needs the open transaction, since the value is local to it. Once the lock is held the
    // ordinary wait returns, so that later statements of the transaction do not inherit this one.
    StoreError e = otherWait ? d->setLockWait(waitMs) : StoreError{};
    if (!e)
        e = s.run(QStringLiteral("LOCK TABLE ") + names.join(QStringLiteral(", ")) +
                  QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
    if (!e && otherWait)
        e = d->setLockWait(defaultWaitMs);
    // A failed statement leaves the server's transaction aborted, refusing everything until it is
    // ended.
    if (e) {
        std::ignore = s.run(QStringLiteral("ROLLBACK"));
        return e;
    }
    // Set only once the locks are held. From here noteWrite() collects tables instead of
    // announcing them, and revive() leaves the connection alone.
    s.inTransaction = true;
    s.changedInTransaction.clear();
    s.lockedInTransaction = order;
    return {};
}

StoreError PostgresStore::commit() {
    Session& s = *d->s;
    if (!s.inTransaction)
        return transactionError(QStringLiteral("no transaction is active"));
    StoreError e;
    if (s.conn.transactionFailed())
        e = transactionError(QStringLiteral("a write of the transaction failed"));
    // The announcements go out with the commit, and not at all without it.
    if (!e)
        e = announce(s, s.changedInTransaction);
    Result r;
    if (!e)
        e = s.run(QStringLiteral("COMMIT"), {}, &r);
    // The server answers COMMIT on an aborted transaction without an error but with the tag
    // ROLLBACK, so only the tag proves that the changes were kept.
    if (!e && QByteArray(PQcmdStatus(r.get())) != "COMMIT")
        e = transactionError(QStringLiteral("the server rolled the transaction back"));
    // Covers the failures that came before COMMIT ended the transaction; when the server has
    // already ended it, the status is idle and nothing is sent.
    if (e && s.conn.get() && PQtransactionStatus(s.conn.get()) != PQTRANS_IDLE)
        std::ignore = s.run(QStringLiteral("ROLLBACK"));
    const bool failed = e.failed();
    if (failed)
        d->forgetTransaction();
    s.inTransaction = false;
    s.changedInTransaction.clear();
    return e;
}

StoreError PostgresStore::rollback() {
    Session& s = *d->s;
    if (!s.inTransaction)
        return transactionError(QStringLiteral("no transaction is active"));
    const StoreError e = s.run(QStringLiteral("ROLLBACK"));
    // Done even if the statement failed, and for every table, not just the changed ones.
    d->forgetTransaction();
    return e;
}

bool PostgresStore::inTransaction() const {
    return d->s->inTransaction;
}

StoreError PostgresStore::beginApartTransaction(std::span<const Table> tables, int waitMs,
                                                const QString& holder,
                                                std::unique_ptr<ApartRemoval>& out) {
    out.reset();
    for (Table t : tables)
        if (!isOpen(t))
            return notOpenError(t);
    return beginApartRemoval(d->s, tables, waitMs, holder, out);
}

StoreError PostgresStore::addRecord(Record& rec) {
    const Table t = rec.table();
    Session& s = *d->s;
    if (!isOpen(t))
        return notOpenError(t);
    // A table held by a removal on its own connection refuses the write before anything is sent.
    if (StoreError held = s.held.refusal(t))
        return held;
    if (StoreError e = valueError(rec))
        return e;
    Params p;
    // Values come in the order of writtenColumns(): the field slots, then the folded copies.
    // Column and placeholder lists are matched by position alone, so both orders must change
    // together.
    const std::vector<QString> values = recordParams(p, rec);
    QStringList columns;
    QStringList placeholders;
    for (const QString& c : storage::writtenColumns(t))
        columns << c;
    for (const QString& v : values)
        placeholders << v;
    Result r;
    if (StoreError e = s.run(
            QStringLiteral("INSERT INTO ") + storage::tableName(t) + QStringLiteral(" (") +
                columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                placeholders.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING id, ver"),
            p, &r))
        return e;
    // The server assigns both the id and the first version; RETURNING brings them back without a
    // second read. On failure the record keeps its former identity.
    rec.setIdentity(r.integer(0, 0), r.integer(0, 1));
    s.noteWrite(t);
    return {};
}

StoreError PostgresStore::putRecord(Record& rec) {
    const Table t = rec.table();
    Session& s = *d->s;
    if (!isOpen(t))
        return notOpenError(t);
    if (StoreError held = s.held.refusal(t))
        return held;
    if (rec.rowId() == 0)
        return recordNotFoundError();
    if (StoreError e = valueError(rec))
        return e;
    TableState& state = s.state(t);
    // Only a watched row is compared by version; for others the last writer wins. If a watched
    // record was read at version 3 and another station has since made it 4, the condition ver = 3
    // matches no row and nothing is written.
    const bool watched = state.watched.contains(rec.rowId());
    Params p;
    const std::vector<QString> values = recordParams(p, rec);
    const std::vector<QString> columns = storage::writtenColumns(t);
    QStringList sets;
    for (std::size_t i = 0; i < columns.size(); ++i)
        sets << columns[i] + QStringLiteral(" = ") + values[i];
    sets << QStringLiteral("ver = ver + 1");
    // Parameters are numbered as they are added, so the id follows the values: with five written
    // columns it is $6, and the version $7.
    QString where =
        QStringLiteral(" WHERE id = ") + p.add(rec.rowId()) + QStringLiteral("::bigint");
    if (watched)
        where += QStringLiteral(" AND ver = ") + p.add(rec.version()) + QStringLiteral("::bigint");
    Result r;
    if (StoreError e =
            s.run(QStringLiteral("UPDATE ") + storage::tableName(t) + QStringLiteral(" SET ") +
                      sets.join(QStringLiteral(", ")) + where + QStringLiteral(" RETURNING ver"),
                  p, &r))
        return e;
    if (r.rows() > 0) {
        // The record takes the new version, so that a further put of the same watched record does
        // not trip over its own write.
        rec.setIdentity(rec.rowId(), r.integer(0, 0));
        s.noteWrite(t);
        return {};
    }
    // Without the version condition, no row updated can only mean that the id does not exist.
    if (!watched)
        return recordNotFoundError();
    // Not written: tell a record another station changed from one that is gone.
    Params q;
    const QString id = q.add(rec.rowId());
    if (StoreError e = s.run(QStringLiteral("SELECT ver FROM ") + storage::tableName(t) +
                                 QStringLiteral(" WHERE id = ") + id + QStringLiteral("::bigint"),
                             q, &r))
        return e;
    if (r.rows() == 0)
        return recordNotFoundError();
    return recordChangedError();
}

StoreError PostgresStore::removeRecord(Record& rec) {
    const Table t = rec.table();
    Session& s = *d->s;
    if (!isOpen(t))
        return notOpenError(t);
    if (StoreError held = s.held.refusal(t))
        return held;
    Params p;
    const QString id = p.add(rec.rowId());
    Result r;
    if (StoreError e = s.run(QStringLiteral("DELETE FROM ") + storage::tableName(t) +
                                 QStringLiteral(" WHERE id = ") + id + QStringLiteral("::bigint"),
                             p, &r))
        return e;
    // Forgotten even when no row was deleted, since the row is gone either way. The delete
    // compares no version, not even for a watched row.
    s.state(t).watched.erase(rec.rowId());
    if (r.changed() == 0)
        return recordNotFoundError();
    s.noteWrite(t);
    return {};
}

StoreError PostgresStore::watch(Record& rec) {
    const Table t = rec.table();
    if (!isOpen(t))
        return notOpenError(t);
    TableState& state = d->s->state(t);
    // Covers both uses: the row the record holds now is watched at once, and the buffer is armed
    // for the row that reget() will read into it. A table has one armed buffer, so a later call
    // replaces the former.
    if (rec.rowId() != 0)
        state.watched.insert(rec.rowId());
    state.armedBuffer = &rec;
    return {};
}

StoreError PostgresStore::reget(Record& rec, std::int64_t position) {
    const Table t = rec.table();
    Session& s = *d->s;
    if (!isOpen(t))
        return notOpenError(t);
    Params p;
    const QString id = p.add(position);
    Result r;
    if (StoreError e = s.run(QStringLiteral("SELECT ") + storage::recordColumnList(t) +
                                 QStringLiteral(" FROM ") + storage::tableName(t) +
                                 QStringLiteral(" WHERE id = ") + id + QStringLiteral("::bigint"),
                             p, &r))
        return e;
    if (r.rows() == 0)
        return recordNotFoundError();
    readRecord(r, 0, rec);
    TableState& state = s.state(t);
    // Arming serves one successful read; if the row is missing or the statement fails, the buffer
    // stays armed. Only the address is compared.
    if (state.armedBuffer == &rec) {
        state.watched.insert(position);
        state.armedBuffer = nullptr;
    }
    return {};
}

StoreError PostgresStore::get(Record& rec, int key) {
    const Table t = rec.table();
    Session& s = *d->s;
    if (!isOpen(t))
        return notOpenError(t);
    const TableDef& def = tableDef(t);
    if (key < 0 || key >= int(def.keys.size()))
        return {Err::Internal, QStringLiteral("Store Error: no such key"), 0, {}};
    std::vector<QString> columns = storage::sortColumns(t, key);
    const std::vector<bool> isText = storage::sortColumnIsText(t, key);
    // The key's values come from the record itself, so the caller fills its key fields before the
    // call. A key of a text and a number gives conditions of the form a = $1::text AND b =
    // $2::bigint.
    const std::vector<Record::Value> values = storage::keyValues(rec, key);
    Params p;
    QStringList conditions;
    for (std::size_t i = 0; i < values.size(); ++i)
        conditions << columns[i] + QStringLiteral(" = ") + p.add(values[i]) + castOf(isText[i]);
    Result r;
    // Where several records share the key, the one with the lowest id is read, so repeated calls
    // agree.
    if (StoreError e = s.run(
            QStringLiteral("SELECT ") + storage::recordColumnList(t) + QStringLiteral(" FROM ") +
                storage::tableName(t) + QStringLiteral(" WHERE ") +
                conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY id LIMIT 1"),
            p, &r))
        return e;
    if (r.rows() == 0)
        return recordNotFoundError();
    readRecord(r, 0, rec);
    return {};
}

StoreError PostgresStore::records(Table t, std::int64_t& out) {
    out = 0;
    if (!isOpen(t))
        return notOpenError(t);
    Result r;
    if (StoreError e =
            d->s->run(QStringLiteral("SELECT count(*) FROM ") + storage::tableName(t), {}, &r))
        return e;
    out = r.integer(0, 0);
    return {};
}

void PostgresStore::setQuickScan(Table t, bool on) {
    d->s->state(t).quickScan = on;
}

std::unique_ptr<Cursor> PostgresStore::cursor(Table t, int key, Filter filter) {
    // The view gets a weak pointer, so it does not keep the session alive after the store is gone.
    return makePostgresCursor(d->s, t, key, std::move(filter));
}

StoreError PostgresStore::clock(std::int64_t& msSinceEpoch) {
    // The server's clock, so that stations agree whatever their own clocks say. now() is the start
    // of the transaction: inside one, repeated calls give the same time. The cast rounds to whole
    // milliseconds, 12.3456 s becoming 12346.
    Result r;
    if (StoreError e = d->s->run(
            QStringLiteral("SELECT (extract(epoch FROM now()) * 1000)::bigint"), Params{}, &r))
        return e;
    msSinceEpoch = r.integer(0, 0);
    return {};
}

} // namespace lurm
