#pragma once
// The login window (layout::loginDialog), which a station of a bakery with users shows
// before its frame: the user's login and password. A wrong one is told in the window,
// which stays open for the next try; after a few wrong ones in a row the next check
// waits, as the window says, while every other part of the station keeps working. A
// right one makes that user the station's actor (users/login.h) and closes the window.

#include <qcoro/qcorotask.h>

namespace lurm {

// Shows the login window and completes with true once a user has logged in, or with
// false when the window was closed ("Отмена", Esc or its close box).
QCoro::Task<bool> runLogin();

} // namespace lurm
