#include "shell/windows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <coroutine>
#include <exception>
#include <map>
#include <memory>
#include <vector>

namespace lurm {

namespace {

const char* const closedProperty = "lurmClosed";
const char* const closeDeferredProperty = "lurmCloseDeferred";

QPointer<QMdiArea>& areaSlot() {
    static QPointer<QMdiArea> area;
    return area;
}

// Coroutines waiting for a window to close, keyed by the window. They are resumed
// synchronously when the close is accepted, so that they run while the window (and its
// geometry) still exists.
std::map<const QObject*, std::vector<std::coroutine_handle<>>>& closeWaiters() {
    static std::map<const QObject*, std::vector<std::coroutine_handle<>>> waiters;
    return waiters;
}

void resumeAll(std::vector<std::coroutine_handle<>> handles) {
    for (std::coroutine_handle<> h : handles)
        h.resume();
}

// Coroutines waiting for a deferred close to be decided, keyed by the window. They are
// resumed from the event loop: one that goes on to end the application must not delete
// the window inside its own close event.
std::map<const QObject*, std::vector<std::coroutine_handle<>>>& decisionWaiters() {
    static std::map<const QObject*, std::vector<std::coroutine_handle<>>> waiters;
    return waiters;
}

void closeDecided(const QObject* window) {
    auto it = decisionWaiters().find(window);
    if (it == decisionWaiters().end())
        return;
    for (std::coroutine_handle<> h : std::exchange(it->second, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), [h] { h.resume(); });
    decisionWaiters().erase(it);
}

// Records that `window` is closed and resumes whoever waits for it. `alive` is false
// when the object is already being destroyed as a QObject (only its address is used).
void markClosed(QObject* window, bool alive) {
    if (alive) {
        if (window->property(closedProperty).toBool())
            return;
        window->setProperty(closedProperty, true);
    }
    closeDecided(window);
    auto& waiters = closeWaiters();
    auto it = waiters.find(window);
    if (it == waiters.end())
        return;
    std::vector<std::coroutine_handle<>> handles = std::move(it->second);
    waiters.erase(it);
    resumeAll(std::move(handles));
}

// The MDI child that openChild creates: it tells the waiters when its close has been
// accepted, and also when it is destroyed without having been closed.
class ChildWindow : public QMdiSubWindow {
public:
    ChildWindow() = default;
    ~ChildWindow() override { markClosed(this, true); }

protected:
    void closeEvent(QCloseEvent* event) override {
        QMdiSubWindow::closeEvent(event);
        if (event->isAccepted())
            markClosed(this, true);
    }
};

// A top-level window around the content, used when there is no MDI area. It mirrors
// the MDI child: the content may refuse the close, and the content's caption and icon
// are the window's.
class TopLevelHost : public QWidget {
public:
    explicit TopLevelHost(QWidget* content) : m_content(content) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        setWindowTitle(content->windowTitle());
        setWindowIcon(content->windowIcon());
        setAttribute(Qt::WA_DeleteOnClose);
        content->installEventFilter(this);
    }
    ~TopLevelHost() override { markClosed(this, true); }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_content && !m_content->close()) {
            event->ignore();
            return;
        }
        event->accept();
        markClosed(this, true);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_content) {
            if (event->type() == QEvent::WindowTitleChange)
                setWindowTitle(m_content->windowTitle());
            else if (event->type() == QEvent::WindowIconChange)
                setWindowIcon(m_content->windowIcon());
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_content;
};

// Watches a window that was not opened by openChild (a dialog, a message box): it counts
// as closed when it is hidden after a close event, or when it is destroyed.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
        QObject::connect(window, &QObject::destroyed,
                         [](QObject* gone) { markClosed(gone, false); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close)
            m_closing = true;
        else if (event->type() == QEvent::Hide && m_closing)
            markClosed(watched, true);
        else if (event->type() == QEvent::Show)
            m_closing = false;
        return false;
    }

private:
    bool m_closing = false;
};

void watch(QWidget* window) {
    if (dynamic_cast<ChildWindow*>(window) || dynamic_cast<TopLevelHost*>(window))
        return;
    if (window->findChild<CloseWatcher*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new CloseWatcher(window);
}

struct CloseAwaiter {
    QPointer<QWidget> window;
    bool await_ready() const noexcept { return isClosed(window); }
    void await_suspend(std::coroutine_handle<> h) { closeWaiters()[window.data()].push_back(h); }
    void await_resume() const noexcept {}
};

bool isCloseDeferred(const QWidget* window) {
    return window && window->property(closeDeferredProperty).toBool();
}

struct DecisionAwaiter {
    QPointer<QWidget> window;
    bool await_ready() const noexcept { return isClosed(window) || !isCloseDeferred(window); }
    void await_suspend(std::coroutine_handle<> h) { decisionWaiters()[window.data()].push_back(h); }
    void await_resume() const noexcept {}
};

// Resumes once, on the dialog's finished() or on its destruction, whichever comes first.
struct FinishedAwaiter {
    explicit FinishedAwaiter(QDialog* d) : dialog(d) {}
    QPointer<QDialog> dialog;
    int result = 0;
    bool done = false;
    QMetaObject::Connection onFinished;
    QMetaObject::Connection onDestroyed;

    bool await_ready() const noexcept { return !dialog; }
    void await_suspend(std::coroutine_handle<> h) {
        onFinished =
            QObject::connect(dialog, &QDialog::finished, [this, h](int r) { finish(r, h); });
        onDestroyed = QObject::connect(dialog, &QObject::destroyed, [this, h] { finish(0, h); });
    }
    void finish(int r, std::coroutine_handle<> h) {
        if (std::exchange(done, true))
            return;
        QObject::disconnect(onFinished);
        QObject::disconnect(onDestroyed);
        result = r;
        h.resume(); // may destroy this awaiter: nothing of it is used afterwards
    }
    int await_resume() const noexcept { return result; }
};

// The running screens: their count, and who waits for it to reach zero.
struct ScreenRegistry {
    int running = 0;
    std::vector<std::coroutine_handle<>> waitingForNone;
};

ScreenRegistry& screens() {
    static ScreenRegistry registry;
    return registry;
}

struct NoScreensAwaiter {
    bool await_ready() const noexcept { return screens().running == 0; }
    void await_suspend(std::coroutine_handle<> h) { screens().waitingForNone.push_back(h); }
    void await_resume() const noexcept {}
};

// The function object is held in the coroutine frame (the parameter is copied there),
// so a lambda's captures live as long as the screen runs.
QCoro::Task<void> runScreen(std::shared_ptr<std::function<QCoro::Task<void>()>> screen) {
    ++screens().running;
    try {
        co_await (*screen)();
    } catch (const std::exception& e) {
        qWarning() << "screen ended by an exception:" << e.what();
    } catch (...) {
        qWarning() << "screen ended by an exception";
    }
    if (--screens().running == 0)
        resumeAll(std::exchange(screens().waitingForNone, {}));
}

// A window designed at a fixed place (the builder notes it as "lurmPosition", in pixels)
// opens there; the others where the system puts them.
void moveToDesignedPosition(QWidget* window, const QWidget* content) {
    const QVariant at = content->property("lurmPosition");
    if (at.isValid())
        window->move(at.toPoint());
}

// A child lies inside the visible work area of the frame, and wholly inside it where it
// fits: a window placed partly outside would hide its buttons, its menu or its caption.
// One larger than the area opens at the area's top-left corner.
void keepInsideWorkArea(QMdiSubWindow* child, const QMdiArea* area) {
    const QSize room = area->viewport()->size();
    if (room.isEmpty() || child->isMaximized())
        return;
    if (child->width() > room.width() || child->height() > room.height()) {
        child->move(0, 0);
        return;
    }
    child->move(std::clamp(child->x(), 0, room.width() - child->width()),
                std::clamp(child->y(), 0, room.height() - child->height()));
}

} // namespace

QMdiArea* mdiArea() {
    return areaSlot().data();
}

void setMdiArea(QMdiArea* area) {
    areaSlot() = area;
}

QMdiSubWindow* openChild(QWidget* content) {
    if (QMdiArea* area = mdiArea()) {
        auto* child = new ChildWindow;
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->setWidget(content);
        if (!content->windowIcon().isNull())
            child->setWindowIcon(content->windowIcon());
        area->addSubWindow(child);
        child->resize(child->sizeHint());
        moveToDesignedPosition(child, content);
        child->show();
        keepInsideWorkArea(child, area);
        return child;
    }
    auto* host = new TopLevelHost(content);
    host->resize(host->sizeHint());
    moveToDesignedPosition(host, content);
    host->show();
    host->activateWindow();
    return nullptr;
}

void keepWhole(QWidget* widget) {
    auto* child = qobject_cast<QMdiSubWindow*>(outerWindow(widget));
    if (child && child->mdiArea())
        keepInsideWorkArea(child, child->mdiArea());
}

QSize childWindowSize(QMdiArea* area, QSize content) {
    // The area sets the margins of its frame on a child as it is added: a hidden probe
    // reads them.
    auto* probe = new QMdiSubWindow;
    probe->setWidget(new QWidget);
    area->addSubWindow(probe);
    const QMargins m = probe->contentsMargins();
    area->removeSubWindow(probe);
    delete probe;
    return content + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QWidget* outerWindow(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w))
            return w;
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

bool isClosed(QWidget* widget) {
    QWidget* window = outerWindow(widget);
    return !window || window->property(closedProperty).toBool();
}

QCoro::Task<void> untilClosed(QWidget* widget) {
    QPointer<QWidget> window = outerWindow(widget);
    if (!window || isClosed(window))
        co_return;
    watch(window);
    // Named awaiters, not temporaries: GCC 12 mishandles the lifetime of non-trivial
    // temporaries inside co_await expressions.
    CloseAwaiter closed{window};
    co_await closed;
}

void closeDeferred(QWidget* widget) {
    if (QWidget* window = outerWindow(widget))
        window->setProperty(closeDeferredProperty, true);
}

void closeAbandoned(QWidget* widget) {
    QWidget* window = outerWindow(widget);
    if (!window)
        return;
    window->setProperty(closeDeferredProperty, false);
    closeDecided(window);
}

QCoro::Task<bool> closeOutcome(QWidget* widget) {
    QPointer<QWidget> window = outerWindow(widget);
    DecisionAwaiter decided{window};
    co_await decided;
    co_return isClosed(window);
}

QCoro::Task<int> untilFinished(QDialog* dialog) {
    FinishedAwaiter finished{dialog};
    co_return co_await finished;
}

CallerDisabled::CallerDisabled(QWidget* caller) : m_window(outerWindow(caller)) {
    if (!m_window)
        return;
    m_wasEnabled = m_window->isEnabled();
    m_window->setEnabled(false);
}

CallerDisabled::~CallerDisabled() {
    if (!m_window || isClosed(m_window))
        return;
    m_window->setEnabled(m_wasEnabled);
    if (auto* child = qobject_cast<QMdiSubWindow*>(m_window.data()); child && child->mdiArea())
        child->mdiArea()->setActiveSubWindow(child);
    else {
        m_window->raise();
        m_window->activateWindow();
    }
}

void startScreen(std::function<QCoro::Task<void>()> screen) {
    auto task = runScreen(std::make_shared<std::function<QCoro::Task<void>()>>(std::move(screen)));
    Q_UNUSED(task); // the coroutine frame lives on until the screen ends
}

int runningScreens() {
    return screens().running;
}

QCoro::Task<void> allScreensEnded() {
    NoScreensAwaiter none;
    co_await none;
}

} // namespace lurm
