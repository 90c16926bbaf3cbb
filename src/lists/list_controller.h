#pragma once
// What a list window does, without the window: the page of records, the step table and
// the thumb position over it, the highlighted record, and what the user's scrolling,
// typing and dragging do to them. The list engine (engine/list_engine.h) turns keys and clicks
// into these calls and shows what they answer, so that all of this is tested without
// windows.

#include "lists/exchange.h"
#include "lists/list_description.h"
#include "lists/list_pager.h"
#include "lists/steps.h"

#include <QChar>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace lurm {

// What one step of the list came to, for the window to show.
struct ListAnswer {
    // The store's error code of a read that failed, 0 when none did. The window reports it
    // and closes.
    StoreError error;
    // The page is to be shown again. False when the step did nothing (an empty page) or a
    // read failed before the page was whole; a failure after it (the step table) still
    // shows the page.
    bool show = false;
    // The page's row to highlight; -1 for an empty page or a page not shown.
    int row = -1;
};

// The moves of the page that the keys, the wheel and the scroll bar's arrows make.
enum class Scroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom };

class ListController {
public:
    // How the list opens and how its thumb maps onto the key.
    struct Setup {
        StepMethod steps = StepMethod::Strings;
        // The highlighted record before the first read; none: a blank record.
        std::optional<Record> openAt;
        // A pick list opens at the first record not less than openAt; any other list at
        // its first record.
        bool opensAtRecord = false;
    };

    ListController(std::unique_ptr<ListPager> pager, Setup setup);

    const ListPager& pager() const { return *m_pager; }
    const StepTable& steps() const { return m_steps; }
    // The thumb's position for the highlighted record: 0..100, 101 past the last step.
    int thumb() const { return m_thumb; }
    // The list's own copy of the highlighted record: what a pick list hands back, and the
    // record a form is given (and fills after an insert or change).
    const Record& current() const { return m_current; }
    Record& current() { return m_current; }
    bool isEmpty() const { return m_pager->isEmpty(); }
    // True once the first page has been read.
    bool hasOpened() const { return m_opened; }

    // The number of rows the window shows; set before every step that reads.
    void setVisibleRows(int n) { m_pager->setVisibleRows(n); }
    // Runs after every re-read of the page, before the window shows it: what the window
    // computes besides the rows (counts, totals). Returns no error, or a read error.
    void setReloadStep(std::function<StoreError()> step) { m_reloadStep = std::move(step); }

    // The row the user highlighted in the window.
    void highlightRow(int row) { m_pager->setHighlighted(row); }
    // The highlighted row becomes the list's record (cleared for an empty page).
    void copyHighlighted() { m_pager->copyHighlighted(m_current); }
    // As copyHighlighted(), and the thumb follows it; nothing for an empty page.
    void followHighlighted();
    // Copies the highlighted row and re-reads it from the store, watched, so that a form
    // saving it notices another station's change. False when the page is empty or the
    // record is gone (the list's record is then the page's copy).
    bool takeHighlighted();

    // Not forced, and once opened: only takes the highlighted row. Otherwise reads the
    // page again around the list's record (the first time: at the top, or at openAt for a
    // pick list), runs the reload step and rebuilds the steps and the thumb.
    ListAnswer refresh(bool forced);
    // Moves the highlight or the page `times` times (the wheel's lines); nothing on an
    // empty page.
    ListAnswer scroll(Scroll how, int times = 1);
    // The locator: a character typed over the list goes to the next record whose key
    // begins with it, or else to the first record whose key is not less than it.
    ListAnswer locate(QChar typed);
    // The thumb let go at `position` (0..100): the ends go to the top and the bottom,
    // any other position to the first record not less than its step's key value.
    ListAnswer releaseThumb(int position);
    // After the form called with `request` ended with `response`: a completed delete
    // shows the row after the deleted one, a completed insert or change the record the
    // form stored, anything else the same page read again.
    ListAnswer afterForm(Request request, Response response);

    // The first component of the list's key in `rec`, as text (the locator compares it).
    QString keyText(const Record& rec) const;
    // Puts `text` into the first component of the list's key; the others stay lowest, so
    // that a seek goes to the first record whose key begins with it. A number key takes a
    // single digit as its value, and anything else as 0.
    void putKey(Record& keyValues, const QString& text) const;
    // Puts the key value of step `entry` (1..100) into `keyValues`.
    void putStepValue(Record& keyValues, int entry) const;

private:
    int keyField() const;
    bool highlightedKeyStartsWith(QChar c) const;
    StoreError move(Scroll how);
    StoreError seek(const QString& prefix);
    // After a page read that returned `rc`: the reload step, the steps and the thumb.
    ListAnswer reloaded(StoreError rc);
    StoreError rebuildSteps();
    void updateThumb();
    ListAnswer shown(StoreError error = {}) const;
    static ListAnswer failed(StoreError error);

    std::unique_ptr<ListPager> m_pager;
    Setup m_setup;
    Record m_current;
    StepTable m_steps;
    int m_thumb = 0;
    bool m_opened = false;
    std::function<StoreError()> m_reloadStep;
};

} // namespace lurm
