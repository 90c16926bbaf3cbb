#include "text/decimal.h"

#include <algorithm>
#include <limits>

// Every operation works in 128 bits, where no result of two 64-bit unit counts at up to
// maxScale decimals can overflow, and then checks that the result fits back.
__extension__ typedef __int128 int128;

namespace lurm {

namespace {

// 10^n for n in 0..38.
int128 power128(int n) {
    int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

int128 magnitude(int128 v) {
    return v < 0 ? -v : v;
}

// `units` at `scale` decimals, or the value that does not fit.
Decimal checked(int128 units, int scale) {
    if (units > INT64_MAX || units < -INT64_MAX)
        return Decimal::overflow();
    return Decimal::fromUnits(static_cast<std::int64_t>(units), scale);
}

// units / 10^drop rounded half away from zero.
int128 dropDigits(int128 units, int drop) {
    if (drop <= 0)
        return units;
    const int128 p = power128(drop);
    const int128 q = units / p;
    if (magnitude(units % p) * 2 >= p)
        return units < 0 ? q - 1 : q + 1;
    return q;
}

// Both unit counts at the larger scale of the two.
std::pair<int128, int128> aligned(Decimal a, Decimal b, int& scale) {
    scale = std::max(a.scale(), b.scale());
    return {int128(a.units()) * power128(scale - a.scale()),
            int128(b.units()) * power128(scale - b.scale())};
}

} // namespace

std::int64_t powerOfTen(int n) {
    return static_cast<std::int64_t>(power128(std::clamp(n, 0, 18)));
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    QStringView t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1).trimmed();
    }
    if (t.isEmpty())
        return std::nullopt;
    std::int64_t units = 0;
    int scale = -1;
    int digits = 0;
    for (QChar c : t) {
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (scale >= 0)
                return std::nullopt;
            scale = 0;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        if (++digits > 18 || (scale >= 0 && scale >= maxScale))
            return std::nullopt;
        units = units * 10 + (c.unicode() - '0');
        if (scale >= 0)
            ++scale;
    }
    if (digits == 0)
        return std::nullopt;
    return fromUnits(negative ? -units : units, std::max(scale, 0));
}

Decimal Decimal::rounded(int scale) const {
    if (overflowed() || scale < 0 || scale > maxScale)
        return overflow();
    if (scale >= m_scale)
        return checked(int128(m_units) * power128(scale - m_scale), scale);
    return checked(dropDigits(m_units, m_scale - scale), scale);
}

std::int64_t Decimal::toWhole() const {
    return overflowed() ? overflowUnits : m_units / powerOfTen(m_scale);
}

bool Decimal::fits(int digits, int decimals) const {
    const Decimal r = rounded(decimals);
    return !r.overflowed() && digits >= 0 &&
           (digits > 38 || magnitude(r.m_units) < power128(digits));
}

QString Decimal::toString() const {
    if (overflowed())
        return QStringLiteral("#");
    const std::int64_t p = powerOfTen(m_scale);
    const std::int64_t a = m_units < 0 ? -m_units : m_units;
    QString s = QString::number(a / p);
    if (m_scale > 0)
        s += QLatin1Char('.') + QString::number(a % p).rightJustified(m_scale, QLatin1Char('0'));
    return m_units < 0 ? QLatin1Char('-') + s : s;
}

double Decimal::toDouble() const {
    if (overflowed())
        return std::numeric_limits<double>::quiet_NaN();
    return double(m_units) / double(powerOfTen(m_scale));
}

Decimal operator+(Decimal a, Decimal b) {
    if (a.overflowed() || b.overflowed())
        return Decimal::overflow();
    int scale = 0;
    auto [x, y] = aligned(a, b, scale);
    return checked(x + y, scale);
}

Decimal operator-(Decimal a, Decimal b) {
    if (a.overflowed() || b.overflowed())
        return Decimal::overflow();
    int scale = 0;
    auto [x, y] = aligned(a, b, scale);
    return checked(x - y, scale);
}

Decimal operator*(Decimal a, Decimal b) {
    if (a.overflowed() || b.overflowed())
        return Decimal::overflow();
    const int scale = a.m_scale + b.m_scale;
    const int128 p = int128(a.m_units) * b.m_units;
    if (scale <= Decimal::maxScale)
        return checked(p, scale);
    return checked(dropDigits(p, scale - Decimal::maxScale), Decimal::maxScale);
}

Decimal Decimal::divide(Decimal a, Decimal b, int scale) {
    if (a.overflowed() || b.overflowed() || scale < 0 || scale > maxScale)
        return overflow();
    if (b.m_units == 0)
        return fromUnits(0, scale);
    // a/b = (ua / 10^sa) / (ub / 10^sb); want units at `scale`, one extra digit to round.
    // The shift is at most maxScale + 1 + maxScale digits, which 128 bits hold on top of
    // 63 bits.
    int128 num = a.m_units;
    int128 den = b.m_units;
    const int shift = scale + 1 + b.m_scale - a.m_scale;
    if (shift > 0)
        num *= power128(shift);
    else
        den *= power128(-shift);
    int128 q = num / den; // one digit beyond `scale`, truncated
    const bool negative = q < 0;
    if (negative)
        q = -q;
    q = (q + 5) / 10;
    return checked(negative ? -q : q, scale);
}

std::strong_ordering operator<=>(Decimal a, Decimal b) {
    if (a.overflowed() || b.overflowed())
        return a.overflowed() <=> b.overflowed();
    int scale = 0;
    auto [x, y] = aligned(a, b, scale);
    return x <=> y;
}

} // namespace lurm
