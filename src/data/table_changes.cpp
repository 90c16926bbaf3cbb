/*
 * Provides the one shared TableChanges object, created on first use.
 */
#include "data/table_changes.h"

namespace lurm {

TableChanges& TableChanges::instance() {
    static TableChanges changes;
    return changes;
}

} // namespace lurm
