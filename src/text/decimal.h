#pragma once
// Fixed-point decimal numbers for money, weights and quantities: a 64-bit integer
// count of units of 10^-scale, with at most maxScale decimals. Arithmetic is exact;
// storing into a field of fewer decimals rounds half away from zero, and converting to a
// whole number cuts.
//
// An operation whose exact result a Decimal cannot hold gives the value that does not
// fit (overflowed()), never a wrong number. It stays so through every further operation,
// fits no field (the store refuses it), shows through a picture as '#' and as text as
// "#". Its units are overflowUnits, which no other value has, so a record slot holding
// it reads back as such a value again.

#include <QString>
#include <climits>
#include <compare>
#include <cstdint>
#include <optional>

namespace lurm {

class Decimal {
public:
    static constexpr int maxScale = 9;
    static constexpr std::int64_t overflowUnits = INT64_MIN;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t whole) : m_units(whole), m_scale(0) {}
    // `units` at `scale` decimals; a scale outside 0..maxScale gives the value that does
    // not fit.
    static constexpr Decimal fromUnits(std::int64_t units, int scale) {
        if (scale < 0 || scale > maxScale)
            return overflow();
        Decimal d;
        d.m_units = units;
        d.m_scale = scale;
        return d;
    }
    // The value that does not fit.
    static constexpr Decimal overflow() { return Decimal(overflowUnits); }
    // Parses "12", "-1.5", "0.275", " 3,50 " (comma taken as the point) of at most 18
    // digits and maxScale decimals; nullopt if not such a number.
    static std::optional<Decimal> parse(QStringView text);

    constexpr bool overflowed() const { return m_units == overflowUnits; }
    constexpr std::int64_t units() const { return m_units; }
    constexpr int scale() const { return m_scale; }
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0 && !overflowed(); }

    // The same value with `scale` decimals, rounded half away from zero.
    Decimal rounded(int scale) const;
    // The whole part, fraction cut off (toward zero); overflowUnits when it does not fit.
    std::int64_t toWhole() const;
    // True when the value has at most `digits` digits in all with `decimals` after the
    // point once rounded to those decimals, i.e. it can be stored in DECIMAL(digits,decimals).
    bool fits(int digits, int decimals) const;

    // Plain text with exactly scale() decimals, "-" for negatives: "2.75", "-0.5", "270".
    QString toString() const;
    double toDouble() const;

    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a, Decimal b);
    friend constexpr Decimal operator-(Decimal a) {
        return a.overflowed() ? a : fromUnits(-a.m_units, a.m_scale);
    }
    // Product with the sum of both scales (capped at maxScale by rounding).
    friend Decimal operator*(Decimal a, Decimal b);
    // Quotient computed to `scale` decimals, rounded half away from zero; division by
    // zero gives zero (callers that care test the divisor first).
    static Decimal divide(Decimal a, Decimal b, int scale);

    // Values in order; the value that does not fit equals only itself and comes after
    // every other.
    friend std::strong_ordering operator<=>(Decimal a, Decimal b);
    friend bool operator==(Decimal a, Decimal b) { return (a <=> b) == 0; }

    Decimal& operator+=(Decimal b) { return *this = *this + b; }
    Decimal& operator-=(Decimal b) { return *this = *this - b; }

private:
    std::int64_t m_units = 0;
    int m_scale = 0;
};

// 10^n for n in 0..18.
std::int64_t powerOfTen(int n);

} // namespace lurm
