#pragma once
// The page of a list window: the few records the list control shows, read from a view
// of one table in the order of one key as the user scrolls. Only the page is held in
// memory; every operation reads at most a page's worth of records.
//
// Rows are 0-based here; the list window shows row i as its (i+1)-th line.

#include "data/record.h"
#include "data/store.h"

#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace lurm {

struct PageRow {
    Record record; // the record as read (values and position)
};

class ListPager {
public:
    ListPager(Table table, int key, Filter filter = {});

    Table table() const { return m_table; }
    int key() const { return m_key; }

    // The number of rows the list control shows; set before every fill.
    void setVisibleRows(int n) { m_visible = n < 1 ? 1 : n; }
    int visibleRows() const { return m_visible; }

    const std::deque<PageRow>& rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    bool isFull() const { return rowCount() >= m_visible; }
    int highlighted() const { return m_highlighted; } // -1 when the page is empty
    void setHighlighted(int row);
    const PageRow* highlightedRow() const;

    // Every read operation returns no error, or the store's error of a read that failed
    // other than by reaching the end; the caller then reports it and closes the list.
    StoreError scrollUp();
    StoreError scrollDown();
    StoreError pageUp();
    StoreError pageDown();
    StoreError scrollTop();
    StoreError scrollBottom();
    // Page beginning at the first record whose key is not less than `keyValues`' key
    // (the last page when the record lies among the last visible-row-count records).
    StoreError locateByKeyValue(const Record& keyValues);
    // Page beginning at the record itself (after an insert or change).
    StoreError locateByPosition(const Record& rec);
    StoreError refreshFromPage();
    StoreError refreshFromTop();
    StoreError refreshFromEnd();
    // Drops the highlighted row (after a delete); refreshFromPage() then re-reads.
    void removeHighlightedRow();
    void clear();

    // Copies the highlighted row into `into`; clears `into` when the page is empty.
    void copyHighlighted(Record& into) const;

    // First and last records of the whole view, for the step table: no error,
    // Err::NoRecord for an empty view, or a read error.
    StoreError firstAndLast(Record& first, Record& last);

    // Filter values are read again at the next positioning; this replaces the filter.
    void setFilter(Filter filter);

    // Number of records read from the store since construction (for benchmarks).
    std::int64_t readCount() const { return m_reads; }

private:
    enum class Manner { FromPosition, FromPage, FromTop, FromEnd };
    StoreError refresh(Manner manner, const Record* anchor);
    StoreError refreshFromFirstRead();
    // Reads up to `n` records forward or backward and merges them into the page;
    // `unread` gets the count not read because the view ended.
    StoreError fill(int n, bool forward, int* unread = nullptr);
    StoreError read(bool forward, Record& into);

    Table m_table;
    int m_key;
    std::unique_ptr<View> m_view;
    std::deque<PageRow> m_rows;
    int m_visible = 1;
    int m_highlighted = -1;
    std::int64_t m_reads = 0;
};

} // namespace lurm
