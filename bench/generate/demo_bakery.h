#pragma once
// A small demo bakery to try the application with: five regions, forty shops with their
// requisites, twenty-five products with their prices, twenty raw materials, a recipe for
// every product with its composition lines, the orders of the last seven days (up to
// today) with their order lines, written as the order form writes them, and the return
// lines of every fourth shop.
//
// Everything is written through the record store, so the files are exactly what the
// application writes. A table that already holds records is left as it is; so are the
// orders with their returns (NEZAJ, PRAIS, VOZVRAT) unless all three are empty, and
// the recipes (RECEPT, NERECEPT) unless both are empty, because they must agree with each
// other.

#include "data/store_error.h"

#include <QDate>
#include <QString>

namespace lurm::generate {

// Fills the data directory `dir` (which must exist) with the demo bakery, its orders
// ending on `lastOrderDay`. Returns no error or the store's error. Tables it opened are
// closed again. The tables are those of the SQLite back end in `dir`, which becomes the
// store of the process.
StoreError writeDemoBakery(const QString& dir, QDate lastOrderDay = QDate::currentDate());

} // namespace lurm::generate
