#pragma once
// The keyed record store as the engines, screens and documents use it: tables of
// records, each read in the order of one of its keys through views, written one record
// at a time or inside a transaction over a few tables. Which back end holds the tables
// is chosen and installed once at start; nothing above this interface knows which it is.
//
// Every operation returns its error by value (StoreError: Err::..., 0 = none, with the
// back end's text); there is no process-wide "last error".
//
// Records are read into and written from records the caller owns; there is no shared
// record buffer. A record's position identifies it in its table; it is never reused.
//
// Key order: text components without regard to case (Latin and Cyrillic, Ё and ё
// included) and trailing blanks, numbers by value; records with equal key values in the
// order they were added. Several processes may use the same tables at once.

#include "data/record.h"
#include "data/store_error.h"
#include "data/tables.h"
#include "text/decimal.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace lurm {

namespace filtering {
struct Node;
}

// A parsed filter condition over the fields of one table (built by compileFilter(), see
// filter.h), whose variables are read when a view is placed. Each back end turns it into
// its own query with the values bound, never spliced into the text. No tree: every record.
struct Filter {
    std::shared_ptr<const filtering::Node> tree;

    bool empty() const { return !tree; }
    // Whether `record` passes, its variables read now, worked out without any back end:
    // the oracle that what a back end selects is checked against.
    bool matches(const Record& record) const;
};

// A rule held by a unique key (one order per shop and day, one recipe per product) that
// the records of a table break, so that the key cannot be built: the key, its fields in
// order, the first few values held more than once (the text of each field as stored,
// dates as day numbers, with the number of records) and how many values are held more
// than once in all. Nothing is merged or removed: which record is the surplus one is for
// the bakery to say.
struct BrokenRule {
    QString key;
    std::vector<int> fields;
    std::vector<std::pair<QStringList, std::int64_t>> values;
    std::int64_t valueCount = 0;
};

// One group of Store::sumBy(): the key text of the group (foldKey() of its texts, or the
// text itself), the sum and the record count.
struct GroupSum {
    QString value;
    Decimal sum;
    std::int64_t count = 0;
};

// A place in one table in the order of one key, optionally filtered, read one record at
// a time forward or backward (the back end's side of a View, below).
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual StoreError set() = 0;
    virtual StoreError setToEnd() = 0;
    virtual StoreError setAt(const Record& keyValues) = 0;
    virtual StoreError resetTo(std::int64_t position) = 0;
    virtual StoreError resetAt(const Record& rec) = 0;
    virtual StoreError next(Record& into) = 0;
    virtual StoreError previous(Record& into) = 0;
    virtual std::int64_t position() const = 0;
    virtual void setFilter(Filter filter) = 0;
};

// A long removal on a connection of its own, beside the store's (see Store::beginApart):
// one transaction over a few tables that either commits whole or leaves nothing removed.
// Going away uncommitted rolls it back.
class ApartRemoval {
public:
    virtual ~ApartRemoval() = default;
    // As Store::removeSome, inside this transaction.
    virtual StoreError removeSome(Table t, const Filter& filter, int limit,
                                  std::int64_t& removed) = 0;
    // Commits: no error, or the error after which it has been rolled back.
    virtual StoreError commit() = 0;
    virtual StoreError rollback() = 0;
};

class Store {
public:
    virtual ~Store() = default;

    // The back end in use: the one installed last. Every program installs its back end
    // at start; a use before that is a programming error and ends the process.
    static Store& instance();
    // Whether a back end is installed.
    static bool hasInstance();
    // Makes `backEnd` (which must outlive its use) the store of the process, or none;
    // only while no view is open and no table is open, unless `backEnd` passes every call
    // on to the store in use (as the tests' failing store does).
    static void install(Store* backEnd);

    // The name of a table as messages show it, e.g. "SYRJE.db".
    virtual QString displayName(Table t) const = 0;

    // Opens an existing table: 0, 52 (already open), 2 (missing), 32 (locked by another
    // process for longer than a second), 47 (fields differ from the definition, or not a
    // table of this application), 46 (a key is missing or altered: rebuild), 90 (the
    // system below refused: rights, read-only, with its own code and text), 53 (too many
    // open), 56 (inside a transaction).
    virtual StoreError open(Table t) = 0;
    // 0, or 91 when it is not open, 56 inside a transaction.
    virtual StoreError close(Table t) = 0;
    virtual bool isOpen(Table t) const = 0;
    // Creates an empty table with its keys (does not leave it open). A table that already
    // exists with this definition is left as it is (0); anything else in its place is
    // never overwritten (90 with EEXIST).
    virtual StoreError create(Table t) = 0;
    // Drops and recreates every key of a table from its definition; 47 when its fields
    // differ, which a rebuild cannot mend. 40 when its records break a unique key: every
    // other key is built, and the text names what stands more than once (the table then
    // opens without that key, see brokenRules()).
    virtual StoreError rebuildKeys(Table t) = 0;
    // The unique keys that the records of the open table `t` break, as found when it was
    // opened: the table is open and works without them, each save of such a record
    // checking its rule itself, and the next open that finds the records keeping the rule
    // builds the key. Empty when every key is there.
    virtual std::vector<BrokenRule> brokenRules(Table) const { return {}; }
    // Waits up to `seconds` for a lock that another live process holds on the table to go
    // away (what a process that died left is undone by the back end): 0, 32 when it is
    // still there, 2 when the table is missing.
    virtual StoreError recover(Table t, int seconds) = 0;

    // Transactions over one or two open tables, waiting up to `waitMs` for other
    // processes' write locks on just these tables: 32 when they stay locked, 91 when a
    // table is not open, 56 when a transaction is already active. Writes outside a
    // transaction commit on their own. A commit that fails is rolled back and reported.
    virtual StoreError begin(std::span<const Table> tables, int waitMs) = 0;
    StoreError begin(std::initializer_list<Table> tables, int waitMs) {
        return begin(std::span<const Table>(tables.begin(), tables.size()), waitMs);
    }
    virtual StoreError commit() = 0;
    virtual StoreError rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Begins a removal over open tables in a transaction on a connection of its own, so
    // that it can stay open across many turns of the event loop while the other windows
    // of this process go on as they would beside another station: they read what is
    // committed, open and close tables, and none of their writes joins the removal (or
    // is undone by its rollback). The wait and the codes are those of begin(). While it
    // lasts, the store refuses at once, with 32 and a text naming `holder`, the writes
    // and transactions of this process on its tables: waiting for a lock this process
    // holds itself would only stop the removal too.
    //
    // Removing old data is a right of its own (users/rights.h): without it the removal is
    // refused (64) before any lock is taken.
    StoreError beginApart(std::span<const Table> tables, int waitMs, const QString& holder,
                          std::unique_ptr<ApartRemoval>& out);

    // Writes. add() stores `rec` as a new record and gives it its identity. put()
    // writes `rec` over the record it was read from and takes the new version: 89 when
    // the record is watched and its stored version is no longer rec's (another station
    // wrote it since it was read), 35 when it no longer exists. remove() deletes the
    // record `rec` was read from: 35 when it is gone. add() and put() refuse a value that
    // does not fit its field (57, naming the field); nothing is ever cut to fit.
    //
    // Every write first asks whether the user of this station may make it (the role's
    // rights on the table, users/rights.h): a write the role lacks the right to is refused
    // with 64 and a text naming the right, whichever window or program asked for it.
    StoreError add(Record& rec);
    StoreError put(Record& rec);
    StoreError remove(Record& rec);
    // Adds many new records of one table at once, in their order, each given its identity
    // as add() gives it: the bulk loads (a migration, generated data, the orders of a day
    // made at once) in a few statements rather than one per record. The rules are those
    // of add() (57, 40 for a unique key, 64 for a right the user lacks); outside a
    // transaction the records go in together or not at all, inside one a failure leaves
    // the transaction to be rolled back.
    StoreError addMany(std::span<Record> records);
    // Arms change detection for the record in `rec` and for the record that the next
    // reget() into this same record reads (so it may come before or after that re-read):
    // from then on put() of that record is refused with 89 if its stored version differs
    // from the version the written record holds. A record stays watched until it is
    // removed or its table closed.
    virtual StoreError watch(Record& rec) = 0;

    // Reads the record at a position into `rec`: 35 when there is none.
    virtual StoreError reget(Record& rec, std::int64_t position) = 0;
    // Reads the first record, in key `key` order, whose key value equals the key
    // components held in `rec`: 35 when there is none.
    virtual StoreError get(Record& rec, int key) = 0;
    // Number of records in the table: 0, 91 (not open) or the read error, and then `out`
    // is 0.
    virtual StoreError records(Table t, std::int64_t& out) = 0;
    // Number of records that `filter` selects.
    virtual StoreError count(Table t, const Filter& filter, std::int64_t& out) = 0;
    // Removes at most `limit` of the records that `filter` selects, the first in stored
    // order, without reading them; `removed` gets how many went. Inside a transaction
    // they go with it; the caller takes a slice at a time, so that a long removal can
    // show its progress between slices. Needs the right to delete from `t`, as remove().
    StoreError removeSome(Table t, const Filter& filter, int limit, std::int64_t& removed);
    // Hint that a long sequential scan follows: views read ahead in larger batches.
    virtual void setQuickScan(Table t, bool on) = 0;

    // Totals by group: for the records of `t` that pass `filter`, one entry per distinct
    // key text (folded as keys compare it: one case, no trailing blanks) of the text field
    // `groupField`, in key order (a day or whole number field groups by its value, given
    // as its decimal text, in no set order), with the sum of the numeric field `sumField` and the
    // number of records; `records` gets the number of all filtered records. With `folded`
    // false the groups are the texts as stored (only trailing blanks ignored), in code
    // order. One query, served by an index when the filter fixes or bounds an indexed
    // field. 0, 91 (not open), 37 (a filter the back end cannot use), 58 (the fields are
    // not a text, day or whole number and a number), or the read error.
    virtual StoreError sumBy(Table t, const Filter& filter, int groupField, int sumField,
                             std::vector<GroupSum>& out, std::int64_t& records,
                             bool folded = true) = 0;

    // A cursor over `t` in the order of key `key` (< 0: stored order), placed at the start.
    virtual std::unique_ptr<Cursor> cursor(Table t, int key, Filter filter) = 0;

    // The store's clock in milliseconds since 1970 UTC, for what is stamped with the time
    // it was written: the server's on a server (every station then agrees, and inside a
    // transaction it is the transaction's start), this machine's for the files of a
    // directory. No error, or the error of asking the server.
    virtual StoreError clock(std::int64_t& msSinceEpoch);

protected:
    // The writes as each back end makes them, once the rights have been checked: what
    // add(), put(), remove(), removeSome() and beginApart() promise, but for the rights.
    virtual StoreError addRecord(Record& rec) = 0;
    // addMany() as a back end makes it; by default one add() after another.
    virtual StoreError addRecords(std::span<Record> records);
    virtual StoreError putRecord(Record& rec) = 0;
    virtual StoreError removeRecord(Record& rec) = 0;
    virtual StoreError removeRecords(Table t, const Filter& filter, int limit,
                                     std::int64_t& removed) = 0;
    virtual StoreError beginApartTransaction(std::span<const Table> tables, int waitMs,
                                             const QString& holder,
                                             std::unique_ptr<ApartRemoval>& out) = 0;
};

// Whether the store lets `rec` be written over or deleted one record at a time: no error,
// or 5 for a table that is only ever appended to (the history of the orders), whatever
// the writer. Every back end asks it before a put() or remove().
StoreError refuseEdit(const Record& rec);

// A view: one table in the order of one key, optionally filtered, read one record at
// a time forward or backward. Many views may be open on one table at once; each
// keeps its own place. Reads go into the record the caller gives.
//
// A view reads ahead in small batches (see bench/README.md); it never hands out a record
// this process deleted or changed since it read it ahead. Writes of other processes show
// from its next batch (or next set/setAt/resetTo/resetAt) on; a batch that reached the
// end is the last one in that direction until the view is placed again. A view stays
// valid while its table is written, closed and reopened (it answers 91 while the table
// is closed).
class View {
public:
    // `key` < 0 reads the table in stored order (by position).
    View(Table t, int key, Filter filter = {});
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Table table() const { return m_table; }
    int key() const { return m_key; }

    // Places the view at the start: next() reads the first record, previous() the last.
    // A new view is placed so. The filter's values are read here (and by setToEnd, setAt,
    // resetTo, resetAt); a filter the back end cannot use is reported here (37).
    StoreError set() { return m_cursor->set(); }
    // Places the view after the last record: previous() reads the last, next() gives 33.
    StoreError setToEnd() { return m_cursor->setToEnd(); }
    // Places the view so that next() reads the first record whose key value is at or
    // after the key components held in `keyValues` (previous() reads the last before).
    StoreError setAt(const Record& keyValues) { return m_cursor->setAt(keyValues); }
    // Places the view at the record at `position`, so that next() and previous() read
    // that record itself: 35 when there is none.
    StoreError resetTo(std::int64_t position) { return m_cursor->resetTo(position); }
    // Places the view at the place of the record `rec` was read from, by its key value and
    // position, whether or not it still exists: next() and previous() then read that
    // record itself, or, if it is gone, the nearest record on that side of its place.
    StoreError resetAt(const Record& rec) { return m_cursor->resetAt(rec); }
    // Reads the next / previous record: 33 at the end, and the view stays where it was
    // (on the record it read last).
    StoreError next(Record& into) { return m_cursor->next(into); }
    StoreError previous(Record& into) { return m_cursor->previous(into); }
    // Position of the record last read.
    std::int64_t position() const { return m_cursor->position(); }

    // Replaces the filter; values are read again at the next set/setAt/resetTo.
    void setFilter(Filter filter) { m_cursor->setFilter(std::move(filter)); }

    // The back end's cursor, for its own diagnostics.
    const Cursor& cursor() const { return *m_cursor; }

private:
    Table m_table;
    int m_key;
    std::unique_ptr<Cursor> m_cursor;
};

} // namespace lurm
