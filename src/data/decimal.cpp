#include "data/decimal.h"

#include <cstdlib>

// Products of two 64-bit unit counts need 128 bits before they are rounded back.
__extension__ typedef __int128 int128;

namespace lurm {

std::int64_t powerOfTen(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

namespace {

// units / 10^drop rounded half away from zero.
std::int64_t dropDigits(std::int64_t units, int drop) {
    if (drop <= 0)
        return units;
    const std::int64_t p = powerOfTen(drop);
    const std::int64_t q = units / p;
    const std::int64_t r = units % p;
    if (std::llabs(r) * 2 >= p)
        return units < 0 ? q - 1 : q + 1;
    return q;
}

std::pair<std::int64_t, std::int64_t> aligned(Decimal a, Decimal b, int& scale) {
    scale = std::max(a.scale(), b.scale());
    return {a.units() * powerOfTen(scale - a.scale()), b.units() * powerOfTen(scale - b.scale())};
}

} // namespace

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
    if (scale >= m_scale)
        return fromUnits(m_units * powerOfTen(scale - m_scale), scale);
    return fromUnits(dropDigits(m_units, m_scale - scale), scale);
}

std::int64_t Decimal::toWhole() const {
    return m_units / powerOfTen(m_scale);
}

bool Decimal::fits(int digits, int decimals) const {
    const Decimal r = rounded(decimals);
    return std::llabs(r.m_units) < powerOfTen(digits);
}

QString Decimal::toString() const {
    const std::int64_t p = powerOfTen(m_scale);
    const std::int64_t a = std::llabs(m_units);
    QString s = QString::number(a / p);
    if (m_scale > 0)
        s += QLatin1Char('.') + QString::number(a % p).rightJustified(m_scale, QLatin1Char('0'));
    return m_units < 0 ? QLatin1Char('-') + s : s;
}

double Decimal::toDouble() const {
    return double(m_units) / double(powerOfTen(m_scale));
}

Decimal operator+(Decimal a, Decimal b) {
    int scale = 0;
    auto [x, y] = aligned(a, b, scale);
    return Decimal::fromUnits(x + y, scale);
}

Decimal operator-(Decimal a, Decimal b) {
    int scale = 0;
    auto [x, y] = aligned(a, b, scale);
    return Decimal::fromUnits(x - y, scale);
}

Decimal operator*(Decimal a, Decimal b) {
    const int scale = a.m_scale + b.m_scale;
    const int128 p = static_cast<int128>(a.m_units) * b.m_units;
    if (scale <= Decimal::maxScale)
        return Decimal::fromUnits(static_cast<std::int64_t>(p), scale);
    const int drop = scale - Decimal::maxScale;
    const int128 d = powerOfTen(drop);
    int128 q = p / d;
    const int128 r = p % d;
    if ((r < 0 ? -r : r) * 2 >= d)
        q += p < 0 ? -1 : 1;
    return Decimal::fromUnits(static_cast<std::int64_t>(q), Decimal::maxScale);
}

Decimal Decimal::divide(Decimal a, Decimal b, int scale) {
    if (b.m_units == 0)
        return fromUnits(0, scale);
    // a/b = (ua / 10^sa) / (ub / 10^sb); want units at `scale`, one extra digit to round.
    int128 num = a.m_units;
    int shift = scale + 1 + b.m_scale - a.m_scale;
    int128 den = b.m_units;
    for (; shift > 0; --shift)
        num *= 10;
    for (; shift < 0; ++shift)
        den *= 10;
    int128 q = num / den; // one digit beyond `scale`, truncated
    const bool negative = q < 0;
    if (negative)
        q = -q;
    q = (q + 5) / 10;
    return fromUnits(static_cast<std::int64_t>(negative ? -q : q), scale);
}

std::strong_ordering operator<=>(Decimal a, Decimal b) {
    int scale = 0;
    auto [x, y] = aligned(a, b, scale);
    return x <=> y;
}

} // namespace lurm
