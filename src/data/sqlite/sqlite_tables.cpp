// The record store on SQLite: one connection per process, whose main database is an
// empty file in the table directory; each table file is attached to it while open.
//
// Rollback journals (journal_mode=DELETE, synchronous=FULL) on every file, so that a
// commit over two files is atomic through the super-journal beside the main database.
// Locks belong to SQLite; waits for other processes come from busy_timeout.
//
// One file, though long: opening, transactions and writes share the connection and the
// per-table state; views are in sqlite_view.cpp, the schema in schema.cpp and the
// bulk counts and removals in bulk.cpp. SqliteStore (sqlite_store.cpp) hands its
// results out by value behind the store interface.

#include "data/sqlite/internal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <optional>

namespace lurm {

using namespace storage;

namespace {

// A bulk load of at least this many records in one transaction refreshes the
// planner's statistics of the table when it commits.
constexpr std::int64_t bulkLoadRows = 10000;
// Rows the statistics refresh looks at per index.
constexpr int analysisRows = 1000;
// Page cache per open file, an upper bound (KiB): large enough that a bulk load of a
// million order lines does not spill its index pages to disk again and again.
constexpr int cacheKiB = 65536;

QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QStringList writtenColumns(Table t) {
    QStringList names;
    const TableDef& d = tableDef(t);
    for (const FieldDef& f : d.fields)
        for (int e = 1; e <= f.elements; ++e)
            names << columnName(f, e);
    for (int f : foldedFields(t))
        names << foldedColumnName(d.fields[f]);
    return names;
}

QString statementSql(Table t, Stmt kind, int key) {
    const QString q = qualifiedName(t);
    const QStringList written = writtenColumns(t);
    switch (kind) {
    case Stmt::Insert:
        return QStringLiteral("INSERT INTO %1 (ver, %2) VALUES (1, %3)")
            .arg(q, written.join(QStringLiteral(", ")), placeholders(int(written.size())));
    case Stmt::Update:
    case Stmt::UpdateWatched: {
        QStringList sets;
        for (const QString& c : written)
            sets << c + QStringLiteral(" = ?");
        // The version as it was: the trigger then bumps it by one.
        return QStringLiteral("UPDATE %1 SET %2 WHERE id = ?%3 RETURNING ver")
            .arg(q, sets.join(QStringLiteral(", ")),
                 kind == Stmt::UpdateWatched ? QStringLiteral(" AND ver = ?") : QString());
    }
    case Stmt::Delete:
        return QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(q);
    case Stmt::SelectById:
        return QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(recordColumnList(t), q);
    case Stmt::VersionById:
        return QStringLiteral("SELECT ver FROM %1 WHERE id = ?").arg(q);
    case Stmt::Count:
        return QStringLiteral("SELECT count(*) FROM %1").arg(q);
    case Stmt::Lock:
        // Writes nothing, but takes the file's write lock for the open transaction.
        return QStringLiteral("DELETE FROM %1 WHERE 0").arg(q);
    case Stmt::Get: {
        std::vector<QString> columns = sortColumns(t, key);
        columns.pop_back(); // id: ties are taken in insertion order below
        QStringList conditions;
        for (const QString& c : columns)
            conditions << c + QStringLiteral(" = ?");
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY id LIMIT 1")
            .arg(recordColumnList(t), q, conditions.join(QStringLiteral(" AND ")));
    }
    }
    return {};
}

// A short-lived connection of its own on one table file, for creating, rebuilding and
// recovering it independently of what the main connection has attached.
class FileConnection {
public:
    ~FileConnection() {
        if (m_db)
            sqlite3_close(m_db);
    }
    StoreError open(const QString& path, const char* mode, int waitMs) {
        const QFileInfo file(path);
        setVfsDirectory(file.absolutePath());
        const QByteArray uri = uriOf(virtualPath(file.fileName()), mode).toUtf8();
        const int rc = sqlite3_open_v2(uri.constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                                       directoryVfs());
        if (rc != SQLITE_OK)
            return sqliteError(m_db, rc);
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, waitMs);
        if (sqlite3_db_readonly(m_db, "main") == 1)
            return fileSystemError(writeAccessError(path));
        return run(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL"));
    }
    // Runs SQL; on failure rolls back any open transaction and gives the error.
    StoreError run(const QString& sql) {
        const int rc = exec(m_db, sql);
        if (rc == SQLITE_OK)
            return {};
        StoreError e = sqliteError(m_db, rc);
        if (!sqlite3_get_autocommit(m_db))
            exec(m_db, QStringLiteral("ROLLBACK"));
        return e;
    }
    // Rolls back any open transaction and passes `e` on.
    StoreError fail(StoreError e) {
        if (!sqlite3_get_autocommit(m_db))
            exec(m_db, QStringLiteral("ROLLBACK"));
        return e;
    }
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

bool schemaIsEmpty(sqlite3* db, int& rc, const QString& schema = QStringLiteral("main")) {
    Statement s;
    rc = s.prepare(db, QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_schema").arg(schema));
    if (rc != SQLITE_OK)
        return false;
    rc = s.step();
    if (rc != SQLITE_ROW)
        return false;
    rc = SQLITE_OK;
    return s.integer(0) == 0;
}

// The table whose rows go with the records of `t` and are deleted with them (a recipe's
// composition lines, an order's lines), if `t` has one.
std::optional<Table> childOf(Table t) {
    if (t == Table::Recept)
        return Table::Nerecept;
    if (t == Table::Nezaj)
        return Table::Prais;
    return std::nullopt;
}

// True when the table file at `path` holds at least one record of `t`. A file that cannot
// be read as that table is none of this question's business: its own open tells.
bool holdsRecords(const QString& path, Table t) {
    if (!QFileInfo::exists(path))
        return false;
    FileConnection c;
    if (c.open(path, "rw", maintenanceWaitMs))
        return false;
    Statement s;
    if (s.prepare(c.db(),
                  QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"%1\")").arg(tableName(t))) !=
            SQLITE_OK ||
        s.step() != SQLITE_ROW)
        return false;
    return s.integer(0) != 0;
}

StoreError createSchema(FileConnection& c, Table t) {
    QStringList sql{QStringLiteral("PRAGMA application_id=%1").arg(applicationId),
                    QStringLiteral("PRAGMA user_version=%1").arg(layoutVersion(t)),
                    createTableSql(t)};
    for (const SchemaObject& o : keyObjects(t))
        sql << o.sql;
    return c.run(sql.join(QStringLiteral(";\n")));
}

// Brings every folded key text in line with its field, so that the recreated indexes
// order by the current folding rule.
StoreError refreshFoldedValues(FileConnection& c, Table t) {
    const std::vector<int>& folded = foldedFields(t);
    if (folded.empty())
        return {};
    const TableDef& d = tableDef(t);
    QStringList read{QStringLiteral("id")};
    QStringList sets;
    for (int f : folded) {
        read << columnName(d.fields[f]) << foldedColumnName(d.fields[f]);
        sets << foldedColumnName(d.fields[f]) + QStringLiteral(" = ?");
    }
    Statement select;
    Statement update;
    int rc = select.prepare(
        c.db(),
        QStringLiteral("SELECT %1 FROM %2").arg(read.join(QStringLiteral(", ")), tableName(t)));
    if (rc == SQLITE_OK)
        rc = update.prepare(c.db(), QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                                        .arg(tableName(t), sets.join(QStringLiteral(", "))));
    while (rc == SQLITE_OK && (rc = select.step()) == SQLITE_ROW) {
        rc = SQLITE_OK;
        bool same = true;
        for (std::size_t i = 0; i < folded.size(); ++i) {
            const QString key = foldKey(select.text(1 + 2 * int(i)));
            same = same && key == select.text(2 + 2 * int(i));
            update.bind(1 + int(i), key);
        }
        if (same)
            continue;
        update.bind(int(folded.size()) + 1, select.integer(0));
        rc = update.step();
        update.reset();
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE)
        return c.fail(sqliteError(c.db(), rc));
    return {};
}

// Inside the connection's transaction: the unique indexes whose rule the records break,
// with what stands more than once, into `broken`. Such an index is left out, never built
// by merging or removing records: which of two orders of a shop's day is the right one is
// for the bakery to say.
StoreError findBrokenRules(FileConnection& c, Table t, std::vector<BrokenRule>& broken) {
    broken.clear();
    for (const IndexDef& index : expectedIndexes(t)) {
        if (!index.unique)
            continue;
        Statement s;
        int rc = s.prepare(c.db(), duplicatesQuery(t, index));
        std::vector<std::pair<QStringList, std::int64_t>> values;
        std::int64_t valueCount = 0;
        const int columns = int(index.fields.size());
        while (rc == SQLITE_OK && (rc = s.step()) == SQLITE_ROW) {
            rc = SQLITE_OK;
            QStringList parts;
            for (int i = 0; i < columns; ++i)
                parts << s.text(i);
            values.emplace_back(parts, s.integer(columns));
            valueCount = s.integer(columns + 1);
        }
        if (rc != SQLITE_DONE)
            return c.fail(sqliteError(c.db(), rc));
        if (!values.empty())
            broken.push_back(brokenRule(index, values, valueCount));
    }
    return {};
}

bool isLeftOut(const SchemaObject& o, Table t, const std::vector<BrokenRule>& broken) {
    return std::ranges::any_of(expectedIndexes(t), [&](const IndexDef& i) {
        return i.name == o.name && leftOut(i, broken);
    });
}

// Creates the indexes that a file whose keys are sound gets without asking: the internal
// filter indexes, and the unique indexes its records keep to; those they break are left
// out and named in `broken`.
StoreError addIndexesUnasked(const QString& path, Table t, std::vector<BrokenRule>& broken) {
    FileConnection c;
    if (StoreError code = c.open(path, "rw", maintenanceWaitMs))
        return code;
    if (StoreError code = c.run(QStringLiteral("BEGIN IMMEDIATE")))
        return code;
    if (StoreError code = findBrokenRules(c, t, broken))
        return code;
    QStringList sql;
    for (const IndexDef& index : expectedIndexes(t))
        if (addedUnasked(index) && !leftOut(index, broken))
            sql << QStringLiteral("DROP INDEX IF EXISTS %1").arg(index.name);
    for (const SchemaObject& o : keyObjects(t))
        if (!isLeftOut(o, t, broken) &&
            std::ranges::any_of(expectedIndexes(t), [&](const IndexDef& i) {
                return addedUnasked(i) && i.name == o.name;
            }))
            sql << o.sql;
    sql << QStringLiteral("COMMIT");
    if (StoreError code = c.run(sql.join(QStringLiteral(";\n"))))
        return code;
    return checkLayout(c.db(), QStringLiteral("main"), t, nullptr, leftOutNames(broken));
}

// A file of an earlier layout of its table, brought up to the present one in one
// transaction, so that a station opening it at the same moment finds it either as it was
// or upgraded; one that another station has upgraded meanwhile is left as it is. 0 when
// the file now holds the present layout.
StoreError upgradeFile(const QString& path, Table t) {
    FileConnection c;
    if (StoreError code = c.open(path, "rw", maintenanceWaitMs))
        return code;
    if (StoreError code = c.run(QStringLiteral("BEGIN IMMEDIATE")))
        return code;
    bool upgraded = false;
    if (StoreError code = upgradeFields(c.db(), t, upgraded))
        return c.fail(code);
    if (upgraded)
        if (StoreError code = refreshFoldedValues(c, t))
            return code;
    if (StoreError code = c.run(QStringLiteral("COMMIT")))
        return code;
    return checkFields(c.db(), QStringLiteral("main"), t);
}

} // namespace

QString storage::uriOf(const QString& path, const char* mode) {
    QUrl url = QUrl::fromLocalFile(path);
    url.setQuery(QStringLiteral("mode=") + QLatin1String(mode));
    return QString::fromUtf8(url.toEncoded());
}

// --- connection ---------------------------------------------------------------------

QString SqliteTables::Impl::filePath(Table t) const {
    const QString dir = directory.isEmpty() ? QDir::currentPath() : directory;
    return QDir(dir).filePath(QString::fromLatin1(tableDef(t).label) + QStringLiteral(".db"));
}

StoreError SqliteTables::Impl::connect() {
    if (db)
        return {};
    const QString dir = directory.isEmpty() ? QDir::currentPath() : directory;
    const QString mainPath = QDir(dir).filePath(QLatin1String(mainFileName));
    // A directory that may not be written is that, whatever SQLite then reports.
    if (!QFileInfo::exists(mainPath))
        if (const int e = createAccessError(mainPath))
            return fileSystemError(e);
    setVfsDirectory(dir);
    removeLeftSuperJournals(dir);
    const QByteArray path = virtualPath(QLatin1String(mainFileName)).toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                                   directoryVfs());
    if (rc != SQLITE_OK) {
        StoreError e = sqliteError(db, rc);
        sqlite3_close(db);
        db = nullptr;
        return e;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, defaultWaitMs);
    exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
    if (countingRows)
        countRows(db, true);
    return {};
}

bool SqliteTables::Impl::beginReading() {
    if (inTransaction || !sqlite3_get_autocommit(db))
        return false;
    if (!beginRead.isPrepared() && beginRead.prepare(db, QStringLiteral("BEGIN")) != SQLITE_OK)
        return false;
    const int rc = beginRead.step();
    beginRead.reset();
    return rc == SQLITE_DONE;
}

void SqliteTables::Impl::endReading(bool began) {
    if (!began)
        return;
    if (!endRead.isPrepared() && endRead.prepare(db, QStringLiteral("COMMIT")) != SQLITE_OK) {
        exec(db, QStringLiteral("ROLLBACK"));
        return;
    }
    if (endRead.step() != SQLITE_DONE)
        exec(db, QStringLiteral("ROLLBACK"));
    endRead.reset();
}

void SqliteTables::Impl::disconnect() {
    for (ViewHook* v : views)
        v->dropStatements();
    beginRead.finalize();
    endRead.finalize();
    for (TableState& s : tables)
        s = TableState{};
    inTransaction = false;
    if (db)
        sqlite3_close(db);
    db = nullptr;
}

int SqliteTables::Impl::attachedCount() const {
    return int(std::ranges::count_if(tables, [](const TableState& s) { return s.open; }));
}

StoreError SqliteTables::Impl::statement(Table t, Stmt kind, Statement*& out, int key) {
    out = nullptr;
    TableState& s = state(t);
    Statement& stmt = s.statements[int(kind) * 64 + key];
    if (!stmt.isPrepared())
        if (const int rc = stmt.prepare(db, statementSql(t, kind, key)); rc != SQLITE_OK)
            return sqliteError(db, rc);
    out = &stmt;
    return {};
}

StoreError SqliteTables::Impl::storedVersion(Table t, std::int64_t rowId, std::int64_t& version) {
    version = 0;
    Statement* s = nullptr;
    if (StoreError e = statement(t, Stmt::VersionById, s))
        return e;
    s->bind(1, rowId);
    const int rc = s->step();
    if (rc == SQLITE_ROW)
        version = s->integer(0);
    s->reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return sqliteError(db, rc);
    return {};
}

void SqliteTables::Impl::noteWrite(Table t, WriteNote::Kind kind, const Record* rec,
                                   std::int64_t rowId) {
    TableState& s = state(t);
    ++s.changes;
    if (std::ranges::none_of(views, [t](ViewHook* v) { return v->hookTable() == t; })) {
        s.notes.clear();
        return;
    }
    WriteNote note{kind, s.changes, rowId, Record(t)};
    if (rec)
        note.record = *rec;
    s.notes.push_back(std::move(note));
    if (s.notes.size() > writeNotesKept)
        s.notes.pop_front();
}

StoreError SqliteTables::Impl::putChanged(Record& rec, bool watched, bool& written) {
    written = false;
    const Table t = rec.table();
    TableState& s = state(t);
    if (!s.stored)
        s.stored = std::make_unique<Record>(t);
    Record& stored = *s.stored;
    Statement* select = nullptr;
    if (StoreError e = statement(t, Stmt::SelectById, select))
        return e;
    select->bind(1, rec.rowId());
    int rc = select->step();
    if (rc == SQLITE_ROW)
        readRecord(*select, stored);
    select->reset();
    if (rc == SQLITE_DONE)
        return recordNotFoundError();
    if (rc != SQLITE_ROW)
        return sqliteError(db, rc);
    if (watched && stored.version() != rec.version())
        return recordChangedError();

    const std::vector<int>& folded = foldedFields(t);
    std::vector<bool> changed(std::size_t(rec.slotCount()) + folded.size());
    bool any = false;
    for (int slot = 0; slot < rec.slotCount(); ++slot)
        any |= changed[std::size_t(slot)] = rec.slot(slot) != stored.slot(slot);
    for (std::size_t i = 0; i < folded.size(); ++i)
        changed[std::size_t(rec.slotCount()) + i] =
            foldKey(rec.text(folded[i])) != foldKey(stored.text(folded[i]));
    if (!any)
        return {}; // nothing differs: the whole record is written, and takes a new version

    Statement& update = s.partialUpdates[changed];
    if (!update.isPrepared()) {
        const TableDef& def = tableDef(t);
        QStringList columns;
        for (const FieldDef& f : def.fields)
            for (int e = 1; e <= f.elements; ++e)
                columns << columnName(f, e);
        for (int f : folded)
            columns << foldedColumnName(def.fields[f]);
        QStringList sets;
        for (std::size_t i = 0; i < changed.size(); ++i)
            if (changed[i])
                sets << columns[int(i)] + QStringLiteral(" = ?");
        // The version as it was: the trigger then bumps it by one.
        rc = update.prepare(db, QStringLiteral("UPDATE %1 SET %2 WHERE id = ? RETURNING ver")
                                    .arg(qualifiedName(t), sets.join(QStringLiteral(", "))));
        if (rc != SQLITE_OK) {
            s.partialUpdates.erase(changed);
            return sqliteError(db, rc);
        }
    }
    int index = 1;
    for (int slot = 0; slot < rec.slotCount(); ++slot)
        if (changed[std::size_t(slot)])
            update.bind(index++, rec.slot(slot));
    for (std::size_t i = 0; i < folded.size(); ++i)
        if (changed[std::size_t(rec.slotCount()) + i])
            update.bind(index++, foldKey(rec.text(folded[i])));
    update.bind(index, rec.rowId());
    rc = update.step();
    const std::int64_t before = rc == SQLITE_ROW ? update.integer(0) : 0;
    if (rc == SQLITE_ROW)
        rc = update.step();
    update.reset();
    if (rc != SQLITE_DONE)
        return sqliteError(db, rc);
    noteWrite(t, WriteNote::Kind::Put, &rec, rec.rowId());
    rec.setIdentity(rec.rowId(), before + 1);
    written = true;
    return {};
}

StoreError SqliteTables::Impl::readError(Table t, int rc) {
    if ((rc & 0xff) != SQLITE_CORRUPT || rc == SQLITE_CORRUPT_INDEX)
        return sqliteError(db, rc);
    // Every record in stored order, each read to its last column, without any index.
    const std::vector<Column> columns = expectedColumns(t);
    Statement probe;
    int probeRc = probe.prepare(db, QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED WHERE %2 "
                                                   "IS NOT NULL")
                                        .arg(qualifiedName(t), columns.back().name));
    if (probeRc == SQLITE_OK)
        probeRc = probe.step();
    probe.finalize();
    if (probeRc != SQLITE_ROW)
        return sqliteError(db, rc);
    return storeError(Err::KeysInvalid, QStringLiteral("Invalid Key File"));
}

namespace {
// Kept statements: enough for the views of every window open at once.
constexpr std::size_t keptPerText = 4;
constexpr int keptPerTable = 256;
} // namespace

int SqliteTables::Impl::prepareKept(Table t, Statement& s, const QString& sql) {
    TableState& state = this->state(t);
    if (const auto it = state.idle.find(sql); it != state.idle.end() && !it->second.empty()) {
        s = std::move(it->second.back());
        it->second.pop_back();
        --state.idleCount;
        return SQLITE_OK;
    }
    return s.prepare(db, sql);
}

void SqliteTables::Impl::keepStatement(Table t, Statement&& s) {
    TableState& state = this->state(t);
    if (!s.isPrepared() || !state.open || state.idleCount >= keptPerTable)
        return;
    std::vector<Statement>& kept = state.idle[s.sql()];
    if (kept.size() >= keptPerText)
        return;
    s.reset();
    sqlite3_clear_bindings(s.get());
    kept.push_back(std::move(s));
    ++state.idleCount;
}

void SqliteTables::Impl::dropViewStatements(Table t) {
    for (ViewHook* v : views)
        if (v->hookTable() == t)
            v->dropStatements();
}

SqliteTables& SqliteTables::instance() {
    static SqliteTables store;
    return store;
}

SqliteTables::SqliteTables() : d(std::make_unique<Impl>()) {}
SqliteTables::~SqliteTables() {
    d->disconnect();
}

void SqliteTables::setDirectory(const QString& dir) {
    d->disconnect();
    d->directory = dir;
}

QString SqliteTables::directory() const {
    return d->directory.isEmpty() ? QDir::currentPath() : d->directory;
}

QString SqliteTables::fileName(Table t) const {
    return QString::fromLatin1(tableDef(t).label) + QStringLiteral(".db");
}

// --- files ----------------------------------------------------------------------------

// A table file without a table in it: one still to create, unless the rows that belong
// with its records are there. Then the file has lost its records (emptied by a crash or a
// copy cut short), and creating it anew would leave all those rows without their record.
StoreError SqliteTables::emptyTable(Table t) {
    const std::optional<Table> child = childOf(t);
    if (child && holdsRecords(d->filePath(*child), *child)) {
        return storeError(
            Err::LayoutMismatch,
            QStringLiteral("Empty File, while %1 holds the records that belong with it")
                .arg(fileName(*child)));
    }
    return storeError(Err::FileNotFound, QStringLiteral("File Not Found"));
}

StoreError SqliteTables::open(Table t) {
    TableState& s = d->state(t);
    if (s.open)
        return alreadyOpenError();
    if (d->inTransaction)
        return transactionError(QStringLiteral("a file cannot be opened inside a transaction"));
    const QString path = d->filePath(t);
    if (!QFileInfo::exists(path))
        return storeError(Err::FileNotFound, QStringLiteral("File Not Found"));
    if (StoreError code = d->connect())
        return code;
    static_assert(tableCount <= maxAttached, "every table of the bakery can be open at once");
    if (d->attachedCount() >= maxAttached)
        return storeError(Err::TooManyOpen, QStringLiteral("Too Many Open Files"));

    sqlite3_busy_timeout(d->db, openWaitMs);
    bool onlyAuxiliary = false;
    const StoreError code = [&]() -> StoreError {
        Statement attach;
        int rc = attach.prepare(d->db, QStringLiteral("ATTACH ? AS \"%1\"").arg(schemaName(t)));
        if (rc == SQLITE_OK) {
            attach.bind(1, uriOf(virtualPath(fileName(t)), "rw"));
            rc = attach.step();
        }
        if (rc != SQLITE_DONE) {
            if ((rc & 0xff) == SQLITE_CANTOPEN && sqlite3_system_errno(d->db) == ENOENT)
                return storeError(Err::FileNotFound, QStringLiteral("File Not Found"));
            return sqliteError(d->db, rc);
        }
        const QByteArray schema = schemaName(t).toUtf8();
        StoreError result;
        // SQLite falls back to reading a file it may not write; the store must not.
        if (sqlite3_db_readonly(d->db, schema.constData()) == 1)
            result = fileSystemError(writeAccessError(path));
        // A file with no schema yet (left empty by a process that died while creating it,
        // or being created by another station this moment) is a table still to create.
        if (!result) {
            int schemaRc = SQLITE_OK;
            if (schemaIsEmpty(d->db, schemaRc, schemaName(t)))
                result = emptyTable(t);
            else if (schemaRc != SQLITE_OK)
                result = sqliteError(d->db, schemaRc);
        }
        if (!result)
            result =
                checkLayout(d->db, schemaName(t), t, &onlyAuxiliary, leftOutNames(s.brokenRules));
        if (!result) {
            rc = exec(d->db, QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE; PRAGMA "
                                            "\"%1\".synchronous=FULL; PRAGMA \"%1\".cache_size=%2")
                                 .arg(schemaName(t))
                                 .arg(-cacheKiB));
            if (rc != SQLITE_OK)
                result = sqliteError(d->db, rc);
        }
        if (result)
            exec(d->db, QStringLiteral("DETACH \"%1\"").arg(schemaName(t)));
        return result;
    }();
    sqlite3_busy_timeout(d->db, defaultWaitMs);
    // A file from before the store served a filter by an index of its own, or held a rule
    // by a unique index, lacks only that index: add it without asking, the keys are sound.
    // Records that break a unique index keep it out; the table opens without it, and
    // brokenRules() says what stands more than once.
    if (code == Err::KeysInvalid && onlyAuxiliary &&
        addIndexesUnasked(d->filePath(t), t, s.brokenRules) == 0)
        return open(t);
    // A file written with an earlier layout of the table is upgraded once, then opened.
    if (code == Err::LayoutMismatch && code.text == QLatin1String("Invalid File Layout") &&
        upgradeFile(path, t) == 0)
        return open(t);
    if (code) {
        s.brokenRules.clear();
        return code;
    }
    s.open = true;
    return {};
}

StoreError SqliteTables::close(Table t) {
    TableState& s = d->state(t);
    if (!s.open)
        return notOpenError(t);
    if (d->inTransaction)
        return transactionError(QStringLiteral("a file cannot be closed inside a transaction"));
    d->dropViewStatements(t);
    s = TableState{};
    const int rc = exec(d->db, QStringLiteral("DETACH \"%1\"").arg(schemaName(t)));
    if (rc != SQLITE_OK)
        return sqliteError(d->db, rc);
    return {};
}

bool SqliteTables::isOpen(Table t) const {
    return d->tables[static_cast<int>(t)].open;
}

StoreError SqliteTables::create(Table t) {
    const QString path = d->filePath(t);
    if (!QFileInfo::exists(path))
        if (const int e = createAccessError(path))
            return fileSystemError(e);
    FileConnection c;
    if (StoreError code = c.open(path, "rwc", maintenanceWaitMs))
        return code;
    if (StoreError code = c.run(QStringLiteral("BEGIN IMMEDIATE")))
        return code;
    int rc = SQLITE_OK;
    if (schemaIsEmpty(c.db(), rc)) {
        if (StoreError code = createSchema(c, t))
            return code;
        if (StoreError code = c.run(QStringLiteral("COMMIT")))
            return code;
        return {};
    }
    if (rc != SQLITE_OK)
        return c.fail(sqliteError(c.db(), rc));
    // Another station created it first: fine if it is the same table; never overwrite.
    const StoreError layout = checkLayout(c.db(), QStringLiteral("main"), t);
    std::ignore = c.fail({});
    return layout ? fileSystemError(EEXIST) : StoreError{};
}

namespace {

// Drops and recreates the keys of the file at `path`.
StoreError rebuildKeysOnce(const QString& path, Table t, bool damaged) {
    // A damaged key cannot even be dropped: its pages are read to free them. Its entry
    // is taken out of the schema instead, and the file is then copied anew from its
    // records alone, which leaves the damaged pages behind; the keys follow as usual.
    if (damaged) {
        FileConnection forget;
        if (StoreError code = forget.open(path, "rw", maintenanceWaitMs))
            return code;
        if (StoreError code = forget.run(
                QStringLiteral("PRAGMA writable_schema=ON; BEGIN IMMEDIATE; DELETE FROM "
                               "sqlite_schema WHERE type IN ('index', 'trigger') AND tbl_name = "
                               "'%1'; COMMIT; PRAGMA writable_schema=OFF")
                    .arg(tableName(t))))
            return code;
    }
    FileConnection c;
    if (StoreError code = c.open(path, "rw", maintenanceWaitMs))
        return code;
    if (damaged)
        if (StoreError code = c.run(QStringLiteral("VACUUM")))
            return code;
    if (StoreError code = c.run(QStringLiteral("BEGIN IMMEDIATE")))
        return code;
    if (StoreError code = checkFields(c.db(), QStringLiteral("main"), t))
        return c.fail(code);
    QStringList drop;
    for (const SchemaObject& o : keyObjects(t))
        drop << QStringLiteral("DROP %1 IF EXISTS %2").arg(o.type.toUpper(), o.name);
    if (StoreError code = c.run(drop.join(QStringLiteral(";\n"))))
        return code;
    if (StoreError code = refreshFoldedValues(c, t))
        return code;
    std::vector<BrokenRule> broken;
    if (StoreError code = findBrokenRules(c, t, broken))
        return code;
    QStringList create;
    for (const SchemaObject& o : keyObjects(t))
        if (!isLeftOut(o, t, broken))
            create << o.sql;
    create << QStringLiteral("COMMIT");
    if (StoreError code = c.run(create.join(QStringLiteral(";\n"))))
        return code;
    // Every other key is built; the table opens without the ones its records break.
    if (!broken.empty())
        return storeError(Err::DuplicateKey, duplicatesMessage(t, broken));
    return {};
}

} // namespace

StoreError SqliteTables::rebuildKeys(Table t) {
    if (d->inTransaction)
        return transactionError(QStringLiteral("keys cannot be rebuilt inside a transaction"));
    const QString path = d->filePath(t);
    if (!QFileInfo::exists(path))
        return storeError(Err::FileNotFound, QStringLiteral("File Not Found"));
    const StoreError code = rebuildKeysOnce(path, t, false);
    const bool damaged = code == Err::KeysInvalid || (code == Err::LayoutMismatch &&
                                                      code.text == QLatin1String("Damaged File"));
    return damaged ? rebuildKeysOnce(path, t, true) : code;
}

std::vector<BrokenRule> SqliteTables::brokenRules(Table t) const {
    return d->tables[static_cast<int>(t)].brokenRules;
}

StoreError SqliteTables::recover(Table t, int seconds) {
    const QString path = d->filePath(t);
    if (!QFileInfo::exists(path))
        return storeError(Err::FileNotFound, QStringLiteral("File Not Found"));
    // A journal left by a process that died is rolled back by the first reader; locks of
    // a process that died are gone with it. What remains is waiting for a live process.
    FileConnection c;
    if (StoreError code = c.open(path, "rw", std::max(0, seconds) * 1000))
        return code;
    if (StoreError code =
            c.run(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_schema; COMMIT")))
        return code;
    return {};
}

// --- transactions -----------------------------------------------------------------------

StoreError SqliteTables::begin(std::span<const Table> tables, int waitMs) {
    std::vector<Table> order;
    if (StoreError e = checkBegin(
            tables, d->inTransaction, [this](Table t) { return isOpen(t); }, d->held, order))
        return e;

    // BEGIN IMMEDIATE would lock every attached file; lock only these, always in the same
    // order so that two stations never wait for each other in a circle.
    int rc = exec(d->db, QStringLiteral("BEGIN"));
    if (rc != SQLITE_OK)
        return sqliteError(d->db, rc);
    QElapsedTimer clock;
    clock.start();
    for (Table t : order) {
        sqlite3_busy_timeout(d->db, int(std::max<qint64>(0, waitMs - clock.elapsed())));
        Statement* lock = nullptr;
        StoreError e = d->statement(t, Stmt::Lock, lock);
        if (lock) {
            rc = lock->step();
            lock->reset();
            if (rc != SQLITE_DONE)
                e = sqliteError(d->db, rc);
        }
        if (e) {
            exec(d->db, QStringLiteral("ROLLBACK"));
            sqlite3_busy_timeout(d->db, defaultWaitMs);
            return e;
        }
    }
    sqlite3_busy_timeout(d->db, defaultWaitMs);
    d->inTransaction = true;
    for (TableState& s : d->tables)
        s.addsInTransaction = 0;
    return {};
}

StoreError SqliteTables::commit() {
    if (!d->inTransaction)
        return transactionError(QStringLiteral("no transaction is active"));
    const int rc = exec(d->db, QStringLiteral("COMMIT"));
    if (rc != SQLITE_OK) {
        // A transaction left open would block every later one: give it up.
        const StoreError e = sqliteError(d->db, rc);
        std::ignore = rollback();
        return e;
    }
    d->inTransaction = false;
    // A bounded analysis: the reads name their indexes, so the statistics only help
    // SQLite with queries the store does not plan itself, and a full analysis would
    // cost as much as the table.
    for (Table t : allTables)
        if (d->state(t).addsInTransaction >= bulkLoadRows)
            exec(d->db, QStringLiteral("PRAGMA analysis_limit=%1; ANALYZE %2")
                            .arg(analysisRows)
                            .arg(qualifiedName(t)));
    return {};
}

StoreError SqliteTables::rollback() {
    if (!d->inTransaction)
        return transactionError(QStringLiteral("no transaction is active"));
    const int rc = exec(d->db, QStringLiteral("ROLLBACK"));
    d->inTransaction = !sqlite3_get_autocommit(d->db);
    for (Table t : allTables)
        d->noteWrite(t, WriteNote::Kind::Undo, nullptr, 0); // what views read may be undone
    return sqliteError(d->db, rc);
}

bool SqliteTables::inTransaction() const {
    return d->inTransaction;
}

// --- records ----------------------------------------------------------------------------

StoreError SqliteTables::add(Record& rec) {
    const Table t = rec.table();
    if (!isOpen(t))
        return notOpenError(t);
    if (StoreError held = d->held.refusal(t))
        return held;
    if (StoreError e = valueError(rec))
        return e;
    Statement* s = nullptr;
    if (StoreError e = d->statement(t, Stmt::Insert, s))
        return e;
    bindRecord(*s, rec, 1);
    const int rc = s->step();
    s->reset();
    if (rc != SQLITE_DONE)
        return sqliteError(d->db, rc);
    rec.setIdentity(sqlite3_last_insert_rowid(d->db), 1);
    TableState& state = d->state(t);
    d->noteWrite(t, WriteNote::Kind::Add, &rec, rec.rowId());
    ++state.addsInTransaction;
    return {};
}

StoreError SqliteTables::put(Record& rec) {
    const Table t = rec.table();
    if (!isOpen(t))
        return notOpenError(t);
    if (StoreError held = d->held.refusal(t))
        return held;
    if (rec.rowId() == 0)
        return recordNotFoundError();
    if (StoreError e = valueError(rec))
        return e;
    TableState& state = d->state(t);
    const bool watched = state.watched.contains(rec.rowId());
    // Inside a transaction the record as stored cannot change between reading and
    // writing it: write only what differs, so that the keys of unchanged fields and
    // their pages are left alone.
    if (d->inTransaction) {
        bool written = false;
        if (StoreError e = d->putChanged(rec, watched, written); e || written)
            return e;
    }
    Statement* s = nullptr;
    if (StoreError e = d->statement(t, watched ? Stmt::UpdateWatched : Stmt::Update, s))
        return e;
    const int next = bindRecord(*s, rec, 1);
    s->bind(next, rec.rowId());
    if (watched)
        s->bind(next + 1, rec.version());
    int rc = s->step();
    const bool written = rc == SQLITE_ROW;
    const std::int64_t before = written ? s->integer(0) : 0;
    if (written)
        rc = s->step();
    s->reset();
    if (rc != SQLITE_DONE)
        return sqliteError(d->db, rc);
    d->noteWrite(t, WriteNote::Kind::Put, &rec, rec.rowId());
    if (written) {
        rec.setIdentity(rec.rowId(), before + 1);
        return {};
    }
    std::int64_t version = 0;
    if (StoreError e = d->storedVersion(t, rec.rowId(), version))
        return e;
    if (version == 0)
        return recordNotFoundError();
    return recordChangedError();
}

StoreError SqliteTables::remove(Record& rec) {
    const Table t = rec.table();
    if (!isOpen(t))
        return notOpenError(t);
    if (StoreError held = d->held.refusal(t))
        return held;
    Statement* s = nullptr;
    if (StoreError e = d->statement(t, Stmt::Delete, s))
        return e;
    s->bind(1, rec.rowId());
    const int rc = s->step();
    s->reset();
    if (rc != SQLITE_DONE)
        return sqliteError(d->db, rc);
    const bool removed = sqlite3_changes(d->db) > 0;
    TableState& state = d->state(t);
    d->noteWrite(t, WriteNote::Kind::Remove, nullptr, rec.rowId());
    state.watched.erase(rec.rowId());
    if (!removed)
        return recordNotFoundError();
    return {};
}

StoreError SqliteTables::watch(Record& rec) {
    const Table t = rec.table();
    if (!isOpen(t))
        return notOpenError(t);
    TableState& state = d->state(t);
    if (rec.rowId() != 0)
        state.watched.insert(rec.rowId());
    state.armedBuffer = &rec;
    return {};
}

StoreError SqliteTables::reget(Record& rec, std::int64_t position) {
    const Table t = rec.table();
    if (!isOpen(t))
        return notOpenError(t);
    Statement* s = nullptr;
    if (StoreError e = d->statement(t, Stmt::SelectById, s))
        return e;
    s->bind(1, position);
    const int rc = s->step();
    if (rc == SQLITE_ROW)
        readRecord(*s, rec);
    s->reset();
    if (rc == SQLITE_DONE)
        return recordNotFoundError();
    if (rc != SQLITE_ROW)
        return sqliteError(d->db, rc);
    TableState& state = d->state(t);
    if (state.armedBuffer == &rec) {
        state.watched.insert(position);
        state.armedBuffer = nullptr;
    }
    return {};
}

StoreError SqliteTables::get(Record& rec, int key) {
    const Table t = rec.table();
    if (!isOpen(t))
        return notOpenError(t);
    const TableDef& def = tableDef(t);
    if (key < 0 || key >= int(def.keys.size()))
        return storeError(Err::Internal, QStringLiteral("Store Error: no such key"));
    Statement* s = nullptr;
    if (StoreError e = d->statement(t, Stmt::Get, s, key))
        return e;
    int index = 1;
    for (int f : def.keys[key].components) {
        if (def.fields[f].type == FieldType::String)
            s->bind(index++, foldKey(rec.text(f)));
        else
            s->bind(index++, rec.slot(def.slotOf(f)));
    }
    const int rc = s->step();
    if (rc == SQLITE_ROW)
        readRecord(*s, rec);
    s->reset();
    if (rc == SQLITE_DONE)
        return recordNotFoundError();
    if (rc != SQLITE_ROW)
        return d->readError(t, rc);
    return {};
}

StoreError SqliteTables::records(Table t, std::int64_t& out) {
    out = 0;
    if (!isOpen(t))
        return notOpenError(t);
    Statement* s = nullptr;
    if (StoreError e = d->statement(t, Stmt::Count, s))
        return e;
    const int rc = s->step();
    if (rc == SQLITE_ROW)
        out = s->integer(0);
    s->reset();
    if (rc != SQLITE_ROW)
        return d->readError(t, rc);
    return {};
}

void SqliteTables::setQuickScan(Table t, bool on) {
    d->state(t).quickScan = on;
}

} // namespace lurm
