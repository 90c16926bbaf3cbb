#pragma once
// "Доступ через сайт" of the shop form: the shop's login to the ordering pages, a new
// password given and shown to the clerk once (to pass on to the shop; it is kept only as
// a salted hash and never shown again), blocking and unblocking the login, and the time of
// the last login.

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

// The window for the login of `shop`, awaited until it is closed.
QCoro::Task<void> shopWebAccess(QWidget* caller, QString shop);

} // namespace lurm
