#pragma once
// The processing of the day's orders ("Обработка общей заявки"): the order lines of one
// day in shop order, their number, the totals of every product place over all shops of
// the day, and the buttons that print the day's documents. The window keeps its own day
// and totals; each document takes a copy of them when its button is pressed.

#include "data/globals.h"
#include "lists/list_description.h"
#include "screens/window_documents.h"

#include <functional>
#include <map>
#include <qcoro/qcorotask.h>

namespace lurm {

// A document of the day, started with a copy of the processing window's parameters
// (its day, places and totals by place) as they were when the button was pressed.
using DayDocument = WindowDocument;

// The documents of the day by the number of their button.
std::map<int, DayDocument> dayDocuments();

// The processing list over the lines of `window.data`, whose buttons start `documents`;
// `window` must outlive it.
ListDescription processingList(Parameters& window,
                               std::map<int, DayDocument> documents = dayDocuments());

// The processing list as the menu starts it: the one-date dialog first.
QCoro::Task<void> processingScreen();

} // namespace lurm
