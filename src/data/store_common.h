#pragma once
// What every back end of the record store does alike, written once: the errors they give
// in the same words, the checks before a transaction begins, the merge of the groups of
// sumBy(), and the sizes of the batches a view reads ahead.

#include "data/held_tables.h"
#include "data/store.h"
#include "text/decimal.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace lurm::storage {

// --- errors told alike ------------------------------------------------------------------

StoreError notOpenError(Table t);                // 91 "File Not Open: SYRJE"
StoreError recordNotFoundError();                // 35
StoreError noMoreRecordsError();                 // 33
StoreError recordChangedError();                 // 89
StoreError alreadyOpenError();                   // 52
StoreError transactionError(const QString& why); // 56 "Transaction Error: why"
StoreError valueError(const Record& rec);        // none, or 57 naming the field that does not fit

// --- transactions -----------------------------------------------------------------------

// The checks before a transaction over `tables` begins, and the order its locks are
// taken in: 56 when one is active already, 91 for a table that is not open, the refusal
// of a table a removal of this process holds. `order` gets the tables sorted, each once:
// two stations that lock in the same order never wait for each other in a circle.
StoreError checkBegin(std::span<const Table> tables, bool inTransaction,
                      const std::function<bool(Table)>& isOpen, const HeldTables& held,
                      std::vector<Table>& order);

// --- totals by group --------------------------------------------------------------------

// Whether the fields of a sumBy() are a text to group by and a number to add up: none,
// or 58.
StoreError checkTotals(Table t, int groupField, int sumField);
// Whether the group field has a folded copy that the query can group by; without one,
// the back end groups the stored texts, and the merge folds them.
bool groupsByFoldedCopy(Table t, int groupField, bool folded);

// The groups of sumBy() from the rows of a back end's GROUP BY query, each given once,
// in the query's order. Without a folded copy (and folded groups asked for) the query
// groups the stored texts: their folded values are merged here and sorted at the end.
class GroupMerge {
public:
    GroupMerge(Table t, int groupField, int sumField, bool folded);
    // One row of the query: the group's text, the sum in units of the sum field's last
    // decimal, and the number of records.
    void add(const QString& group, std::int64_t sumUnits, std::int64_t count);
    // The groups in key order, and the number of records in all of them.
    void finish(std::vector<GroupSum>& out, std::int64_t& records);

private:
    bool m_merge;
    int m_scale;
    std::vector<GroupSum> m_groups;
    std::int64_t m_records = 0;
};

// --- read-ahead -------------------------------------------------------------------------

// How many records a view reads in its next batch: about one list page first, doubling
// up to a few hundred (more for a quick scan, see Store::setQuickScan), and about one
// page again whenever the view is placed anew or turns round. The first batch is a page
// and one record more: a read of a page or less (a shop's lines of a few days, the lines
// of one order) then sees from that one batch that nothing follows, without another query.
class BatchSize {
public:
    static constexpr int first = 20;
    static constexpr int largest = 256;
    static constexpr int largestQuickScan = 2048;

    // The size of the batch to read now; the next one is larger.
    int take(bool quickScan);
    // The size the next take() gives.
    int next() const { return m_started ? m_next : first + 1; }
    // Back to the first size.
    void restart() {
        m_next = first;
        m_started = false;
    }

private:
    int m_next = first;
    bool m_started = false;
};

} // namespace lurm::storage
