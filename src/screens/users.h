#pragma once
// The bakery's users ("Файл" → "Пользователи"), for the administrator: the users list and
// the user form, in which the role is chosen and a new password typed twice. Users are
// switched off rather than removed, so the list offers no delete. Creating the first
// user, an administrator, switches the bakery to logins; the station that created it
// goes on as that administrator.

#include "engine/form_description.h"
#include "lists/list_description.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

ListDescription usersList();

// The users list as the menu starts it.
QCoro::Task<void> usersScreen();
// The user form for `request` (1 insert, 2 change) on `rec`; the response.
QCoro::Task<Response> updateUser(Request request, Record& rec, QWidget* caller);

} // namespace lurm
