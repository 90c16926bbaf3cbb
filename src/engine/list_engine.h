#pragma once
// The list engine: one table in the order of one key in a list window, paged as the
// user scrolls, with the locator, the thumb, the popup menu and the buttons that call
// the list's record form or hand the highlighted record back to the caller.
//
// A list reads its page again when its window is entered, and when another station
// changed its table (TableChanges), keeping the highlighted record.
//
// A screen runs a list with runList(); it completes when the window is closed. What the
// list does without its window is in the list controller (list_controller.h); the engine
// turns the window's events into its calls and shows what they answer.

#include "lists/list_controller.h"
#include "lists/list_description.h"
#include "shell/window_builder.h"

#include <QObject>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QKeyEvent;
class QMenu;
class QTimer;

namespace lurm {

class PageModel;

// Runs the list described by `d`. `request` is 0 for a list started from the menu and 4
// to pick a record; `caller` (may be null) is disabled while the list is open.
// Completes with the record picked, or nothing when the list was closed without a pick.
QCoro::Task<std::optional<Record>> runList(ListDescription d, Request request = Request::None,
                                           QWidget* caller = nullptr);

// Request and response values of the exchange between a caller and what it calls.

// The engine behind one open list window. Public for tests, which drive the window.
class ListEngine : public QObject {
    Q_OBJECT
public:
    ListEngine(const ListDescription& d, Request request, LayoutWindow* window);
    ~ListEngine() override;

    // Reads the first page (the window's first activation does it otherwise).
    void start();
    // Completes when no action of the list (a form it called) is still running.
    QCoro::Task<void> finished();
    Response response() const { return m_response; }
    // The highlighted record as the list last read it (the record picked, once closed).
    const Record& picked() const { return m_controller->current(); }

    LayoutWindow* window() const { return m_window; }
    QTableView* listControl() const { return m_list; }
    QScrollBar* scrollBar() const { return m_bar; }
    const ListController& controller() const { return *m_controller; }
    const ListPager& pager() const { return m_controller->pager(); }
    const StepTable& steps() const { return m_controller->steps(); }
    int thumb() const { return m_controller->thumb(); }
    PageModel* model() const { return m_model; }
    // The texts of the popup menu as it would be offered now ('~' marks a greyed item).
    QStringList popupTexts() const;
    // True while a button's action (a form call) runs.
    bool busy() const { return m_running > 0; }
    // Makes this list, a companion in the window of `owner`, wait for the owner's forms
    // and actions as for its own before it reads its page again for another station's
    // change.
    void followActionsOf(ListEngine* owner);

    // How long announcements of changes are gathered before the page is read again.
    static constexpr int changeDelayMs = 200;

Q_SIGNALS:
    void actionEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Button { Select, Insert, Change, Delete, Close };

    const ListDescription& m_d;
    bool selectMode() const { return m_entryRequest == Request::Select; }
    // The number of the window's button for `b` (0: the window has none).
    int controlNumber(Button b) const;
    // Whether the station's user may make the write that `b` starts on the listed table
    // (users/rights.h); a button they may not use stays disabled.
    bool mayUse(Button b) const;
    // Whether they may use the extra actions, which write the listed table.
    bool mayUseActions() const;

    void setUpControls();
    // The window's buttons, which belong to its first list (list_actions.cpp).
    void setUpButtons();
    void placeScrollBar();
    int readVisibleRows() const;

    // Events.
    void onKey(QKeyEvent* event, bool& handled);
    void onScrollAction(int action);
    void onThumbReleased();
    void onCurrentRowChanged(int row);
    void onPopup(const QPoint& globalPos);

    // What the controller answers, shown.
    void refreshWindow(bool forced);
    void scrollBy(Scroll how, int times = 1);
    void postNewSelection(bool popup = false);
    void handleNewSelection();
    // Reports the answer's failed read and shows the page if it says so; true if shown.
    bool showAnswer(const ListAnswer& answer);
    void showPage(int row);
    // The row highlighted in the list control becomes the page's highlighted row.
    void takeViewRow();
    void takeHighlighted();
    // After every re-read of the page: the description's reload step, then the bound
    // values. 0, or the step's read error.
    StoreError reloadStep();
    // False for a failed read, which is reported and closes the window.
    bool pagerOk(const StoreError& rc);

    // Another station changed a table: the page is read again once the burst of
    // announcements is over, and not while a form or an action of the window runs (then
    // once it has ended).
    void onTableChanged(Table t);
    void applyChanges();
    bool actionsRunning() const;

    QCoro::Task<void> reportAndClose(StoreError error);
    void closeWindow();

    // The buttons, the popup menu and the forms and actions they start (list_actions.cpp).
    void press(Button b);
    void pressExtra(int number);
    QCoro::Task<void> runButton(Button b);
    QCoro::Task<void> runExtraAction(int number);

    QPointer<LayoutWindow> m_window;
    QPointer<QTableView> m_list;
    QPointer<QScrollBar> m_bar;
    std::unique_ptr<ListController> m_controller;
    PageModel* m_model = nullptr;
    Request m_entryRequest = Request::None;
    Request m_ownRequest = Request::None;
    Response m_response = Response::Cancelled;
    bool m_wasInactive = false; // activation after this re-reads the page
    bool m_selectionPending = false;
    bool m_popupPending = false;
    bool m_closing = false;
    bool m_showingPage = false;
    int m_running = 0; // button actions still running (a form may be open)
    QPointer<QMenu> m_menu;
    std::vector<Table> m_watched;  // the tables whose changes the page shows
    QTimer* m_changes = nullptr;   // gathers the announcements of a burst
    bool m_changesPending = false; // a change came while an action ran
    QPointer<ListEngine> m_owner;  // the window's first list, for a companion
};

} // namespace lurm
