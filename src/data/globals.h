#pragma once
// The process-wide variables that screens and documents share: the work date, the
// period, the selected shop and region, the typed password and document number, and
// the arrays of the 30 product and raw-material places. They exist once per process.

#include "data/decimal.h"
#include "data/tables.h"

#include <QString>
#include <array>
#include <cstdint>

namespace lurm {

struct Globals {
    std::int64_t data = 0; // work date (day number)
    std::int64_t dn = 0;   // period start
    std::int64_t dk = 0;   // period end
    QString mag;           // selected shop, STRING(20)
    QString reg;           // selected region, STRING(20)
    QString parol;         // typed password, STRING(7)
    QString nomer;         // number of the document to print, STRING(7)

    // Places 1..30 are elements [1..30]; element 0 is unused so that place i is [i].
    std::array<QString, placeCount + 1> izd; // product names, STRING(25)
    std::array<QString, placeCount + 1> syr; // raw-material names, STRING(20)
    std::array<QString, placeCount + 1> edi; // units, STRING(3)
    std::array<Decimal, placeCount + 1> cen; // prices, DECIMAL(3,2)
    std::array<Decimal, placeCount + 1> ves; // weights, DECIMAL(3,2)
    std::array<Decimal, placeCount + 1> kol; // total quantities, DECIMAL(7,0)
};

Globals& globals();
// Back to the start-up state: blanks, zeros, and every record buffer cleared.
void resetGlobals();

} // namespace lurm
