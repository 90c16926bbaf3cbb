#pragma once
// "История": the history of the highlighted order of the orders list or the day sheet,
// or of its whole day, of every user or of one, in a window of its own that follows the
// other stations' changes as they come, and prints through the preview.

#include "reports/order_history.h"

#include <qcoro/qcorotask.h>

class QComboBox;
class QTableWidget;

namespace lurm {

// The window: opens ISTORIJA for as long as it is open; `scope` is what it shows first
// (an order, or the whole day when no order is highlighted).
QCoro::Task<void> orderHistoryScreen(HistoryScope scope);

// The history window's parts that tests drive.
namespace history_window {
// The window's objects by name: the choice of what is shown, and the table of rows.
inline constexpr const char* choiceName = "historyChoice";
inline constexpr const char* tableName = "historyRows";
} // namespace history_window

} // namespace lurm
