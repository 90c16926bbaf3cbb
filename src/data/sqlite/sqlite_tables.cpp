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

int reportNotOpen(Table t) {
    return report(Err::NotOpen,
                  QStringLiteral("File Not Open: ") + QString::fromLatin1(tableDef(t).label));
}

int reportTransaction(const QString& why) {
    return report(Err::Transaction, QStringLiteral("Transaction Error: ") + why);
}

// A short-lived connection of its own on one table file, for creating, rebuilding and
// recovering it independently of what the main connection has attached.
class FileConnection {
public:
    ~FileConnection() {
        if (m_db)
            sqlite3_close(m_db);
    }
    int open(const QString& path, const char* mode, int waitMs) {
        const QFileInfo file(path);
        setVfsDirectory(file.absolutePath());
        const QByteArray uri = uriOf(virtualPath(file.fileName()), mode).toUtf8();
        const int rc = sqlite3_open_v2(uri.constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                                       directoryVfs());
        if (rc != SQLITE_OK)
            return reportSqlite(m_db, rc);
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, waitMs);
        if (sqlite3_db_readonly(m_db, "main") == 1)
            return reportFileSystem(writeAccessError(path));
        return run(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL"));
    }
    // Runs SQL; on failure rolls back any open transaction and reports.
    int run(const QString& sql) {
        const int rc = exec(m_db, sql);
        if (rc == SQLITE_OK)
            return 0;
        const int code = reportSqlite(m_db, rc);
        if (!sqlite3_get_autocommit(m_db))
            exec(m_db, QStringLiteral("ROLLBACK"));
        return code;
    }
    int fail(int code) {
        if (!sqlite3_get_autocommit(m_db))
            exec(m_db, QStringLiteral("ROLLBACK"));
        return code;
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

int createSchema(FileConnection& c, Table t) {
    QStringList sql{QStringLiteral("PRAGMA application_id=%1").arg(applicationId),
                    QStringLiteral("PRAGMA user_version=%1").arg(layoutVersion(t)),
                    createTableSql(t)};
    for (const SchemaObject& o : keyObjects(t))
        sql << o.sql;
    return c.run(sql.join(QStringLiteral(";\n")));
}

// Brings every folded key text in line with its field, so that the recreated indexes
// order by the current folding rule.
int refreshFoldedValues(FileConnection& c, Table t) {
    const std::vector<int>& folded = foldedFields(t);
    if (folded.empty())
        return 0;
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
        return c.fail(reportSqlite(c.db(), rc));
    return 0;
}

// Inside the connection's transaction: refuses, with a report of what stands twice, to
// build a unique index over records that break it. Nothing is merged or removed: which
// of two orders of a shop's day is the right one is for the bakery to say.
int refuseDuplicates(FileConnection& c, Table t) {
    for (const IndexDef& index : expectedIndexes(t)) {
        if (!index.unique)
            continue;
        Statement s;
        int rc = s.prepare(c.db(), duplicatesQuery(t, index));
        std::vector<std::pair<QStringList, std::int64_t>> values;
        const int columns = int(index.fields.size());
        while (rc == SQLITE_OK && (rc = s.step()) == SQLITE_ROW) {
            rc = SQLITE_OK;
            QStringList parts;
            for (int i = 0; i < columns; ++i)
                parts << s.text(i);
            values.emplace_back(parts, s.integer(columns));
        }
        if (rc != SQLITE_DONE)
            return c.fail(reportSqlite(c.db(), rc));
        if (!values.empty())
            return c.fail(report(Err::DuplicateKey, duplicatesMessage(t, index, values)));
    }
    return 0;
}

// Creates the indexes that a file whose keys are sound gets without asking: the internal
// filter indexes, and unique indexes its records keep to.
int addIndexesUnasked(const QString& path, Table t) {
    FileConnection c;
    if (int code = c.open(path, "rw", maintenanceWaitMs))
        return code;
    if (int code = c.run(QStringLiteral("BEGIN IMMEDIATE")))
        return code;
    if (int code = refuseDuplicates(c, t))
        return code;
    QStringList sql;
    for (const IndexDef& index : expectedIndexes(t))
        if (addedUnasked(index))
            sql << QStringLiteral("DROP INDEX IF EXISTS %1").arg(index.name);
    for (const SchemaObject& o : keyObjects(t))
        if (std::ranges::any_of(expectedIndexes(t), [&](const IndexDef& i) {
                return addedUnasked(i) && i.name == o.name;
            }))
            sql << o.sql;
    sql << QStringLiteral("COMMIT");
    if (int code = c.run(sql.join(QStringLiteral(";\n"))))
        return code;
    int keys = checkLayout(c.db(), QStringLiteral("main"), t);
    return keys;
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

int SqliteTables::Impl::connect() {
    if (db)
        return 0;
    const QString dir = directory.isEmpty() ? QDir::currentPath() : directory;
    const QString mainPath = QDir(dir).filePath(QLatin1String(mainFileName));
    // A directory that may not be written is that, whatever SQLite then reports.
    if (!QFileInfo::exists(mainPath))
        if (const int e = createAccessError(mainPath))
            return reportFileSystem(e);
    setVfsDirectory(dir);
    removeLeftSuperJournals(dir);
    const QByteArray path = virtualPath(QLatin1String(mainFileName)).toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                                   directoryVfs());
    if (rc != SQLITE_OK) {
        const int code = reportSqlite(db, rc);
        sqlite3_close(db);
        db = nullptr;
        return code;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, defaultWaitMs);
    exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
    if (countingRows)
        countRows(db, true);
    return 0;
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

Statement* SqliteTables::Impl::statement(Table t, Stmt kind, int key) {
    TableState& s = state(t);
    Statement& stmt = s.statements[int(kind) * 64 + key];
    if (!stmt.isPrepared()) {
        const int rc = stmt.prepare(db, statementSql(t, kind, key));
        if (rc != SQLITE_OK) {
            reportSqlite(db, rc);
            return nullptr;
        }
    }
    return &stmt;
}

// The stored version of a row: 1 or more, 0 when the row does not exist, -1 on failure.
std::int64_t SqliteTables::Impl::storedVersion(Table t, std::int64_t rowId) {
    Statement* s = statement(t, Stmt::VersionById);
    if (!s)
        return -1;
    s->bind(1, rowId);
    const int rc = s->step();
    const std::int64_t version = rc == SQLITE_ROW ? s->integer(0) : 0;
    s->reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        reportSqlite(db, rc);
        return -1;
    }
    return version;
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

int SqliteTables::Impl::putChanged(Record& rec, bool watched) {
    const Table t = rec.table();
    TableState& s = state(t);
    if (!s.stored)
        s.stored = std::make_unique<Record>(t);
    Record& stored = *s.stored;
    Statement* select = statement(t, Stmt::SelectById);
    if (!select)
        return lastError().code;
    select->bind(1, rec.rowId());
    int rc = select->step();
    if (rc == SQLITE_ROW)
        readRecord(*select, stored);
    select->reset();
    if (rc == SQLITE_DONE)
        return report(Err::RecordNotFound, QStringLiteral("Record Not Found"));
    if (rc != SQLITE_ROW)
        return reportSqlite(db, rc);
    if (watched && stored.version() != rec.version())
        return report(Err::RecordChanged, QStringLiteral("Record Changed By Another Station"));

    const std::vector<int>& folded = foldedFields(t);
    std::vector<bool> changed(std::size_t(rec.slotCount()) + folded.size());
    bool any = false;
    for (int slot = 0; slot < rec.slotCount(); ++slot)
        any |= changed[std::size_t(slot)] = rec.slot(slot) != stored.slot(slot);
    for (std::size_t i = 0; i < folded.size(); ++i)
        changed[std::size_t(rec.slotCount()) + i] =
            foldKey(rec.text(folded[i])) != foldKey(stored.text(folded[i]));
    if (!any)
        return -1; // nothing differs: the whole record is written, and takes a new version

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
            return reportSqlite(db, rc);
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
        return reportSqlite(db, rc);
    noteWrite(t, WriteNote::Kind::Put, &rec, rec.rowId());
    rec.setIdentity(rec.rowId(), before + 1);
    return reportOk();
}

int SqliteTables::Impl::reportRead(Table t, int rc) {
    if ((rc & 0xff) != SQLITE_CORRUPT || rc == SQLITE_CORRUPT_INDEX)
        return reportSqlite(db, rc);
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
        return reportSqlite(db, rc);
    return report(Err::KeysInvalid, QStringLiteral("Invalid Key File"));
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
int SqliteTables::emptyTable(Table t) {
    const std::optional<Table> child = childOf(t);
    if (child && holdsRecords(d->filePath(*child), *child)) {
        return report(Err::LayoutMismatch,
                      QStringLiteral("Empty File, while %1 holds the records that belong with it")
                          .arg(fileName(*child)));
    }
    return report(Err::FileNotFound, QStringLiteral("File Not Found"));
}

int SqliteTables::open(Table t) {
    TableState& s = d->state(t);
    if (s.open)
        return report(Err::AlreadyOpen, QStringLiteral("File Already Open"));
    if (d->inTransaction)
        return reportTransaction(QStringLiteral("a file cannot be opened inside a transaction"));
    const QString path = d->filePath(t);
    if (!QFileInfo::exists(path))
        return report(Err::FileNotFound, QStringLiteral("File Not Found"));
    if (int code = d->connect())
        return code;
    if (d->attachedCount() >= maxAttached)
        return report(Err::TooManyOpen, QStringLiteral("Too Many Open Files"));

    sqlite3_busy_timeout(d->db, openWaitMs);
    bool onlyAuxiliary = false;
    const int code = [&] {
        Statement attach;
        int rc = attach.prepare(d->db, QStringLiteral("ATTACH ? AS \"%1\"").arg(schemaName(t)));
        if (rc == SQLITE_OK) {
            attach.bind(1, uriOf(virtualPath(fileName(t)), "rw"));
            rc = attach.step();
        }
        if (rc != SQLITE_DONE) {
            if ((rc & 0xff) == SQLITE_CANTOPEN && sqlite3_system_errno(d->db) == ENOENT)
                return report(Err::FileNotFound, QStringLiteral("File Not Found"));
            return reportSqlite(d->db, rc);
        }
        const QByteArray schema = schemaName(t).toUtf8();
        int result = 0;
        // SQLite falls back to reading a file it may not write; the store must not.
        if (sqlite3_db_readonly(d->db, schema.constData()) == 1)
            result = reportFileSystem(writeAccessError(path));
        // A file with no schema yet (left empty by a process that died while creating it,
        // or being created by another station this moment) is a table still to create.
        if (!result) {
            int schemaRc = SQLITE_OK;
            if (schemaIsEmpty(d->db, schemaRc, schemaName(t)))
                result = emptyTable(t);
            else if (schemaRc != SQLITE_OK)
                result = reportSqlite(d->db, schemaRc);
        }
        if (!result)
            result = checkLayout(d->db, schemaName(t), t, &onlyAuxiliary);
        if (!result) {
            rc = exec(d->db, QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE; PRAGMA "
                                            "\"%1\".synchronous=FULL; PRAGMA \"%1\".cache_size=%2")
                                 .arg(schemaName(t))
                                 .arg(-cacheKiB));
            if (rc != SQLITE_OK)
                result = reportSqlite(d->db, rc);
        }
        if (result) {
            const StoreError keep = lastError();
            exec(d->db, QStringLiteral("DETACH \"%1\"").arg(schemaName(t)));
            lastError() = keep;
        }
        return result;
    }();
    sqlite3_busy_timeout(d->db, defaultWaitMs);
    // A file from before the store served a filter by an index of its own, or held a rule
    // by a unique index, lacks only that index: add it without asking, the keys are sound.
    // Records that break a unique index are reported by the rebuild that is then offered.
    if (code == Err::KeysInvalid && onlyAuxiliary && addIndexesUnasked(d->filePath(t), t) == 0)
        return open(t);
    if (code == Err::KeysInvalid)
        report(Err::KeysInvalid, QStringLiteral("Invalid Key File"));
    if (code)
        return code;
    s.open = true;
    return reportOk();
}

int SqliteTables::close(Table t) {
    TableState& s = d->state(t);
    if (!s.open)
        return reportNotOpen(t);
    if (d->inTransaction)
        return reportTransaction(QStringLiteral("a file cannot be closed inside a transaction"));
    d->dropViewStatements(t);
    s = TableState{};
    const int rc = exec(d->db, QStringLiteral("DETACH \"%1\"").arg(schemaName(t)));
    if (rc != SQLITE_OK)
        return reportSqlite(d->db, rc);
    return reportOk();
}

bool SqliteTables::isOpen(Table t) const {
    return d->tables[static_cast<int>(t)].open;
}

int SqliteTables::create(Table t) {
    const QString path = d->filePath(t);
    if (!QFileInfo::exists(path))
        if (const int e = createAccessError(path))
            return reportFileSystem(e);
    FileConnection c;
    if (int code = c.open(path, "rwc", maintenanceWaitMs))
        return code;
    if (int code = c.run(QStringLiteral("BEGIN IMMEDIATE")))
        return code;
    int rc = SQLITE_OK;
    if (schemaIsEmpty(c.db(), rc)) {
        if (int code = createSchema(c, t))
            return code;
        if (int code = c.run(QStringLiteral("COMMIT")))
            return code;
        return reportOk();
    }
    if (rc != SQLITE_OK)
        return c.fail(reportSqlite(c.db(), rc));
    // Another station created it first: fine if it is the same table; never overwrite.
    const int code = checkLayout(c.db(), QStringLiteral("main"), t);
    c.fail(0);
    return code ? reportFileSystem(EEXIST) : reportOk();
}

namespace {

// Drops and recreates the keys of the file at `path`.
int rebuildKeysOnce(const QString& path, Table t, bool damaged) {
    // A damaged key cannot even be dropped: its pages are read to free them. Its entry
    // is taken out of the schema instead, and the file is then copied anew from its
    // records alone, which leaves the damaged pages behind; the keys follow as usual.
    if (damaged) {
        FileConnection forget;
        if (int code = forget.open(path, "rw", maintenanceWaitMs))
            return code;
        if (int code = forget.run(
                QStringLiteral("PRAGMA writable_schema=ON; BEGIN IMMEDIATE; DELETE FROM "
                               "sqlite_schema WHERE type IN ('index', 'trigger') AND tbl_name = "
                               "'%1'; COMMIT; PRAGMA writable_schema=OFF")
                    .arg(tableName(t))))
            return code;
    }
    FileConnection c;
    if (int code = c.open(path, "rw", maintenanceWaitMs))
        return code;
    if (damaged)
        if (int code = c.run(QStringLiteral("VACUUM")))
            return code;
    if (int code = c.run(QStringLiteral("BEGIN IMMEDIATE")))
        return code;
    if (int code = checkFields(c.db(), QStringLiteral("main"), t))
        return c.fail(code);
    QStringList drop;
    for (const SchemaObject& o : keyObjects(t))
        drop << QStringLiteral("DROP %1 IF EXISTS %2").arg(o.type.toUpper(), o.name);
    if (int code = c.run(drop.join(QStringLiteral(";\n"))))
        return code;
    if (int code = refreshFoldedValues(c, t))
        return code;
    if (int code = refuseDuplicates(c, t))
        return code;
    QStringList create;
    for (const SchemaObject& o : keyObjects(t))
        create << o.sql;
    create << QStringLiteral("COMMIT");
    if (int code = c.run(create.join(QStringLiteral(";\n"))))
        return code;
    return reportOk();
}

} // namespace

int SqliteTables::rebuildKeys(Table t) {
    if (d->inTransaction)
        return reportTransaction(QStringLiteral("keys cannot be rebuilt inside a transaction"));
    const QString path = d->filePath(t);
    if (!QFileInfo::exists(path))
        return report(Err::FileNotFound, QStringLiteral("File Not Found"));
    const int code = rebuildKeysOnce(path, t, false);
    const bool damaged =
        code == Err::KeysInvalid ||
        (code == Err::LayoutMismatch && lastError().text == QLatin1String("Damaged File"));
    return damaged ? rebuildKeysOnce(path, t, true) : code;
}

int SqliteTables::recover(Table t, int seconds) {
    const QString path = d->filePath(t);
    if (!QFileInfo::exists(path))
        return report(Err::FileNotFound, QStringLiteral("File Not Found"));
    // A journal left by a process that died is rolled back by the first reader; locks of
    // a process that died are gone with it. What remains is waiting for a live process.
    FileConnection c;
    if (int code = c.open(path, "rw", std::max(0, seconds) * 1000))
        return code;
    if (int code = c.run(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_schema; COMMIT")))
        return code;
    return reportOk();
}

// --- transactions -----------------------------------------------------------------------

int SqliteTables::begin(std::span<const Table> tables, int waitMs) {
    if (d->inTransaction)
        return reportTransaction(QStringLiteral("a transaction is already active"));
    std::vector<Table> order(tables.begin(), tables.end());
    std::ranges::sort(order);
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (Table t : order)
        if (!isOpen(t))
            return reportNotOpen(t);
    if (const StoreError held = d->held.refusal(order))
        return report(held.code, held.text);

    // BEGIN IMMEDIATE would lock every attached file; lock only these, always in the same
    // order so that two stations never wait for each other in a circle.
    int rc = exec(d->db, QStringLiteral("BEGIN"));
    if (rc != SQLITE_OK)
        return reportSqlite(d->db, rc);
    QElapsedTimer clock;
    clock.start();
    for (Table t : order) {
        sqlite3_busy_timeout(d->db, int(std::max<qint64>(0, waitMs - clock.elapsed())));
        Statement* lock = d->statement(t, Stmt::Lock);
        rc = lock ? lock->step() : SQLITE_ERROR;
        if (lock)
            lock->reset();
        if (rc != SQLITE_DONE) {
            const int code = lock ? reportSqlite(d->db, rc) : lastError().code;
            const StoreError keep = lastError();
            exec(d->db, QStringLiteral("ROLLBACK"));
            sqlite3_busy_timeout(d->db, defaultWaitMs);
            lastError() = keep;
            return code;
        }
    }
    sqlite3_busy_timeout(d->db, defaultWaitMs);
    d->inTransaction = true;
    for (TableState& s : d->tables)
        s.addsInTransaction = 0;
    return reportOk();
}

int SqliteTables::commit() {
    if (!d->inTransaction)
        return reportTransaction(QStringLiteral("no transaction is active"));
    const int rc = exec(d->db, QStringLiteral("COMMIT"));
    if (rc != SQLITE_OK) {
        // A transaction left open would block every later one: give it up.
        const int code = reportSqlite(d->db, rc);
        const StoreError keep = lastError();
        rollback();
        lastError() = keep;
        return code;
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
    return reportOk();
}

int SqliteTables::rollback() {
    if (!d->inTransaction)
        return reportTransaction(QStringLiteral("no transaction is active"));
    const int rc = exec(d->db, QStringLiteral("ROLLBACK"));
    d->inTransaction = !sqlite3_get_autocommit(d->db);
    for (Table t : allTables)
        d->noteWrite(t, WriteNote::Kind::Undo, nullptr, 0); // what views read may be undone
    return rc == SQLITE_OK ? reportOk() : reportSqlite(d->db, rc);
}

bool SqliteTables::inTransaction() const {
    return d->inTransaction;
}

// --- records ----------------------------------------------------------------------------

int SqliteTables::add(Record& rec) {
    const Table t = rec.table();
    if (!isOpen(t))
        return reportNotOpen(t);
    if (const StoreError held = d->held.refusal(t))
        return report(held.code, held.text);
    if (int code = checkValues(rec))
        return code;
    Statement* s = d->statement(t, Stmt::Insert);
    if (!s)
        return lastError().code;
    bindRecord(*s, rec, 1);
    const int rc = s->step();
    s->reset();
    if (rc != SQLITE_DONE)
        return reportSqlite(d->db, rc);
    rec.setIdentity(sqlite3_last_insert_rowid(d->db), 1);
    TableState& state = d->state(t);
    d->noteWrite(t, WriteNote::Kind::Add, &rec, rec.rowId());
    ++state.addsInTransaction;
    return reportOk();
}

namespace {

int reportRecordNotFound() {
    return report(Err::RecordNotFound, QStringLiteral("Record Not Found"));
}

} // namespace

int SqliteTables::put(Record& rec) {
    const Table t = rec.table();
    if (!isOpen(t))
        return reportNotOpen(t);
    if (const StoreError held = d->held.refusal(t))
        return report(held.code, held.text);
    if (rec.rowId() == 0)
        return reportRecordNotFound();
    if (int code = checkValues(rec))
        return code;
    TableState& state = d->state(t);
    const bool watched = state.watched.contains(rec.rowId());
    // Inside a transaction the record as stored cannot change between reading and
    // writing it: write only what differs, so that the keys of unchanged fields and
    // their pages are left alone.
    if (d->inTransaction) {
        if (int code = d->putChanged(rec, watched); code >= 0)
            return code;
    }
    Statement* s = d->statement(t, watched ? Stmt::UpdateWatched : Stmt::Update);
    if (!s)
        return lastError().code;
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
        return reportSqlite(d->db, rc);
    d->noteWrite(t, WriteNote::Kind::Put, &rec, rec.rowId());
    if (written) {
        rec.setIdentity(rec.rowId(), before + 1);
        return reportOk();
    }
    const std::int64_t version = d->storedVersion(t, rec.rowId());
    if (version < 0)
        return lastError().code;
    if (version == 0)
        return reportRecordNotFound();
    return report(Err::RecordChanged, QStringLiteral("Record Changed By Another Station"));
}

int SqliteTables::remove(Record& rec) {
    const Table t = rec.table();
    if (!isOpen(t))
        return reportNotOpen(t);
    if (const StoreError held = d->held.refusal(t))
        return report(held.code, held.text);
    Statement* s = d->statement(t, Stmt::Delete);
    if (!s)
        return lastError().code;
    s->bind(1, rec.rowId());
    const int rc = s->step();
    s->reset();
    if (rc != SQLITE_DONE)
        return reportSqlite(d->db, rc);
    const bool removed = sqlite3_changes(d->db) > 0;
    TableState& state = d->state(t);
    d->noteWrite(t, WriteNote::Kind::Remove, nullptr, rec.rowId());
    state.watched.erase(rec.rowId());
    if (!removed)
        return reportRecordNotFound();
    return reportOk();
}

int SqliteTables::watch(Record& rec) {
    const Table t = rec.table();
    if (!isOpen(t))
        return reportNotOpen(t);
    TableState& state = d->state(t);
    if (rec.rowId() != 0)
        state.watched.insert(rec.rowId());
    state.armedBuffer = &rec;
    return reportOk();
}

int SqliteTables::reget(Record& rec, std::int64_t position) {
    const Table t = rec.table();
    if (!isOpen(t))
        return reportNotOpen(t);
    Statement* s = d->statement(t, Stmt::SelectById);
    if (!s)
        return lastError().code;
    s->bind(1, position);
    const int rc = s->step();
    if (rc == SQLITE_ROW)
        readRecord(*s, rec);
    s->reset();
    if (rc == SQLITE_DONE)
        return reportRecordNotFound();
    if (rc != SQLITE_ROW)
        return reportSqlite(d->db, rc);
    TableState& state = d->state(t);
    if (state.armedBuffer == &rec) {
        state.watched.insert(position);
        state.armedBuffer = nullptr;
    }
    return reportOk();
}

int SqliteTables::get(Record& rec, int key) {
    const Table t = rec.table();
    if (!isOpen(t))
        return reportNotOpen(t);
    const TableDef& def = tableDef(t);
    if (key < 0 || key >= int(def.keys.size()))
        return report(Err::Internal, QStringLiteral("Store Error: no such key"));
    Statement* s = d->statement(t, Stmt::Get, key);
    if (!s)
        return lastError().code;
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
        return reportRecordNotFound();
    if (rc != SQLITE_ROW)
        return d->reportRead(t, rc);
    return reportOk();
}

int SqliteTables::records(Table t, std::int64_t& out) {
    out = 0;
    if (!isOpen(t))
        return reportNotOpen(t);
    Statement* s = d->statement(t, Stmt::Count);
    if (!s)
        return lastError().code;
    const int rc = s->step();
    if (rc == SQLITE_ROW)
        out = s->integer(0);
    s->reset();
    if (rc != SQLITE_ROW)
        return d->reportRead(t, rc);
    return reportOk();
}

void SqliteTables::setQuickScan(Table t, bool on) {
    d->state(t).quickScan = on;
}

} // namespace lurm
