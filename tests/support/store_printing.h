#pragma once
// Test failures show a store error as messages do ("File Not Found (2)"), not as bytes.

#include "data/store_error.h"

#include <ostream>

namespace lurm {

inline void PrintTo(const StoreError& e, std::ostream* out) {
    *out << describe(e).toStdString();
}

} // namespace lurm
