#pragma once
// The keyed record store: one SQLite file per table in the working directory, all
// attached to one connection per process. Every operation returns an error code
// (Err::..., 0 = none) and leaves the same code and its text in currentError().
//
// Records are read into and written from Record buffers (normally the table's one
// process-wide buffer(t)). A record's position is its row id; it is never reused.

#include "data/record.h"
#include "data/store_error.h"
#include "data/tables.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace lurm {

// A compiled filter: an SQL condition over the table's columns with `?` placeholders,
// and for each placeholder a function that reads its value when the view is (re)loaded.
// Built by compileFilter(); never contains a value spliced into the text.
struct SqlFilter {
    QString condition;
    std::vector<std::function<QVariant()>> arguments;
};

class Store {
public:
    static Store& instance();

    // Directory of the table files; the current directory unless set. Set it before
    // the first open.
    void setDirectory(const QString& dir);
    QString directory() const;
    // The file name of a table as messages show it, e.g. "SYRJE.db".
    QString fileName(Table t) const;

    // Attaches an existing table file: 0, 52 (already open), 2 (missing), 32 (locked),
    // 47 (layout mismatch), 46 (keys must be rebuilt), 90 (file system) or another code.
    int open(Table t);
    int close(Table t);
    bool isOpen(Table t) const;
    // Creates an empty table file with its keys (does not leave it open).
    int create(Table t);
    // Drops and recreates every key of an open or closed table from its definition.
    int rebuildKeys(Table t);
    // Frees a lock left behind by a process that ended, waiting up to `seconds`.
    int recover(Table t, int seconds);

    // Transactions over one or two open tables, waiting up to `waitMs` for other
    // processes' locks. Writes outside a transaction commit on their own.
    int begin(std::initializer_list<Table> tables, int waitMs);
    int commit();
    int rollback();
    bool inTransaction() const;

    // Writes. add() stores `rec` as a new record and gives it its identity. put()
    // writes `rec` over the record it was read from: 89 when the record is watched
    // and another station has written it since, 35 when it no longer exists.
    // remove() deletes the record `rec` was read from.
    int add(Record& rec);
    int put(Record& rec);
    int remove(Record& rec);
    // Marks `rec`'s version as the one a later put() is compared against.
    int watch(Record& rec);

    // Reads the record at a position (row id) into `rec`: 35 when there is none.
    int reget(Record& rec, std::int64_t position);
    // Reads the first record, in key `key` order, whose key value equals the key
    // components held in `rec`: 35 when there is none.
    int get(Record& rec, int key);
    // Number of records in the table.
    std::int64_t records(Table t);
    // Hint that a long sequential scan follows (may do nothing).
    void setQuickScan(Table t, bool on);

private:
    Store();
    ~Store();
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class View;
};

// A view: one table in the order of one key, optionally filtered, read one record at
// a time forward or backward. Many views may be open on one table at once; each
// keeps its own place. Reads go into the given record (by default the table's buffer).
class View {
public:
    View(Table t, int key, SqlFilter filter = {});
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Table table() const;
    int key() const;

    // Places the view before the first record (set) or after the last (setToEnd).
    int set();
    int setToEnd();
    // Places the view so that next() reads the first record whose key value is at or
    // after the key components held in `keyValues` (previous() reads the last before).
    int setAt(const Record& keyValues);
    // Places the view at the record at `position`, so that next() and previous() read
    // that record itself: 35 when there is none.
    int resetTo(std::int64_t position);
    // Places the view at the place of the record `rec` was read from, by its key value and
    // position, whether or not it still exists: next() and previous() then read that
    // record itself, or, if it is gone, the nearest record on that side of its place.
    int resetAt(const Record& rec);
    // Reads the next / previous record: 33 at the end.
    int next(Record& into);
    int previous(Record& into);
    int next() { return next(buffer(table())); }
    int previous() { return previous(buffer(table())); }
    // Position of the record last read.
    std::int64_t position() const;

    // Replaces the filter; values are read again at the next set/setAt/resetTo.
    void setFilter(SqlFilter filter);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace lurm
