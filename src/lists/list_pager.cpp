#include "lists/list_pager.h"

#include <algorithm>

namespace lurm {

ListPager::ListPager(Table table, int key, Filter filter)
    : m_table(table), m_key(key), m_view(std::make_unique<View>(table, key, std::move(filter))) {}

void ListPager::setFilter(Filter filter) {
    m_view->setFilter(std::move(filter));
}

void ListPager::setHighlighted(int row) {
    if (m_rows.empty()) {
        m_highlighted = -1;
        return;
    }
    m_highlighted = std::clamp(row, 0, rowCount() - 1);
}

const PageRow* ListPager::highlightedRow() const {
    return m_highlighted >= 0 && m_highlighted < rowCount() ? &m_rows[m_highlighted] : nullptr;
}

void ListPager::clear() {
    m_rows.clear();
    m_highlighted = -1;
}

void ListPager::copyHighlighted(Record& into) const {
    if (const PageRow* row = highlightedRow())
        into = row->record;
    else
        into.clear();
}

StoreError ListPager::read(bool forward, Record& into) {
    ++m_reads;
    return forward ? m_view->next(into) : m_view->previous(into);
}

StoreError ListPager::fill(int n, bool forward, int* unread) {
    std::int64_t skip = 0;
    if (!m_rows.empty()) {
        const Record& edge = forward ? m_rows.back().record : m_rows.front().record;
        if (StoreError rc = m_view->resetAt(edge))
            return rc;
        skip = edge.rowId();
    }
    Record rec(m_table);
    StoreError rc;
    while (n > 0) {
        rc = read(forward, rec);
        if (rc == Err::NoRecord) {
            rc = {};
            break;
        }
        if (rc)
            break;
        if (skip && rec.rowId() == skip) {
            skip = 0;
            continue;
        }
        skip = 0;
        if (rowCount() >= m_visible) {
            if (forward)
                m_rows.pop_front();
            else
                m_rows.pop_back();
        }
        if (forward)
            m_rows.push_back(PageRow{rec});
        else
            m_rows.push_front(PageRow{rec});
        --n;
    }
    if (unread)
        *unread = n;
    return rc;
}

StoreError ListPager::scrollUp() {
    if (m_rows.empty())
        return {};
    if (m_highlighted > 0) {
        --m_highlighted;
        return {};
    }
    return fill(1, false);
}

StoreError ListPager::scrollDown() {
    if (m_rows.empty())
        return {};
    if (m_highlighted < rowCount() - 1) {
        ++m_highlighted;
        return {};
    }
    return fill(1, true);
}

StoreError ListPager::pageUp() {
    if (m_rows.empty())
        return {};
    int unread = 0;
    const StoreError rc = fill(m_visible, false, &unread);
    setHighlighted(m_highlighted - unread);
    return rc;
}

StoreError ListPager::pageDown() {
    if (m_rows.empty())
        return {};
    int unread = 0;
    const StoreError rc = fill(m_visible, true, &unread);
    setHighlighted(m_highlighted + unread);
    return rc;
}

StoreError ListPager::scrollTop() {
    if (m_rows.empty())
        return {};
    return refreshFromTop();
}

StoreError ListPager::scrollBottom() {
    if (m_rows.empty())
        return {};
    return refreshFromEnd();
}

StoreError ListPager::locateByKeyValue(const Record& keyValues) {
    clear();
    if (StoreError rc = m_view->setAt(keyValues))
        return rc;
    return refreshFromFirstRead();
}

StoreError ListPager::locateByPosition(const Record& rec) {
    clear();
    if (StoreError rc = m_view->resetAt(rec))
        return rc;
    return refreshFromFirstRead();
}

StoreError ListPager::refreshFromFirstRead() {
    // The record the view reads first becomes the top row; none (the place lies after the
    // last record) shows the last page.
    Record first(m_table);
    const StoreError rc = read(true, first);
    if (rc == Err::NoRecord)
        return refresh(Manner::FromEnd, nullptr);
    if (rc)
        return rc;
    return refresh(Manner::FromPosition, &first);
}

StoreError ListPager::refreshFromPage() {
    if (m_rows.empty())
        return refresh(Manner::FromTop, nullptr);
    return refresh(Manner::FromPage, nullptr);
}

StoreError ListPager::refreshFromTop() {
    return refresh(Manner::FromTop, nullptr);
}

StoreError ListPager::refreshFromEnd() {
    return refresh(Manner::FromEnd, nullptr);
}

void ListPager::removeHighlightedRow() {
    if (highlightedRow()) {
        m_rows.erase(m_rows.begin() + m_highlighted);
        // The row that followed becomes the highlighted one; after the last, the new last.
        if (m_highlighted >= rowCount())
            m_highlighted = rowCount() - 1;
    }
}

StoreError ListPager::refresh(Manner manner, const Record* anchor) {
    std::int64_t highlightedPosition = 0;
    StoreError rc;
    switch (manner) {
    case Manner::FromPosition:
        highlightedPosition = anchor->rowId();
        rc = m_view->resetAt(*anchor);
        break;
    case Manner::FromPage: {
        const PageRow& keep = m_highlighted >= 0 && m_highlighted < rowCount()
                                  ? m_rows[m_highlighted]
                                  : m_rows.back();
        highlightedPosition = keep.record.rowId();
        rc = m_view->resetAt(m_rows.front().record);
        break;
    }
    case Manner::FromTop:
        rc = m_view->set();
        break;
    case Manner::FromEnd:
        rc = m_view->setToEnd();
        break;
    }
    if (rc)
        return rc;

    clear();
    const bool forward = manner != Manner::FromEnd;
    int unread = 0;
    if ((rc = fill(m_visible, forward, &unread)))
        return rc;
    if (highlightedPosition && unread > 0) {
        // The view ended before the page was full: fill the rest from the other side.
        if (m_rows.empty() && (rc = m_view->setToEnd()))
            return rc;
        if ((rc = fill(unread, false)))
            return rc;
    }
    if (m_rows.empty()) {
        m_highlighted = -1;
        return {};
    }
    m_highlighted = manner == Manner::FromEnd ? rowCount() - 1 : 0;
    if (highlightedPosition) {
        m_highlighted = rowCount() - 1;
        for (int i = 0; i < rowCount(); ++i)
            if (m_rows[i].record.rowId() == highlightedPosition) {
                m_highlighted = i;
                break;
            }
    }
    return {};
}

StoreError ListPager::firstAndLast(Record& first, Record& last) {
    // The step table spans the records the list can show, so the ends use the list's view.
    StoreError rc = m_view->setToEnd();
    if (!rc)
        rc = read(false, last);
    if (!rc)
        rc = m_view->set();
    if (!rc)
        rc = read(true, first);
    return rc;
}

} // namespace lurm
