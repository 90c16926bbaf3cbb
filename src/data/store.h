#pragma once
// The keyed record store: one SQLite file per table in the working directory, all
// attached to one connection per process. Every operation returns an error code
// (Err::..., 0 = none) and leaves the same code and its text in currentError().
//
// Records are read into and written from records the caller owns; there is no shared
// record buffer. A record's position is its row id; it is never reused.
//
// Stored form (what filter conditions compare against): one column per field element,
// named by columnName(); text without trailing blanks; bytes, longs and dates as
// integers; decimals as integer units of their last decimal (2.50 in DECIMAL(3,2) is 250).
// Several processes may use the same files at once; SQLite's locks keep them apart.

#include "data/decimal.h"
#include "data/record.h"
#include "data/store_error.h"
#include "data/tables.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace lurm {

// A compiled filter: an SQL condition over the table's columns with plain `?`
// placeholders, and for each placeholder, in the same order, a function that reads its
// value when the view is (re)loaded. Built by compileFilter(); never contains a value
// spliced into the text.
struct SqlFilter {
    QString condition;
    std::vector<std::function<QVariant()>> arguments;
};

// One group of Store::sumBy(): the key text of the group (foldKey() of its texts, or the
// text itself), the sum and the record count.
struct GroupSum {
    QString value;
    Decimal sum;
    std::int64_t count = 0;
};

class Store {
public:
    static Store& instance();

    // Directory of the table files; the current directory unless set. Setting it closes
    // every open table (rolling back a transaction) and the connection; the next use opens
    // the connection there. Its main database is the hidden, table-less file ".lurm-main.db"
    // in that directory (a commit over two files is atomic only beside a real file).
    void setDirectory(const QString& dir);
    QString directory() const;
    // The file name of a table as messages show it, e.g. "SYRJE.db".
    QString fileName(Table t) const;

    // Attaches an existing table file: 0, 52 (already open), 2 (missing), 32 (locked by
    // another process for longer than a second), 47 (fields differ from the definition, or
    // not a table file), 46 (a key index is missing or altered: rebuild), 90 (file system:
    // no rights, read-only file or file system, with the errno code and text), 53 (too
    // many files), 56 (inside a transaction).
    int open(Table t);
    // Detaches the file: 0, or 91 when it is not open, 56 inside a transaction.
    int close(Table t);
    bool isOpen(Table t) const;
    // Creates an empty table file with its keys (does not leave it open). A file that
    // already holds this table is left as it is (0); any other existing file is never
    // overwritten (90 with EEXIST).
    int create(Table t);
    // Drops and recreates every key (and the folded key texts) of a table from its
    // definition; 47 when its fields differ, which a rebuild cannot mend.
    int rebuildKeys(Table t);
    // A journal left behind by a process that died is rolled back by the first reader,
    // and its locks died with it; this waits up to `seconds` for a live process's lock to
    // go away: 0, 32 when it is still there, 2 when the file is missing.
    int recover(Table t, int seconds);

    // Transactions over one or two open tables, waiting up to `waitMs` for other
    // processes' write locks on just these files: 32 when they stay locked, 91 when a
    // table is not open, 56 when a transaction is already active. Writes outside a
    // transaction commit on their own. A commit that fails is rolled back and reported.
    // A commit after adding 10,000 records or more to a table refreshes its statistics.
    int begin(std::span<const Table> tables, int waitMs);
    int begin(std::initializer_list<Table> tables, int waitMs) {
        return begin(std::span<const Table>(tables.begin(), tables.size()), waitMs);
    }
    int commit();
    int rollback();
    bool inTransaction() const;

    // Writes. add() stores `rec` as a new record and gives it its identity. put()
    // writes `rec` over the record it was read from and takes the new version: 89 when
    // the record is watched and its stored version is no longer rec's (another station
    // wrote it since it was read), 35 when it no longer exists. remove() deletes the
    // record `rec` was read from: 35 when it is gone. add() and put() refuse a value that
    // does not fit its field (57, naming the field); nothing is ever cut to fit.
    int add(Record& rec);
    int put(Record& rec);
    int remove(Record& rec);
    // Arms change detection for the record in `rec` and for the record that the next
    // reget() into this same record reads (so it may come before or after that re-read):
    // from then on put() of that record is refused with 89 if its stored version differs
    // from the version the written record holds. A record stays watched until it is
    // removed or its table closed.
    int watch(Record& rec);

    // Reads the record at a position (row id) into `rec`: 35 when there is none.
    int reget(Record& rec, std::int64_t position);
    // Reads the first record, in key `key` order, whose key value equals the key
    // components held in `rec`: 35 when there is none.
    int get(Record& rec, int key);
    // Number of records in the table (0 after reporting an error).
    std::int64_t records(Table t);
    // Number of records that `filter` selects (-1 after reporting an error).
    std::int64_t count(Table t, const SqlFilter& filter);
    // Removes at most `limit` of the records that `filter` selects, the first in stored
    // order, without reading them; `removed` gets how many went. Inside a transaction
    // they go with it; the caller takes a slice at a time, so that a long removal can
    // show its progress between slices. 0 or the error code.
    int removeSome(Table t, const SqlFilter& filter, int limit, std::int64_t& removed);
    // Hint that a long sequential scan follows: views read ahead in larger batches.
    void setQuickScan(Table t, bool on);

    // Totals by group: for the records of `t` that pass `filter`, one entry per distinct
    // key text (folded as keys compare it: one case, no trailing blanks) of the text field
    // `groupField`, in key order, with the sum of the numeric field `sumField` and the
    // number of records; `records` gets the number of all filtered records. With `folded`
    // false the groups are the texts as stored (only trailing blanks ignored), in code
    // order. One query, served by an index when the filter fixes or bounds an indexed
    // field (a date or a range of dates of the order lines). 0, 91 (not open), 37 (a
    // filter SQLite cannot use), 58 (the fields are not a text and a number), or the read
    // error.
    int sumBy(Table t, const SqlFilter& filter, int groupField, int sumField,
              std::vector<GroupSum>& out, std::int64_t& records, bool folded = true);

private:
    Store();
    ~Store();
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class View;
    friend struct StoreDiagnostics;
};

// A view: one table in the order of one key, optionally filtered, read one record at
// a time forward or backward. Many views may be open on one table at once; each
// keeps its own place. Reads go into the record the caller gives.
//
// Key order: text components without regard to case (Latin and Cyrillic, Ё and ё
// included) and trailing blanks, numbers by value; records with equal key values in
// the order they were added. A view reads ahead in small batches (see bench/README.md);
// it never hands out a record this process deleted or changed since it read it ahead:
// a deleted record is taken out of what it read ahead, and a write that may belong
// there makes it read again from where it stands. Writes of other processes show from
// its next batch (or next set/setAt/resetTo/resetAt) on; a batch that reached the end
// is the last one in that direction until the view is placed again. A view stays valid
// while its table is written, closed and reopened (it answers 91 while the table is
// closed). The reads go through the index that suits the filter and the key; when that
// index does not give the key order, the matches are sorted (at a cost that grows with
// the matches, never with the table).
class View {
public:
    // `key` < 0 reads the table in stored order (by position).
    View(Table t, int key, SqlFilter filter = {});
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Table table() const;
    int key() const;

    // Places the view at the start: next() reads the first record, previous() the last.
    // A new view is placed so. The filter's values are read here (and by setToEnd, setAt,
    // resetTo, resetAt); a filter SQLite cannot use is reported here (37).
    int set();
    // Places the view after the last record: previous() reads the last, next() gives 33.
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
    // Reads the next / previous record: 33 at the end, and the view stays where it was
    // (on the record it read last).
    int next(Record& into);
    int previous(Record& into);
    // Position of the record last read.
    std::int64_t position() const;

    // Replaces the filter; values are read again at the next set/setAt/resetTo.
    void setFilter(SqlFilter filter);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend struct StoreDiagnostics;
};

} // namespace lurm
