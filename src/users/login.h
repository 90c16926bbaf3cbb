#pragma once
// The login of a station: the user's login and password checked against the users table,
// and the station's actor (data/actor.h) set to that user with their role. Wrong logins
// are slowed and logged: after a few in a row each check first waits, longer with every
// further wrong one, so that passwords cannot be tried through; every wrong login is
// written to the log (category "lurm.login") with the station's name, never with the
// password, and with the login only when such a user exists (a password typed into the
// login field by mistake stays out of the log).

#include "data/actor.h"

#include <QString>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace lurm::users {

struct LoginResult {
    bool loggedIn = false;
    QString message; // why not, in the words of the login window
    Actor actor;     // the user's, once logged in
};

// Checks `login` and `password` (emptied at once: kept nowhere after the check) and, when
// they are right and the user is active, makes that user the actor of this process.
// Waits first, without blocking the event loop, as loginWait() says.
QCoro::Task<LoginResult> logIn(QString login, QString& password);

// How long the next logIn() waits before it checks: zero until the run of wrong logins
// of this process is long enough.
std::chrono::milliseconds loginWait();
// How a check waits: a timer the check awaits. Tests put a waiter of their own in its
// place; an empty one puts the timer back.
using LoginWaiter = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
void setLoginWaiter(LoginWaiter wait);
// Forgets the run of wrong logins, as a new process starts (for tests).
void forgetWrongLogins();

} // namespace lurm::users
