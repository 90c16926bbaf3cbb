/*
 * Turns a StoreError into message text, from either its file-system fields or its own.
 */
#include "data/store_error.h"

#include "data/record.h"

namespace lurm {

QString describe(const StoreError& e) {
    // A missing file thus ends in "(2)", not "(90)".
    if (e.code == Err::FileSystem)
        return trimmedRight(e.fsText) + QLatin1String(" (") + QString::number(e.fsCode) +
               QLatin1Char(')');
    return trimmedRight(e.text) + QLatin1String(" (") + QString::number(e.code) + QLatin1Char(')');
}

} // namespace lurm
