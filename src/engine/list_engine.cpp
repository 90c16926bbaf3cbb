// The list engine behind every list window: its controls, the keys, the wheel, the
// thumb and the popup menu, turned into calls of the list controller, whose answers it
// shows. The controller holds the page and the highlighted record; the buttons and the
// forms they call are in list_actions.cpp.

#include "engine/list_engine.h"

#include "data/filter.h"
#include "data/open.h"
#include "data/store_error.h"
#include "data/table_changes.h"
#include "data/warnings.h"
#include "engine/bound_values.h"
#include "engine/page_model.h"
#include "shell/coro.h"
#include "shell/positions.h"
#include "shell/window_builder.h"
#include "shell/windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <qcoro/qcorosignal.h>

namespace lurm {

namespace {

std::optional<Scroll> scrollOfKey(int key) {
    switch (key) {
    case Qt::Key_Up:
        return Scroll::LineUp;
    case Qt::Key_Down:
        return Scroll::LineDown;
    case Qt::Key_PageUp:
        return Scroll::PageUp;
    case Qt::Key_PageDown:
        return Scroll::PageDown;
    case Qt::Key_Home:
        return Scroll::Top;
    case Qt::Key_End:
        return Scroll::Bottom;
    default:
        return std::nullopt;
    }
}

// The scroll bar's arrows and the clicks beside its thumb; a drag is taken when the thumb
// is let go.
std::optional<Scroll> scrollOfAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return Scroll::LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return Scroll::LineDown;
    case QAbstractSlider::SliderPageStepSub:
        return Scroll::PageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return Scroll::PageDown;
    case QAbstractSlider::SliderToMinimum:
        return Scroll::Top;
    case QAbstractSlider::SliderToMaximum:
        return Scroll::Bottom;
    default:
        return std::nullopt;
    }
}

// Temporaries are kept out of co_await expressions: GCC 12 may destroy them twice.
QCoro::Task<void> warnViewOpenError(StoreError error) {
    QCoro::Task<int> shown = warn(Warning::ViewOpenError, error);
    co_await shown;
}

bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

ListEngine::ListEngine(const ListDescription& d, Request request, LayoutWindow* window)
    : m_d(d), m_window(window), m_entryRequest(request), m_ownRequest(request) {
    CompiledFilter filter;
    if (!d.filter.isEmpty())
        filter =
            compileFilter(d.filter, d.table,
                          d.parameters ? parameterVariables(*d.parameters) : FilterVariables{});
    auto pager =
        std::make_unique<ListPager>(d.table, d.key, filter.ok() ? filter.filter : Filter{});
    if (!filter.ok()) {
        // The list goes on without its filter, as the warning says.
        detach(warnViewOpenError(filter.failure()));
    }
    m_controller = std::make_unique<ListController>(
        std::move(pager), ListController::Setup{.steps = d.steps,
                                                .openAt = d.openAt,
                                                .opensAtRecord = request == Request::Select});
    m_controller->setReloadStep([this] { return reloadStep(); });
    setUpControls();

    // What another station changes in the tables the page shows (its own, and those its
    // reload step reads) is shown without waiting for the user to come back to the window.
    m_watched.push_back(d.table);
    m_watched.insert(m_watched.end(), d.extraTables.begin(), d.extraTables.end());
    m_changes = new QTimer(this);
    m_changes->setSingleShot(true);
    m_changes->setInterval(changeDelayMs);
    connect(m_changes, &QTimer::timeout, this, &ListEngine::applyChanges);
    connect(&TableChanges::instance(), &TableChanges::changed, this, &ListEngine::onTableChanged);
    connect(this, &ListEngine::actionEnded, this, [this] {
        if (m_changesPending)
            QTimer::singleShot(0, this, &ListEngine::applyChanges);
    });
}

ListEngine::~ListEngine() = default;

void ListEngine::setUpControls() {
    m_list = m_window->control<QTableView>(m_d.listControl);
    Q_ASSERT(m_list);
    const QString format = m_window->description().control(m_d.listControl)->format;
    m_model = new PageModel(m_controller->pager(), parseListFormat(format), m_d.columns, this);
    m_model->setHeadingTip(m_d.headingTip);
    m_model->setRowMark(m_d.rowMark);
    m_list->setModel(m_model);
    m_list->setStatusTip(QCoreApplication::translate("StatusBar", "Browsing Records"));
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::NoContextMenu);
    m_list->setShowGrid(false);

    // Column widths in dialog units, resizable where the format says so.
    const QSizeF unit = dialogUnit(m_window);
    QHeaderView* header = m_list->horizontalHeader();
    header->setHighlightSections(false);
    for (int i = 0; i < int(m_model->format().columns.size()); ++i) {
        const ListColumn& c = m_model->format().columns[i];
        header->setSectionResizeMode(i,
                                     c.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
        // A heading wider than its designed column widens the column rather than being cut.
        const int designed = int(c.width * unit.width() + 0.5);
        const int heading = header->fontMetrics().horizontalAdvance(c.heading) + 12;
        m_list->setColumnWidth(i, std::max(designed, heading));
    }
    // The last column takes the rest of the width, so that the highlight spans the row;
    // rows are as compact as the font allows, so that the list shows as many as it can.
    header->setStretchLastSection(true);
    m_list->verticalHeader()->setMinimumSectionSize(1);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // The thumb: a scroll bar over the list's right edge with the positions 0..100.
    m_bar = new QScrollBar(Qt::Vertical, m_list);
    m_bar->setObjectName(QStringLiteral("thumb"));
    m_bar->setAccessibleName(QStringLiteral("Browsing Records"));
    m_bar->setRange(0, 100);
    m_bar->setPageStep(10);
    m_bar->setSingleStep(1);
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->hide();
    connect(m_bar, &QScrollBar::actionTriggered, this, &ListEngine::onScrollAction);
    connect(m_bar, &QScrollBar::sliderReleased, this, &ListEngine::onThumbReleased);

    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_running || m_controller->isEmpty())
            return;
        m_controller->highlightRow(index.row());
        if (selectMode()) {
            press(Button::Select);
            return;
        }
        if (!m_d.updateButtons)
            return;
        m_controller->copyHighlighted();
        press(Button::Change);
        postNewSelection();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentRowChanged(current.row()); });

    m_window->installEventFilter(this);
    if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(outerWindow(m_window)))
        sub->installEventFilter(this);
    // A window destroyed without being closed (the frame going) says so before it deletes
    // its controls, whose last events would otherwise reach a window no longer whole.
    connect(m_window, &QObject::destroyed, this, [this] { m_closing = true; });
    if (m_d.listControl == 1)
        setUpButtons();
}

void ListEngine::start() {
    if (m_controller->hasOpened())
        return;
    // Switching to this list inside the frame re-reads its page, as activating the whole
    // application does: another window may have changed the table meanwhile.
    auto* sub = m_window ? qobject_cast<QMdiSubWindow*>(outerWindow(m_window)) : nullptr;
    if (QMdiArea* area = sub ? sub->mdiArea() : nullptr)
        connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
            if (active != sub) {
                m_wasInactive = true;
            } else if (m_wasInactive && m_controller->hasOpened() && !m_running && !m_closing) {
                m_wasInactive = false;
                refreshWindow(true);
            }
        });
    refreshWindow(false);
    if (m_list)
        m_list->setFocus();
}

QCoro::Task<void> ListEngine::finished() {
    while (m_running > 0)
        co_await qCoro(this, &ListEngine::actionEnded);
}

int ListEngine::readVisibleRows() const {
    if (!m_list)
        return 1;
    const int rowHeight = std::max(1, m_list->verticalHeader()->defaultSectionSize());
    return std::max(1, m_list->viewport()->height() / rowHeight);
}

void ListEngine::placeScrollBar() {
    if (!m_list || !m_bar)
        return;
    const int frame = m_list->frameWidth();
    const int top = frame + m_list->horizontalHeader()->height();
    const int width = m_list->verticalScrollBar()->sizeHint().width();
    m_bar->setGeometry(m_list->width() - frame - width, top, width,
                       std::max(0, m_list->height() - top - frame));
    m_bar->raise();
}

bool ListEngine::eventFilter(QObject* watched, QEvent* event) {
    if (m_closing || !m_window)
        return false;
    if (watched == m_list) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            bool handled = false;
            onKey(static_cast<QKeyEvent*>(event), handled);
            return handled;
        }
        case QEvent::Resize:
            placeScrollBar();
            return false;
        default:
            return false;
        }
    }
    if (m_list && watched == m_list->viewport()) {
        // The viewport's height gives the visible row count: re-read the page when it changes.
        if (event->type() == QEvent::Resize && m_controller->hasOpened() && !m_running &&
            readVisibleRows() != m_controller->pager().visibleRows())
            QTimer::singleShot(0, this, [this] { refreshWindow(true); });
        if (event->type() == QEvent::Wheel && !m_running) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta != 0 && !m_controller->isEmpty())
                scrollBy(delta > 0 ? Scroll::LineUp : Scroll::LineDown,
                         std::max(1, QApplication::wheelScrollLines()));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            const QModelIndex index =
                m_list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (index.isValid())
                m_list->setCurrentIndex(index);
            onPopup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::WindowDeactivate)
        m_wasInactive = true;
    const bool opened = m_controller->hasOpened();
    if (event->type() == QEvent::WindowActivate && opened && m_wasInactive && !m_running) {
        m_wasInactive = false;
        refreshWindow(true); // another window may have changed the table meanwhile
    } else if (event->type() == QEvent::Show && !opened)
        QTimer::singleShot(0, this, &ListEngine::start);
    return false;
}

void ListEngine::onKey(QKeyEvent* e, bool& handled) {
    handled = true;
    if (m_running)
        return;
    m_controller->setVisibleRows(readVisibleRows());
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (isEnter(e)) {
        if (ctrl && m_d.updateButtons && !m_controller->isEmpty()) {
            press(Button::Change);
            postNewSelection();
        } else if (selectMode()) {
            press(Button::Select);
        }
        return;
    }
    if (const std::optional<Scroll> how = scrollOfKey(e->key())) {
        if (!m_controller->isEmpty())
            scrollBy(*how);
        return;
    }
    if (m_d.updateButtons && e->key() == Qt::Key_Insert) {
        press(Button::Insert);
        postNewSelection();
        return;
    }
    if (m_controller->isEmpty())
        return;
    if (m_d.updateButtons && e->key() == Qt::Key_Delete) {
        press(Button::Delete);
        postNewSelection();
        return;
    }
    const QString text = e->text();
    if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace() && !ctrl) {
        showAnswer(m_controller->locate(text.at(0)));
        postNewSelection();
        return;
    }
    handled = false;
}

void ListEngine::onScrollAction(int action) {
    if (m_running || m_controller->isEmpty())
        return;
    m_controller->setVisibleRows(readVisibleRows());
    if (const std::optional<Scroll> how = scrollOfAction(action))
        scrollBy(*how);
}

void ListEngine::onThumbReleased() {
    if (m_running || m_controller->isEmpty() || !m_bar)
        return;
    m_controller->setVisibleRows(readVisibleRows());
    if (showAnswer(m_controller->releaseThumb(m_bar->sliderPosition())))
        postNewSelection();
}

void ListEngine::onCurrentRowChanged(int row) {
    if (m_showingPage || m_running || row < 0)
        return;
    m_controller->highlightRow(row);
    postNewSelection();
}

void ListEngine::scrollBy(Scroll how, int times) {
    m_controller->setVisibleRows(readVisibleRows());
    if (showAnswer(m_controller->scroll(how, times)))
        postNewSelection();
}

void ListEngine::refreshWindow(bool forced) {
    if (!m_window || m_closing)
        return;
    m_controller->setVisibleRows(readVisibleRows());
    // A re-read stays at the row the user highlighted last.
    takeViewRow();
    showAnswer(m_controller->refresh(forced));
}

void ListEngine::postNewSelection(bool popup) {
    m_popupPending = m_popupPending || popup;
    if (m_selectionPending)
        return;
    m_selectionPending = true;
    QTimer::singleShot(0, this, &ListEngine::handleNewSelection);
}

void ListEngine::handleNewSelection() {
    m_selectionPending = false;
    m_popupPending = false;
    if (!m_window || m_closing || m_running)
        return;
    takeViewRow();
    m_controller->followHighlighted();
    refreshWindow(false);
}

bool ListEngine::showAnswer(const ListAnswer& answer) {
    // Reporting a failure may rebuild a damaged key and read the page again, so a page
    // shown after a report shows the row highlighted then.
    const bool reported = !pagerOk(answer.error);
    if (answer.show)
        showPage(reported ? m_controller->pager().highlighted() : answer.row);
    return answer.show;
}

void ListEngine::showPage(int row) {
    if (!m_list)
        return;
    m_showingPage = true;
    m_model->pageChanged();
    if (row >= 0)
        m_list->setCurrentIndex(m_model->index(row, 0));
    m_showingPage = false;

    const bool rows = !m_controller->isEmpty();
    if (m_d.updateButtons) {
        for (Button b : {Button::Change, Button::Delete})
            if (auto* button = m_window->control<QAbstractButton>(controlNumber(b)))
                button->setEnabled(rows && mayUse(b));
    }
    if (m_bar) {
        const bool thumb = rows && m_controller->pager().isFull();
        // The view's own bar, never shown, keeps the thumb's room beside the rows, so
        // that no column lies under the thumb.
        m_list->verticalScrollBar()->hide();
        m_list->setVerticalScrollBarPolicy(thumb ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_bar->setVisible(thumb);
        const QSignalBlocker block(m_bar);
        m_bar->setSliderPosition(std::min(m_controller->thumb(), 100));
        placeScrollBar();
    }
}

void ListEngine::takeViewRow() {
    if (!m_controller->isEmpty() && m_list && m_list->currentIndex().isValid())
        m_controller->highlightRow(m_list->currentIndex().row());
}

void ListEngine::takeHighlighted() {
    takeViewRow();
    m_controller->takeHighlighted();
}

StoreError ListEngine::reloadStep() {
    if (m_d.onReload)
        if (StoreError rc = m_d.onReload(*m_window); rc.failed())
            return rc;
    if (m_d.parameters)
        showParameters(*m_window, *m_d.parameters);
    return {};
}

void ListEngine::followActionsOf(ListEngine* owner) {
    m_owner = owner;
    connect(owner, &ListEngine::actionEnded, this, [this] {
        if (m_changesPending)
            QTimer::singleShot(0, this, &ListEngine::applyChanges);
    });
}

void ListEngine::onTableChanged(Table t) {
    if (std::find(m_watched.begin(), m_watched.end(), t) == m_watched.end())
        return;
    // The first announcement of a burst starts the wait; those that follow join it, so
    // that a long burst still shows within the delay.
    if (!m_changes->isActive())
        m_changes->start();
}

bool ListEngine::actionsRunning() const {
    return m_running > 0 || (m_owner && m_owner->busy());
}

void ListEngine::applyChanges() {
    if (!m_window || m_closing || !m_controller->hasOpened())
        return; // the first read is still to come, and shows the change
    if (actionsRunning()) {
        m_changesPending = true;
        return;
    }
    m_changesPending = false;
    // As an activation does: the page read again around the highlighted record, or its
    // neighbour when another station deleted it.
    refreshWindow(true);
}

bool ListEngine::pagerOk(const StoreError& rc) {
    if (!rc.failed())
        return true;
    detach(reportAndClose(rc));
    return false;
}

QCoro::Task<void> ListEngine::reportAndClose(StoreError error) {
    if (m_closing)
        co_return;
    m_closing = true;
    ++m_running;
    QPointer<ListEngine> self(this);
    // Damaged keys: rebuilt if the user agrees, as at the opening, and the page read again.
    if (error.code == Err::KeysInvalid) {
        const bool rebuilt = co_await offerKeyRebuild(m_d.table, error);
        if (!self)
            co_return;
        if (rebuilt) {
            m_closing = false;
            --m_running;
            refreshWindow(true);
            co_return;
        }
    }
    QCoro::Task<int> shown =
        warn(Warning::ReadError, error, QString::fromLatin1(tableDef(m_d.table).word));
    co_await shown;
    if (!self)
        co_return;
    closeWindow();
    --m_running;
    Q_EMIT actionEnded();
}

void ListEngine::closeWindow() {
    m_closing = true;
    if (m_menu)
        m_menu->close();
    if (QWidget* outer = m_window ? outerWindow(m_window) : nullptr)
        outer->close();
}

QCoro::Task<std::optional<Record>> runList(ListDescription d, Request request, QWidget* caller) {
    std::optional<CallerDisabled> disabled;
    if (caller)
        disabled.emplace(caller);
    std::vector<Table> used{d.table};
    used.insert(used.end(), d.extraTables.begin(), d.extraTables.end());
    for (const ListDescription& companion : d.companions)
        used.push_back(companion.table);
    TableUse tables(used);
    co_await tables.open();
    QPointer<LayoutWindow> window = buildWindow(d.module);
    if (!window)
        co_return std::nullopt;
    ListEngine engine(d, request, window);
    std::vector<std::unique_ptr<ListEngine>> companions;
    for (const ListDescription& companion : d.companions) {
        companions.push_back(std::make_unique<ListEngine>(companion, Request::None, window));
        companions.back()->followActionsOf(&engine);
    }
    if (d.onOpen)
        d.onOpen(*window);
    openLayoutWindow(window);
    co_await untilClosed(window);
    if (window)
        saveLayoutWindowPosition(window);
    co_await engine.finished(); // a form the list called may still be closing
    for (const auto& companion : companions) {
        QCoro::Task<void> ending = companion->finished();
        co_await ending;
    }
    tables.release();
    if (engine.response() != Response::Completed)
        co_return std::nullopt;
    co_return engine.picked();
}

} // namespace lurm
