/*
 * Shows the login window and waits for it to close, then reports whether a try succeeded. Each
 * press of the enter button starts a detached coroutine, and the tries share one LoginState with
 * the window's handlers through a shared_ptr, so the state lives as long as any of them needs it.
 * Success also ends by closing the window, which is what wakes runLogin.
 */
#include "screens/login.h"

#include "layouts/catalogue.h"
#include "layouts/login_dialog.h"
#include "shell/coro.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "users/login.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <chrono>
#include <memory>

namespace lurm {

namespace {

namespace Control = layout::LoginDialog;

struct LoginState {
    // Becomes null when the window is deleted, which can happen while a try is waiting; the
    // helpers below test it first.
    QPointer<LayoutWindow> window;
    bool loggedIn = false;
    bool checking = false;
};

QLineEdit* field(const LoginState& state, int number) {
    return state.window ? state.window->control<QLineEdit>(number) : nullptr;
}

void say(const LoginState& state, const QString& text) {
    if (state.window)
        if (auto* message = state.window->control<QLabel>(Control::Message))
            message->setText(text);
}

void setBusy(const LoginState& state, bool busy) {
    if (!state.window)
        return;
    for (int number : {Control::Login, Control::Password, Control::Enter})
        if (QWidget* w = state.window->control(number))
            w->setEnabled(!busy);
}

// One try: the wait the run of wrong logins asks for is told and awaited, then the check.
QCoro::Task<void> tryLogin(std::shared_ptr<LoginState> state) {
    QLineEdit* login = field(*state, Control::Login);
    QLineEdit* password = field(*state, Control::Password);
    // A try started while another is still waiting is dropped here.
    if (!login || !password || state->checking)
        co_return;
    state->checking = true;
    setBusy(*state, true);
    const QString name = login->text().trimmed();
    // The text is taken before the field is cleared, so the field is already empty while the check
    // runs.
    QString typed = password->text();
    password->clear();
    // Rounded up, so 1.2 seconds left is told as 2 and a fraction of a second still gets its
    // message.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(users::loginWait()).count();
    if (seconds > 0)
        say(*state,
            QStringLiteral("Несколько неверных попыток: проверка через %1 с.").arg(seconds));
    QCoro::Task<users::LoginResult> checking = users::logIn(name, typed);
    const users::LoginResult result = co_await checking;
    state->checking = false;
    // The window may have gone during the wait, so the login and password pointers from above are
    // not used again; field looks the control up afresh.
    if (!state->window)
        co_return;
    if (result.loggedIn) {
        // Must be set before closing, since runLogin reads it once the window has closed.
        state->loggedIn = true;
        outerWindow(state->window)->close();
        co_return;
    }
    setBusy(*state, false);
    say(*state, result.message);
    if (QLineEdit* again = field(*state, Control::Password))
        again->setFocus(Qt::OtherFocusReason);
}

void prepare(LayoutWindow* window, const std::shared_ptr<LoginState>& state) {
    if (auto* password = window->control<QLineEdit>(Control::Password))
        password->setEchoMode(QLineEdit::Password);
    if (auto* message = window->control<QLabel>(Control::Message))
        message->setWordWrap(true);
    auto* enter = window->control<QPushButton>(Control::Enter);
    auto* cancel = window->control<QPushButton>(Control::Cancel);
    QObject::connect(enter, &QPushButton::clicked, window, [state] { detach(tryLogin(state)); });
    QObject::connect(cancel, &QPushButton::clicked, window,
                     [window] { outerWindow(window)->close(); });
    // This context lets Esc work whichever control of the window has the focus.
    new QShortcut(
        QKeySequence(Qt::Key_Escape), window, window, [window] { outerWindow(window)->close(); },
        Qt::WidgetWithChildrenShortcut);
}

} // namespace

QCoro::Task<bool> runLogin() {
    auto state = std::make_shared<LoginState>();
    LayoutWindow* window = buildWindow(layout::moduleOf(layout::loginDialog));
    state->window = window;
    prepare(window, state);
    openLayoutWindow(window);
    if (QLineEdit* login = field(*state, Control::Login))
        login->setFocus(Qt::OtherFocusReason);
    co_await untilClosed(window);
    co_return state->loggedIn;
}

} // namespace lurm
