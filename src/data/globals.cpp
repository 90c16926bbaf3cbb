#include "data/globals.h"

#include "data/record.h"

namespace lurm {

Globals& globals() {
    static Globals g;
    return g;
}

void resetGlobals() {
    globals() = Globals{};
    clearAllBuffers();
}

} // namespace lurm
