#pragma once
// What the fuzz targets share: the input as text, and a check that stops the run with a
// message when a property of the parser does not hold.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace lurm::fuzz {

inline QString text(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline void check(bool holds, const char* what, const QString& input) {
    if (holds)
        return;
    std::fprintf(stderr, "%s: \"%s\"\n", what, input.toUtf8().constData());
    std::abort();
}

} // namespace lurm::fuzz
