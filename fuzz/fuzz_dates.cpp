// Dates: the date functions of filters and the date pictures, on any numbers. A day
// number that date() gives takes apart into parts that build it again; every picture
// shows what it reads back.

#include "fuzz_support.h"
#include "text/dates.h"
#include "text/picture.h"

#include <cstring>

using namespace lurm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int64_t n[3] = {};
    std::memcpy(n, data, std::min(size, sizeof n));
    const QString input = QStringLiteral("%1 %2 %3").arg(n[0]).arg(n[1]).arg(n[2]);
    const std::int64_t d = dates::date(n[0], n[1], n[2]);
    fuzz::check(d == 0 || dates::isValid(d), "date() gave an invalid day", input);
    if (d != 0)
        fuzz::check(dates::date(dates::month(d), dates::day(d), dates::year(d)) == d,
                    "parts do not rebuild the day", input);
    for (std::int64_t x : n) {
        const int parts = dates::day(x) + dates::month(x) + dates::year(x);
        fuzz::check(dates::isValid(x) == (parts != 0), "parts of an invalid day", input);
    }
    // Typed text through the date picture.
    static const Picture picture = *Picture::parse(u"@d6.");
    if (size > sizeof n) {
        const QString typed = fuzz::text(data + sizeof n, size - sizeof n);
        const PictureInput in = read(picture, typed);
        if (in.ok() && in.day() != 0) {
            const QString shown = format(picture, in.day());
            fuzz::check(read(picture, shown).day() == in.day(), "date does not read back", typed);
        }
    }
    return 0;
}
