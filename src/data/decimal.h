#pragma once
// Fixed-point decimal numbers for money, weights and quantities: a 64-bit integer
// count of units of 10^-scale. Arithmetic is exact; storing into a field of fewer
// decimals rounds half away from zero, and converting to a whole number cuts.

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace lurm {

class Decimal {
public:
    static constexpr int maxScale = 9;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t whole) : m_units(whole), m_scale(0) {}
    static constexpr Decimal fromUnits(std::int64_t units, int scale) {
        Decimal d;
        d.m_units = units;
        d.m_scale = scale;
        return d;
    }
    // Parses "12", "-1.5", "0.275", " 3,50 " (comma taken as the point); nullopt if not a number.
    static std::optional<Decimal> parse(QStringView text);

    constexpr std::int64_t units() const { return m_units; }
    constexpr int scale() const { return m_scale; }
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    // The same value with `scale` decimals, rounded half away from zero.
    Decimal rounded(int scale) const;
    // The whole part, fraction cut off (toward zero).
    std::int64_t toWhole() const;
    // True when the value has at most `digits` digits in all with `decimals` after the
    // point once rounded to those decimals, i.e. it can be stored in DECIMAL(digits,decimals).
    bool fits(int digits, int decimals) const;

    // Plain text with exactly scale() decimals, "-" for negatives: "2.75", "-0.5", "270".
    QString toString() const;
    double toDouble() const;

    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a) { return fromUnits(-a.m_units, a.m_scale); }
    // Product with the sum of both scales (capped at maxScale by rounding).
    friend Decimal operator*(Decimal a, Decimal b);
    // Quotient computed to `scale` decimals, rounded half away from zero; division by
    // zero gives zero (callers that care test the divisor first).
    static Decimal divide(Decimal a, Decimal b, int scale);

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
