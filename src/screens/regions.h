#pragma once
// Regions of the delivery area: the regions list ("Районы") and the region pick list.

#include "engine/list_description.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

ListDescription regionsList();
ListDescription regionPickList();

// The regions list as the menu starts it.
QCoro::Task<void> regionsScreen();
// Lets the user pick a region; 1 when one was picked (it is in the REGION buffer).
QCoro::Task<int> pickRegion(QWidget* caller);

} // namespace lurm
