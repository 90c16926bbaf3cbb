#pragma once
// What screen coroutines share: starting one without waiting for it, and the small
// awaitables they wait with, so that no screen writes its own.
//
// GCC 12 may destroy a non-trivial temporary inside a co_await expression twice (a
// QString made in a conditional argument of an awaited call is freed twice, which the
// address sanitizer reports): awaited calls take named tasks and named arguments
// (QCoro::Task<int> shown = warn(...); co_await shown;), never temporaries built in the
// expression itself.

#include <QObject>
#include <QTimer>
#include <coroutine>
#include <qcoro/qcorotask.h>

namespace lurm {

// Runs a coroutine without waiting for it; QCoro keeps its frame alive until it ends.
inline void detach(QCoro::Task<void> task) {
    Q_UNUSED(task);
}

// Resumes the awaiting coroutine from the event loop, once the events already queued
// (a focus change, a click, repaints) have been dealt with: a long task that awaits it
// between slices keeps every window responsive.
struct NextTurn {
    QObject* context;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        QTimer::singleShot(0, context, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

// Resumes the awaiting coroutine at the next timeout of a repeating timer. The timer
// belongs to the run, so it outlives every wait on it.
class NextTick {
public:
    explicit NextTick(QTimer& timer) : m_timer(timer) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        m_connection = QObject::connect(&m_timer, &QTimer::timeout, [this, h] {
            QObject::disconnect(m_connection);
            h.resume();
        });
    }
    void await_resume() const noexcept {}

private:
    QTimer& m_timer;
    QMetaObject::Connection m_connection;
};

} // namespace lurm
