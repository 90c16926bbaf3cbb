#pragma once
// Small awaitables for screen coroutines, so that no screen writes its own.

#include <QObject>
#include <QTimer>
#include <coroutine>

namespace lurm {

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

} // namespace lurm
