#include "lists/list_controller.h"

#include "data/store.h"

#include <tuple>

namespace lurm {

ListController::ListController(std::unique_ptr<ListPager> pager, Setup setup)
    : m_pager(std::move(pager)), m_setup(std::move(setup)),
      m_current(m_setup.openAt ? *m_setup.openAt : Record(m_pager->table())) {
    if (m_setup.steps == StepMethod::Names)
        m_steps = nameSteps();
}

int ListController::keyField() const {
    return tableDef(m_pager->table()).keys[m_pager->key()].components.front();
}

void ListController::followHighlighted() {
    if (m_pager->isEmpty())
        return;
    copyHighlighted();
    updateThumb();
}

bool ListController::takeHighlighted() {
    if (m_pager->isEmpty())
        return false;
    copyHighlighted();
    if (Store::instance().reget(m_current, m_pager->highlightedRow()->record.rowId()) != 0) {
        // Gone meanwhile: the page's copy stays, so that a re-read seeks its neighbour.
        copyHighlighted();
        return false;
    }
    // Watching a record just read does not fail.
    std::ignore = Store::instance().watch(m_current);
    return true;
}

ListAnswer ListController::refresh(bool forced) {
    if (m_opened && !forced) {
        copyHighlighted();
        return shown();
    }
    const bool first = !m_opened;
    m_opened = true;
    takeHighlighted();
    // An empty page has no record to stay at; anything else is read again around the
    // list's record, which another writer may have changed or deleted meanwhile.
    const bool fromTop = first ? !m_setup.opensAtRecord : m_pager->isEmpty();
    return reloaded(fromTop ? m_pager->refreshFromTop() : m_pager->locateByKeyValue(m_current));
}

StoreError ListController::move(Scroll how) {
    switch (how) {
    case Scroll::LineUp:
        return m_pager->scrollUp();
    case Scroll::LineDown:
        return m_pager->scrollDown();
    case Scroll::PageUp:
        return m_pager->pageUp();
    case Scroll::PageDown:
        return m_pager->pageDown();
    case Scroll::Top:
        return m_pager->scrollTop();
    case Scroll::Bottom:
        return m_pager->scrollBottom();
    }
    return {};
}

ListAnswer ListController::scroll(Scroll how, int times) {
    if (m_pager->isEmpty())
        return {};
    for (int i = 0; i < times; ++i)
        if (const StoreError rc = move(how))
            return failed(rc);
    return shown();
}

bool ListController::highlightedKeyStartsWith(QChar c) const {
    const PageRow* row = m_pager->highlightedRow();
    const QString key = row ? keyText(row->record) : QString();
    return !key.isEmpty() && key.at(0).toUpper() == c.toUpper();
}

StoreError ListController::seek(const QString& prefix) {
    Record keyValues(m_pager->table());
    putKey(keyValues, prefix);
    return m_pager->locateByKeyValue(keyValues);
}

ListAnswer ListController::locate(QChar typed) {
    if (m_pager->isEmpty())
        return {};
    // Typing the same letter again walks the records that begin with it; after the last
    // of them the seek goes back to the first.
    if (highlightedKeyStartsWith(typed)) {
        if (const StoreError rc = m_pager->scrollDown())
            return failed(rc);
        copyHighlighted();
    }
    if (!highlightedKeyStartsWith(typed))
        if (const StoreError rc = seek(QString(typed)))
            return failed(rc);
    return shown();
}

ListAnswer ListController::releaseThumb(int position) {
    if (m_pager->isEmpty())
        return {};
    StoreError rc;
    if (position <= 1) {
        rc = m_pager->scrollTop();
    } else if (position >= stepCount) {
        rc = m_pager->scrollBottom();
    } else if (m_steps.isBuilt()) {
        Record keyValues(m_pager->table());
        putStepValue(keyValues, position);
        rc = m_pager->locateByKeyValue(keyValues);
    }
    return rc ? failed(rc) : shown();
}

ListAnswer ListController::afterForm(Request request, Response response) {
    StoreError rc;
    if (response == Response::Completed && request == Request::Delete) {
        m_pager->removeHighlightedRow();
        rc = m_pager->refreshFromPage();
    } else if (response == Response::Completed) {
        rc = m_pager->locateByPosition(m_current);
    } else {
        rc = m_pager->refreshFromPage();
    }
    return reloaded(rc);
}

ListAnswer ListController::reloaded(StoreError rc) {
    if (rc)
        return failed(rc);
    copyHighlighted();
    if (m_reloadStep)
        if (StoreError step = m_reloadStep(); step.failed())
            return failed(step);
    // A step table that cannot be read is reported, but the page read is still shown.
    const StoreError steps = rebuildSteps();
    updateThumb();
    return shown(steps);
}

StoreError ListController::rebuildSteps() {
    if (m_setup.steps == StepMethod::Names || m_setup.steps == StepMethod::Ends)
        return {}; // the fixed table is never rebuilt; the ends need none
    Record first(m_pager->table()), last(m_pager->table());
    const StoreError rc = m_pager->firstAndLast(first, last);
    if (rc == Err::NoRecord)
        return {};
    if (rc)
        return rc;
    const int field = keyField();
    if (m_setup.steps == StepMethod::Numbers)
        m_steps = numberSteps(first.number(field), last.number(field));
    else
        m_steps = stringSteps(first.text(field), last.text(field), first.def().fields[field].width);
    return {};
}

void ListController::updateThumb() {
    const PageRow* row = m_pager->highlightedRow();
    if (!row || !m_pager->isFull()) {
        m_thumb = 0;
        return;
    }
    if (m_setup.steps == StepMethod::Ends) {
        // No steps: the first page shows 0, the last 100 and any other 50. The ends are
        // only read for this, so a failure keeps the thumb where it was.
        Record first(m_pager->table()), last(m_pager->table());
        if (m_pager->firstAndLast(first, last) != Err::None)
            return;
        m_thumb = m_pager->rows().front().record.rowId() == first.rowId() ? 0
                  : m_pager->rows().back().record.rowId() == last.rowId() ? 100
                                                                          : 50;
        return;
    }
    const Record& rec = row->record;
    const int field = keyField();
    if (rec.def().fields[field].type == FieldType::String)
        m_thumb = thumbPosition(m_steps, rec.text(field));
    else
        m_thumb = thumbPosition(m_steps, rec.number(field));
}

QString ListController::keyText(const Record& rec) const {
    const int field = keyField();
    if (rec.def().fields[field].type == FieldType::String)
        return rec.text(field);
    return QString::number(rec.number(field));
}

void ListController::putKey(Record& keyValues, const QString& text) const {
    const int field = keyField();
    if (keyValues.def().fields[field].type == FieldType::String)
        keyValues.setText(field, text);
    else
        keyValues.setNumber(field,
                            text.size() == 1 && text.at(0).isDigit() ? text.at(0).digitValue() : 0);
}

void ListController::putStepValue(Record& keyValues, int entry) const {
    const int field = keyField();
    if (m_steps.kind() == StepTable::Kind::Numbers)
        keyValues.setNumber(field, m_steps.number(entry));
    else
        keyValues.setText(field, m_steps.text(entry));
}

ListAnswer ListController::shown(StoreError error) const {
    return ListAnswer{.error = error, .show = true, .row = m_pager->highlighted()};
}

ListAnswer ListController::failed(StoreError error) {
    return ListAnswer{.error = error, .show = false, .row = -1};
}

} // namespace lurm
