#pragma once
// The number of records of a table, for tests that compare it with what they expect: a
// count that cannot be read fails the test case and gives -1, never a plausible number.

#include "data/store.h"
#include "store_printing.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace lurm::test {

inline std::int64_t recordCount(Store& store, Table t) {
    std::int64_t n = 0;
    if (StoreError e = store.records(t, n); e.failed()) {
        ADD_FAILURE() << "records of " << tableDef(t).label << ": " << describe(e).toStdString();
        return -1;
    }
    return n;
}

} // namespace lurm::test
