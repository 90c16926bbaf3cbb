#pragma once
// How screens open their windows and wait for them, all on the one GUI thread.
//
// A screen is a coroutine started with startScreen(); it opens its window with
// openChild(), and co_awaits untilClosed() (or the events of its engine) instead of
// running an event loop of its own. A caller that opens a form, a pick list or a dialog
// keeps a CallerDisabled alive while it awaits the callee, so that only the caller is
// blocked and every other window stays usable.

#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

class QDialog;
class QSize;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace lurm {

// The frame's MDI area; nullptr when there is no frame (tests, tools).
QMdiArea* mdiArea();
void setMdiArea(QMdiArea* area);

// Shows `content` as a child window of the frame, or as a top-level window when there
// is no MDI area. The window takes its caption from the content's window title and is
// deleted (with the content) after it closes. Returns the MDI child, or nullptr in the
// top-level case.
QMdiSubWindow* openChild(QWidget* content);

// Moves the MDI child of `widget` so that it lies wholly inside the frame's work area;
// one larger than the area goes to its top-left corner, and the area's scroll bars
// reach the rest. Nothing for a window that is not an MDI child, or is maximised.
void keepWhole(QWidget* widget);

// The size of an MDI child of `area` whose content is `content` large: the content with
// the frame and caption that the area draws around it.
QSize childWindowSize(QMdiArea* area, QSize content);

// The window that the user sees for `widget`: its MDI child if it has one, else its
// top-level window.
QWidget* outerWindow(QWidget* widget);

// Completes when the window of `widget` (see outerWindow) has been closed; the close
// has been accepted but the window still exists, so its geometry can be saved right
// after the co_await. Completes at once for a window that is already closed. The
// window is deleted later by the event loop; do not delete it yourself.
QCoro::Task<void> untilClosed(QWidget* widget);

// True once the window of `widget` has been closed (or it no longer exists).
bool isClosed(QWidget* widget);

// A window that asks the user before it closes (work not saved yet) refuses the close
// event, calls closeDeferred() and asks; once answered it either closes itself or calls
// closeAbandoned(). Whoever asked for the close (the frame ending the application)
// awaits closeOutcome() to go on or give up.
void closeDeferred(QWidget* widget);
void closeAbandoned(QWidget* widget);
// After a refused close: completes with true once the window of `widget` has closed,
// false once its close was abandoned, and false at once when no close is deferred.
// It completes from the event loop, never from inside the window's close.
QCoro::Task<bool> closeOutcome(QWidget* widget);

// Completes with the dialog's result when a dialog opened with open() (or show())
// finishes, or with 0 if it is destroyed first. The dialog is not deleted.
QCoro::Task<int> untilFinished(QDialog* dialog);

// Disables the caller's window while a callee runs; on destruction re-enables it and
// makes it the active window again (if it still exists).
class CallerDisabled {
public:
    explicit CallerDisabled(QWidget* caller);
    ~CallerDisabled();
    CallerDisabled(const CallerDisabled&) = delete;
    CallerDisabled& operator=(const CallerDisabled&) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasEnabled = true;
};

// Starts a screen and returns at once. The function object (with its captures) and its
// coroutine are kept alive until the coroutine ends; the frame neither waits for it nor
// keeps a handle, and may start the same screen again.
void startScreen(std::function<QCoro::Task<void>()> screen);

// How many screens started with startScreen are still running.
int runningScreens();

// Completes when no screen started with startScreen is running any more.
QCoro::Task<void> allScreensEnded();

} // namespace lurm
