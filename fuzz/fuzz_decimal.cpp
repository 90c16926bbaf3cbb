// Decimal texts and arithmetic: every operation of two parsed values gives the exact
// result, worked out here in 128 bits, or the value that does not fit; a value that
// fits reads back from its text.

#include "fuzz_support.h"
#include "text/decimal.h"

#include <QStringList>

using namespace lurm;
__extension__ typedef __int128 int128;

namespace {

int128 power(int n) {
    int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

Decimal exact(int128 units, int scale) {
    if (units > INT64_MAX || units < -INT64_MAX)
        return Decimal::overflow();
    return Decimal::fromUnits(std::int64_t(units), scale);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = fuzz::text(data, size);
    const QStringList parts = input.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<Decimal> values;
    for (const QString& part : parts) {
        const std::optional<Decimal> d = Decimal::parse(part);
        if (!d)
            continue;
        fuzz::check(!d->overflowed() && d->scale() <= Decimal::maxScale, "parsed badly", part);
        fuzz::check(Decimal::parse(d->toString()) == d, "text does not read back", part);
        values.push_back(*d);
    }
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        // Build big values from the parsed ones, then check the operations on them.
        Decimal a = values[i] * values[i + 1];
        const Decimal b = values[i + 1];
        if (a.overflowed())
            a = values[i];
        const int s = std::max(a.scale(), b.scale());
        const int128 x = int128(a.units()) * power(s - a.scale());
        const int128 y = int128(b.units()) * power(s - b.scale());
        fuzz::check(a + b == exact(x + y, s), "sum", input);
        fuzz::check(a - b == exact(x - y, s), "difference", input);
        fuzz::check((a <=> b) == (x <=> y), "order", input);
        const int ps = a.scale() + b.scale();
        if (ps <= Decimal::maxScale)
            fuzz::check(a * b == exact(int128(a.units()) * b.units(), ps), "product", input);
        for (int to = 0; to <= Decimal::maxScale; ++to) {
            const Decimal r = a.rounded(to);
            if (to >= a.scale())
                fuzz::check(r == exact(int128(a.units()) * power(to - a.scale()), to), "rescaled",
                            input);
            if (!r.overflowed())
                fuzz::check(r.fits(18, to) == (r.units() > -power(18) && r.units() < power(18)),
                            "fits", input);
        }
        if (!b.isZero()) {
            const Decimal q = Decimal::divide(a, b, 4);
            // The quotient is within half a unit of 10^-4 of the exact one, or beyond range.
            if (!q.overflowed()) {
                const int128 lhs = int128(q.units()) * b.units() * power(a.scale());
                const int128 rhs = int128(a.units()) * power(4 + b.scale());
                const int128 diff = lhs > rhs ? lhs - rhs : rhs - lhs;
                const int128 unit =
                    int128(b.units() < 0 ? -b.units() : b.units()) * power(a.scale());
                fuzz::check(diff * 2 <= unit, "quotient", input);
            }
        }
    }
    return 0;
}
