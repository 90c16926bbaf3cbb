#pragma once
// The removal of old data ("Удаление старых данных"): every order line and every order
// side by side with the number of lines, and the removal of everything dated on or
// before a day the user gives, after one question that says how much will go.

#include "lists/list_description.h"

#include <qcoro/qcorotask.h>

namespace lurm {

ListDescription removalList();
// Records removed per turn of the event loop (5000): tests take fewer, so that a removal
// of a few thousand records runs long enough to work in other windows meanwhile.
void setRemovalSlice(int records);
QCoro::Task<void> removalScreen();

} // namespace lurm
