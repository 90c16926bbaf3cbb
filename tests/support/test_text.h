#pragma once
// The tests' short way to write the Russian texts they type and expect.

#include <QString>

namespace lurm::test {

inline QString qs(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace lurm::test
