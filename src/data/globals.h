#pragma once
// The parameters a window works with: the work date, the period, the shop and region,
// the typed password and document number, and the 30 product and raw-material places
// with their totals.
//
// Every window keeps a Parameters value of its own, filled by its dialogs and place
// loads, shows it, and hands a copy to each document it starts, so that what one window
// chooses never changes what another open window shows, writes or prints. The one
// process-wide value, lastChoices(), only remembers the choices confirmed last anywhere;
// it seeds the next dialog.

#include "data/tables.h"
#include "text/decimal.h"

#include <QString>
#include <array>
#include <cstdint>

namespace lurm {

struct Parameters {
    std::int64_t data = 0; // work date (day number)
    std::int64_t dn = 0;   // period start
    std::int64_t dk = 0;   // period end
    QString mag;           // selected shop, STRING(20)
    QString reg;           // selected region, STRING(20)
    QString parol;         // typed password, STRING(7)
    QString nomer;         // number of the document to print, STRING(7)
    // The delivery note an invoice goes with, its shipping document: number (STRING(7);
    // blank: the invoice's own) and date (0: the invoice's day).
    QString nomnak;
    std::int64_t datnak = 0;

    // Places 1..30 are elements [1..30]; element 0 is unused so that place i is [i].
    std::array<QString, placeCount + 1> izd; // product names, STRING(25)
    std::array<QString, placeCount + 1> syr; // raw-material names, STRING(20)
    std::array<QString, placeCount + 1> edi; // units, STRING(3)
    std::array<Decimal, placeCount + 1> cen; // prices, DECIMAL(3,2)
    std::array<Decimal, placeCount + 1> ves; // weights, DECIMAL(3,2)
    std::array<Decimal, placeCount + 1> kol; // total quantities, DECIMAL(7,0)
    // The quantities returned by place over the same lines' days and shops as `kol`
    // (orders/returns.h): the period documents print what was delivered, what came back
    // and what remains, and charge for what remains.
    std::array<Decimal, placeCount + 1> returned;
    // VAT rates in percent (LUR:NDS), loaded with the prices; a product's own rate of 10
    // until a load gives another.
    std::array<Decimal, placeCount + 1> nds = everyPlace(Decimal(10));

private:
    static constexpr std::array<Decimal, placeCount + 1> everyPlace(Decimal value) {
        std::array<Decimal, placeCount + 1> places;
        places.fill(value);
        return places;
    }
};

// One value of a Parameters, named as windows bind it ("data", "mag", "izd[3]"): a text
// of `width` characters, a day number, or a decimal of `width` digits with `decimals`.
struct ParameterRef {
    QString* text = nullptr;
    std::int64_t* day = nullptr;
    Decimal* decimal = nullptr;
    int width = 0;
    int decimals = 0;
    bool isSet() const { return text || day || decimal; }
};

// The value named `name` with element `element` (1..30 for the place arrays; pass
// `indexed` false for the plain names), or an unset reference for any other name.
ParameterRef parameterRef(Parameters& p, QStringView name, bool indexed, int element);
// The same for a bind text as layouts write it: "data", "kol[3]".
ParameterRef parameterRef(Parameters& p, const QString& bind);

// The choices confirmed last in any dialog of this process, which seed the next one.
Parameters& lastChoices();
// Back to the start-up state: blanks and zeros.
void resetLastChoices();

} // namespace lurm
