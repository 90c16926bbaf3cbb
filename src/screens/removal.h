#pragma once
// The removal of old data ("Удаление старых данных"): every order line and every order
// side by side with the number of lines, and the removal of everything dated on or
// before a day the user gives, after one question that says how much will go.

#include "engine/list_description.h"

#include <qcoro/qcorotask.h>

namespace lurm {

ListDescription removalList();
QCoro::Task<void> removalScreen();

} // namespace lurm
