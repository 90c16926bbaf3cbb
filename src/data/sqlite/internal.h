#pragma once
// Private parts of the record store, shared by the store and its views: prepared
// statements, the SQL layout of a table file, error mapping and the per-table state of
// the one connection. Nothing outside src/data/sqlite/ includes this header.

#include "data/held_tables.h"
#include "data/store.h"
#include "data/store_common.h"
#include "data/stored_layout.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lurm::storage {

// A compiled filter: an SQL condition over the table's columns with plain `?`
// placeholders, and for each placeholder, in the same order, a function that reads its
// value when the view is (re)loaded. Written by writeSql() from a filter's tree; never
// contains a value spliced into the text.
struct SqlFilter {
    QString condition;
    std::vector<std::function<QVariant()>> arguments;
};

// The SQL condition of a filter over the columns of `table`, and its bound parameters
// (filter_sql.cpp); an empty filter gives an empty condition.
SqlFilter writeSql(const Filter& filter, Table table);

} // namespace lurm::storage

namespace lurm {

// The tables of one directory on one SQLite connection per process: the SQLite back
// end's engine. Every operation returns its error by value (Err::..., 0 = none, with its
// text), as the store interface hands it out.
//
// Stored form (what the SQL of filters compares against): one column per field element,
// named by columnName(); text without trailing blanks; bytes, longs and dates as
// integers; decimals as integer units of their last decimal (2.50 in DECIMAL(3,2) is 250).
class SqliteTables {
public:
    static SqliteTables& instance();

    // Directory of the table files; the current directory unless set. Setting it closes
    // every open table (rolling back a transaction) and the connection; the next use opens
    // the connection there. Its main database is the hidden, table-less file ".lurm-main.db"
    // in that directory (a commit over two files is atomic only beside a real file).
    void setDirectory(const QString& dir);
    QString directory() const;
    // The file name of a table, e.g. "SYRJE.db".
    QString fileName(Table t) const;

    // The operations of Store, with the same codes (store.h).
    StoreError open(Table t);
    StoreError close(Table t);
    bool isOpen(Table t) const;
    StoreError create(Table t);
    StoreError rebuildKeys(Table t);
    std::vector<BrokenRule> brokenRules(Table t) const;
    // A journal left behind by a process that died is rolled back by the first reader,
    // and its locks died with it; this waits for a live process's lock.
    StoreError recover(Table t, int seconds);
    // A commit after adding 10,000 records or more to a table refreshes its statistics.
    StoreError begin(std::span<const Table> tables, int waitMs);
    StoreError commit();
    StoreError rollback();
    bool inTransaction() const;
    StoreError add(Record& rec);
    StoreError put(Record& rec);
    StoreError remove(Record& rec);
    StoreError watch(Record& rec);
    StoreError reget(Record& rec, std::int64_t position);
    StoreError get(Record& rec, int key);
    StoreError records(Table t, std::int64_t& out);
    StoreError count(Table t, const storage::SqlFilter& filter, std::int64_t& out);
    StoreError removeSome(Table t, const storage::SqlFilter& filter, int limit,
                          std::int64_t& removed);
    // A removal over open tables on a connection of its own (apart_removal.cpp): 0 and
    // `out`, or the error of its beginning.
    StoreError beginApart(std::span<const Table> tables, int waitMs, const QString& holder,
                          std::unique_ptr<ApartRemoval>& out);
    void setQuickScan(Table t, bool on);
    StoreError sumBy(Table t, const storage::SqlFilter& filter, int groupField, int sumField,
                     std::vector<GroupSum>& out, std::int64_t& records, bool folded);

    struct Impl;

private:
    SqliteTables();
    ~SqliteTables();
    StoreError emptyTable(Table t);
    std::unique_ptr<Impl> d;
    friend class SqliteView;
    friend struct StoreDiagnostics;
};

// One view of SqliteTables (sqlite_view.cpp): the operations of Cursor.
//
// The reads go through the index that suits the filter and the key; when that index does
// not give the key order, the matches are sorted (at a cost that grows with the matches,
// never with the table). A deleted record is taken out of what a view read ahead, and a
// write that may belong there makes it read again from where it stands.
class SqliteView {
public:
    SqliteView(Table t, int key, storage::SqlFilter filter);
    ~SqliteView();
    SqliteView(const SqliteView&) = delete;
    SqliteView& operator=(const SqliteView&) = delete;

    StoreError set();
    StoreError setToEnd();
    StoreError setAt(const Record& keyValues);
    StoreError resetTo(std::int64_t position);
    StoreError resetAt(const Record& rec);
    StoreError next(Record& into);
    StoreError previous(Record& into);
    std::int64_t position() const;
    void setFilter(storage::SqlFilter filter);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
    friend struct StoreDiagnostics;
};

} // namespace lurm

namespace lurm::storage {

// Waits (milliseconds) for other processes' locks.
inline constexpr int defaultWaitMs = 2000;      // ordinary reads and writes
inline constexpr int openWaitMs = 1000;         // attaching and checking a file
inline constexpr int maintenanceWaitMs = 10000; // create, key rebuild
// The limit on attached files of the SQLite the store is built with (third_party/sqlite):
// every table of the bakery, and room for many more.
inline constexpr int maxAttached = 125;
// Identifies our table files in the SQLite header.
inline constexpr int applicationId = 0x4C55524D;
// Name of the connection's main database in the table directory. It holds no table; it
// exists so that a commit over two table files is atomic (its super-journal lives beside it).
inline constexpr const char* mainFileName = ".lurm-main.db";

// The file system layer that names the table directory to SQLite by a fixed root
// (directory_vfs.cpp): its name for sqlite3_open_v2, registered on first use.
const char* directoryVfs();
// Points the fixed root at `dir`.
void setVfsDirectory(const QString& dir);
// The name SQLite is given for a file of the table directory.
QString virtualPath(const QString& fileName);
// Removes the super-journals that crashed commits left behind and no journal needs.
void removeLeftSuperJournals(const QString& dir);

// One prepared statement, finalized when it goes away.
class Statement {
public:
    Statement() = default;
    ~Statement() { finalize(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)) {
        other.m_stmt = nullptr;
    }
    Statement& operator=(Statement&& other) noexcept;

    // Returns the SQLite result code.
    int prepare(sqlite3* db, const QString& sql);
    void finalize();
    bool isPrepared() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    // The text it was prepared from.
    const QString& sql() const { return m_sql; }

    void bind(int index, const Record::Value& value);
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
    void bind(int index, const QString& value);
    void bind(int index, const QVariant& value);
    int step() { return sqlite3_step(m_stmt); }
    // Resets the statement so that it holds no lock (COMMIT and DETACH wait otherwise).
    void reset() { sqlite3_reset(m_stmt); }

    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString text(int column) const;
    Record::Value value(int column, bool isText) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

// Runs one or more statements that return no rows of interest.
int exec(sqlite3* db, const QString& sql);
// The URI by which a file is opened or attached, "file:...?mode=rw".
QString uriOf(const QString& path, const char* mode);
// Removes at most `limit` rows of `t` that `filter` selects, the first in stored order, on
// the connection `db` (which has the table attached): the SQLite result code.
int removeSlice(sqlite3* db, Table t, const SqlFilter& filter, int limit, std::int64_t& removed);

// The store's error for an SQLite result: its code and text (and for file-system
// failures the errno code and text); none for SQLITE_OK, SQLITE_ROW and SQLITE_DONE.
StoreError sqliteError(sqlite3* db, int rc);
// Code 90 with the given errno.
StoreError fileSystemError(int errnoCode);
// The errno that explains why `path` cannot be created in its directory (EACCES, EROFS,
// ...), or 0 when the directory may be written.
int createAccessError(const QString& path);
// The errno that explains why `path` cannot be written (EACCES, EROFS, ...).
int writeAccessError(const QString& path);

// --- SQL layout of a table file -------------------------------------------------------

// Schema (attach) name and table name: "PRAIS" and "prais"; qualified "PRAIS.prais".
QString schemaName(Table t);
QString qualifiedName(Table t);

struct Column {
    QString name;
    QString type;
};
// Every column in stored order: id, ver, one per field element, then the folded copies.
std::vector<Column> expectedColumns(Table t);
QString createTableSql(Table t);
// The same table under another name.
QString createTableSql(Table t, const QString& name);
// CREATE INDEX / CREATE TRIGGER statements that rebuildKeys() recreates.
struct SchemaObject {
    QString type; // "index" or "trigger"
    QString name;
    QString sql;
};
std::vector<SchemaObject> keyObjects(Table t);
// Checks the file attached as `schema` against the definition of `t`: 0, 47 (fields),
// 46 (keys), or the mapped SQLite error. With 46, `onlyAuxiliary`
// tells whether every key is sound and only internal filter indexes are missing or differ.
// The unique indexes named in `leftOut` (their rule broken by the records) are not asked for.
StoreError checkLayout(sqlite3* db, const QString& schema, Table t, bool* onlyAuxiliary = nullptr,
                       const QStringList& leftOut = {});
// Only the field layout: 0 or 47 (or the mapped error).
StoreError checkFields(sqlite3* db, const QString& schema, Table t);
// Inside a write transaction on the file opened as "main": a table of an earlier layout
// of `t` (stored_layout.h) brought up to the present one, with its keys (`upgraded`);
// nothing for one of the present layout; 47 for any other.
StoreError upgradeFields(sqlite3* db, Table t, bool& upgraded);

// Binds the field values of `rec` to parameters first.. and its folded key texts after them;
// returns the next free parameter index.
int bindRecord(Statement& s, const Record& rec, int first);
// Reads id, ver and the field values (columns 0, 1, 2...) into `rec`.
void readRecord(const Statement& s, Record& rec);

// --- query plans -----------------------------------------------------------------------

// How the reads of a filter go: which index drives them, and whether that index gives
// the wanted order or the matches are sorted. The index is named in the SQL (INDEXED BY),
// so that the plan is the same with or without the planner's statistics.
struct FilterPlan {
    QString index;        // empty: SQLite's choice (no filter term any index can serve)
    bool sorted = false;  // the matches must be sorted into the wanted order
    bool bounded = false; // the index reads only a range that the filter fixes
    // Conditions the filter implies that let an index serve it (the folded copy of a text
    // compared for equality). Each holds one placeholder, "?%1", to be numbered by the
    // user; its value is the filter argument `impliedArgument[i]` folded.
    QStringList implied;
    std::vector<int> impliedArgument;
};
// `order`: the wanted sort columns (the key's, ending in id), or empty when any order does.
FilterPlan planFilter(Table t, const std::vector<QString>& order, const SqlFilter& f);
// " INDEXED BY name" or nothing.
QString indexedBy(const FilterPlan& p);
// The implied conditions, numbered from `first`, each joined by " AND " in front.
QString impliedConditions(const FilterPlan& p, int first);
// Binds the filter's argument values and then the implied ones from parameter 1 on;
// returns the next free parameter index.
int bindFilter(Statement& s, const FilterPlan& p, const std::vector<QVariant>& arguments);
// EXPLAIN QUERY PLAN details of a query, one line per step.
QStringList explainQuery(sqlite3* db, const QString& sql);
// Counts the rows every statement of the connection steps out (test and benchmark hook).
void countRows(sqlite3* db, bool on);

// --- per-connection state --------------------------------------------------------------

// Views register themselves so that the store can drop their statements before a file
// is detached or the connection closes.
class ViewHook {
public:
    virtual ~ViewHook() = default;
    virtual Table hookTable() const = 0;
    virtual void dropStatements() = 0;
};

enum class Stmt {
    Insert,
    Update,
    UpdateWatched,
    Delete,
    SelectById,
    VersionById,
    Count,
    Lock,
    Get, // + key number
};

// One write of this process, as the views of the table see it: a view keeps what it read
// ahead when the write cannot have changed it.
struct WriteNote {
    enum class Kind { Add, Put, Remove, Undo } kind;
    std::uint64_t serial; // the table's change count after this write
    std::int64_t rowId = 0;
    Record record{Table::Region}; // the written values (Add, Put)
};
inline constexpr std::size_t writeNotesKept = 64;

struct TableState {
    bool open = false;
    std::unordered_map<int, Statement> statements;
    // Rows armed for change detection: put() compares their version.
    std::unordered_set<std::int64_t> watched;
    // A record buffer armed by watch() before it is re-read: the row it reads is watched.
    const Record* armedBuffer = nullptr;
    // Bumped on every write of this process; the last writes are noted while views are
    // open on the table, so that a view sees what each write changed.
    std::uint64_t changes = 0;
    std::deque<WriteNote> notes;
    std::int64_t addsInTransaction = 0;
    bool quickScan = false;
    // The unique keys that the records break, found by the open: left out meanwhile.
    std::vector<BrokenRule> brokenRules;
    // Updates of only the columns a write changes, by the set of changed columns (record
    // slots, then folded copies), and the record as stored that they are told from.
    std::map<std::vector<bool>, Statement> partialUpdates;
    std::unique_ptr<Record> stored;
    // The statements of views (and counts and totals) that are done with them, by their
    // text, for the next of the same query: a list or a document opened again prepares
    // nothing. Finalized with the rest of this state when the file is detached.
    std::unordered_map<QString, std::vector<Statement>> idle;
    int idleCount = 0;
};

} // namespace lurm::storage

namespace lurm {

struct SqliteTables::Impl {
    QString directory;
    sqlite3* db = nullptr;
    std::array<storage::TableState, tableCount> tables;
    bool inTransaction = false;
    std::set<storage::ViewHook*> views;
    bool countingRows = false;
    // The tables that a removal on a connection of its own holds.
    HeldTables held;
    storage::Statement beginRead;
    storage::Statement endRead;

    storage::TableState& state(Table t) { return tables[static_cast<int>(t)]; }
    QString filePath(Table t) const;
    // Opens the connection on first use: 0 or the error.
    StoreError connect();
    void disconnect();
    int attachedCount() const;
    // Prepares `s` for `sql` over the file of `t`, taking a statement of the same text that
    // was kept (keepStatement) when there is one: the SQLite result code.
    int prepareKept(Table t, storage::Statement& s, const QString& sql);
    // Keeps a statement that is done with for the next prepareKept() of its text, reset
    // and without its values, up to a few per text.
    void keepStatement(Table t, storage::Statement&& s);
    // The table's statement of a kind, prepared on first use (null with the error).
    StoreError statement(Table t, storage::Stmt kind, storage::Statement*& out, int key = 0);
    void dropViewStatements(Table t);
    // put() inside a transaction: writes only the columns that differ from the record as
    // stored. `written` is false when nothing differs (the caller writes it all).
    StoreError putChanged(Record& rec, bool watched, bool& written);
    // The error of a failed read of `t`. Damage that lies only in the keys (an index page,
    // while every record can still be read in stored order) is 46, which a key rebuild
    // mends, not 47.
    StoreError readError(Table t, int rc);
    // Counts a write of this process and notes it for the table's views.
    void noteWrite(Table t, storage::WriteNote::Kind kind, const Record* rec, std::int64_t rowId);
    // The stored version of a row: 1 or more, 0 when the row does not exist.
    StoreError storedVersion(Table t, std::int64_t rowId, std::int64_t& version);
    // Several reads that belong together (the queries of one read-ahead batch) share one
    // read transaction, so that the file is locked and checked once, not once per query.
    // Does nothing inside the store's own transactions. Returns whether it began one.
    bool beginReading();
    void endReading(bool began);
};

// Access for the diagnostics of diagnostics.h.
struct StoreDiagnostics {
    static SqliteTables::Impl& store() { return *SqliteTables::instance().d; }
    static const SqliteView::Impl& view(const SqliteView& v) { return *v.d; }
};

} // namespace lurm
