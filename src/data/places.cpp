#include "data/places.h"

#include "data/globals.h"
#include "data/open.h"
#include "data/record.h"
#include "data/store.h"
#include "data/warnings.h"

#include <functional>

namespace lurm {

namespace {

// Reads `t` in the order of its number key from number 1 on and hands every record with
// a non-blank name to `place` with its place number, up to the last place. `found` gets
// the number of places; a read error is returned (the warning still has to be shown).
StoreError scanPlaces(Table t, int numberKey, int numberField, int nameField,
                      const std::function<void(int, const Record&)>& place, int& found) {
    Record from(t);
    from.setNumber(numberField, 1);
    View view(t, numberKey);
    found = 0;
    if (StoreError e = view.setAt(from); e.failed())
        return e;
    // A record of its own, so that a load leaves the table's shared buffer alone.
    Record rec(t);
    while (found < placeCount) {
        StoreError e = view.next(rec);
        if (e.code == Err::NoRecord)
            break;
        if (e.failed())
            return e;
        if (trimmedRight(rec.text(nameField)).isEmpty())
            continue;
        place(++found, rec);
    }
    return {};
}

QCoro::Task<int> loadPlaces(Table t, int numberKey, int numberField, int nameField,
                            std::function<void(int, const Record&)> place) {
    co_await openCounted(t);
    int found = 0;
    const StoreError e = scanPlaces(t, numberKey, numberField, nameField, place, found);
    releaseCounted(t);
    if (e.failed()) {
        const QString word = QString::fromLatin1(tableDef(t).word);
        co_await warn(Warning::ReadError, e, word);
        co_return 0;
    }
    co_return found;
}

} // namespace

// The callbacks are named locals rather than temporaries inside the co_await: GCC 12
// mishandles the lifetime of non-trivial temporaries there.
QCoro::Task<int> loadProductPlaces(Parameters& into, ProductPlaceValues values) {
    Parameters* target = &into;
    const std::function<void(int, const Record&)> place = [values, target](int i,
                                                                           const Record& rec) {
        Parameters& g = *target;
        g.izd[i] = rec.text(LUR::LURM);
        if (values.units)
            g.edi[i] = rec.text(LUR::STYC);
        if (values.prices) {
            g.cen[i] = rec.decimal(LUR::CENA1);
            g.nds[i] = rec.decimal(LUR::NDS);
        }
        if (values.weights)
            g.ves[i] = rec.decimal(LUR::VES);
    };
    co_return co_await loadPlaces(Table::Lurm, LUR::N_KEY, LUR::N, LUR::LURM, place);
}

StoreError readProductPlaces(const std::function<void(int, const Record&)>& place, int& found) {
    return scanPlaces(Table::Lurm, LUR::N_KEY, LUR::N, LUR::LURM, place, found);
}

QCoro::Task<int> loadRawMaterialPlaces(Parameters& into) {
    Parameters* target = &into;
    const std::function<void(int, const Record&)> place = [target](int i, const Record& rec) {
        target->syr[i] = rec.text(SYR::SYRJE);
    };
    co_return co_await loadPlaces(Table::Syrje, SYR::N_KEY, SYR::N, SYR::SYRJE, place);
}

} // namespace lurm
