// Fixed-point decimals and the record buffer's text rules.

#include "data/record.h"
#include "text/decimal.h"

#include <gtest/gtest.h>

using namespace lurm;

namespace lurm {
void PrintTo(Decimal d, std::ostream* os) {
    *os << d.toString().toStdString() << " (" << d.units() << " at " << d.scale() << ")";
}
} // namespace lurm

namespace {

__extension__ typedef __int128 int128;

int128 power(int n) {
    int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The exact result as a Decimal when it fits one, else the value that does not fit.
Decimal exact(int128 units, int scale) {
    if (units > INT64_MAX || units < -INT64_MAX)
        return Decimal::overflow();
    return Decimal::fromUnits(std::int64_t(units), scale);
}

} // namespace

TEST(Decimal, RoundsHalfAwayFromZeroAndCutsToWhole) {
    struct Case {
        const char* in;
        int scale;
        const char* out;
    };
    for (const Case& c :
         {Case{"2.75", 1, "2.8"}, Case{"-2.75", 1, "-2.8"}, Case{"2.749", 1, "2.7"},
          Case{"1.353", 2, "1.35"}, Case{"0.005", 2, "0.01"}, Case{"7", 2, "7.00"}}) {
        auto d = Decimal::parse(QString::fromLatin1(c.in));
        ASSERT_TRUE(d) << c.in;
        EXPECT_EQ(d->rounded(c.scale).toString(), QString::fromLatin1(c.out)) << c.in;
    }
    EXPECT_EQ(Decimal::parse(u"-3.99")->toWhole(), -3);
    EXPECT_EQ(Decimal::parse(u"3.99")->toWhole(), 3);
}

TEST(Decimal, ArithmeticAndFit) {
    const Decimal price = *Decimal::parse(u"2.50");
    EXPECT_EQ((price * *Decimal::parse(u"1.1")).rounded(2).toString(), QStringLiteral("2.75"));
    EXPECT_EQ(Decimal::divide(Decimal(135), *Decimal::parse(u"0.50"), 0).toString(),
              QStringLiteral("270"));
    EXPECT_EQ(Decimal::divide(Decimal(1), Decimal(3), 4).toString(), QStringLiteral("0.3333"));
    EXPECT_EQ(Decimal::divide(Decimal(1), Decimal(0), 2).toString(), QStringLiteral("0.00"));
    EXPECT_TRUE(Decimal::parse(u"9.99")->fits(3, 2));
    EXPECT_FALSE(Decimal::parse(u"9.995")->fits(3, 2)); // rounds to 10.00
    EXPECT_FALSE(Decimal::parse(u"abc"));
    EXPECT_FALSE(Decimal::parse(u"1.2.3"));
}

TEST(Record, TextRulesAndClear) {
    Record r(Table::Magazin);
    r.setText(MAG::MAGAZIN, QStringLiteral("Хлеб   "));
    EXPECT_EQ(r.text(MAG::MAGAZIN), QStringLiteral("Хлеб"));
    EXPECT_TRUE(r.textFits(MAG::MAGAZIN, QStringLiteral("Магазин № 5")));
    EXPECT_FALSE(r.textFits(MAG::MAGAZIN, QString(21, QLatin1Char('x'))));
    EXPECT_FALSE(r.textFits(MAG::MAGAZIN, QStringLiteral("日本")));
    // Control characters are in the code page but never in a text: invisible, they would
    // keep a name from ever matching in a filter or a lookup.
    for (const QString& control :
         {QStringLiteral("Север\nЮг"), QStringLiteral("Север\r"), QStringLiteral("\tСевер"),
          QStringLiteral("Се\x7fвер"), QStringLiteral("Север") + QChar(u'\0')})
        EXPECT_FALSE(r.textFits(MAG::MAGAZIN, control)) << qPrintable(control.toUtf8().toHex());
    r.setNumber(MAG::UPAKOVKA, 1);
    r.clear();
    EXPECT_EQ(r.text(MAG::MAGAZIN), QString());
    EXPECT_EQ(r.number(MAG::UPAKOVKA), 0);

    Record rec(Table::Recept);
    rec.setDecimal(REC::RASST, *Decimal::parse(u"0.20004"), 30);
    EXPECT_EQ(rec.decimal(REC::RASST, 30).toString(), QStringLiteral("0.2000"));
}

// Sums, differences, products, comparisons, rescaling and fits of values at and around
// the ends of the 64-bit range, each checked against the exact result in 128 bits.
TEST(Decimal, EveryOperationNearTheEndsOfTheRangeIsExactOrDoesNotFit) {
    const std::int64_t max = INT64_MAX;
    const std::int64_t edges[] = {0,
                                  1,
                                  -1,
                                  10,
                                  4294967296,         // 2^32: its square is 2^64
                                  3037000499,         // the largest square root within 2^63
                                  -3037000500,        // the smallest one beyond it
                                  922337203685477,    // 2^63 / 10^4, cut
                                  922337203685478,    // one more: times 10^4 is beyond
                                  999999999999999999, // the largest 18-digit number
                                  max / 10 + 1,       // times 10 is beyond
                                  max / 2 + 1,        // twice is beyond
                                  max - 1,
                                  max,
                                  -max};
    const int scales[] = {0, 2, 4};
    int overflowed = 0;
    for (std::int64_t a : edges)
        for (int sa : scales)
            for (std::int64_t b : edges)
                for (int sb : scales) {
                    const Decimal x = Decimal::fromUnits(a, sa);
                    const Decimal y = Decimal::fromUnits(b, sb);
                    const int s = std::max(sa, sb);
                    const int128 ax = int128(a) * power(s - sa);
                    const int128 by = int128(b) * power(s - sb);
                    const Decimal sum = x + y;
                    ASSERT_EQ(sum, exact(ax + by, s)) << a << "@" << sa << " + " << b << "@" << sb;
                    ASSERT_EQ(x - y, exact(ax - by, s))
                        << a << "@" << sa << " - " << b << "@" << sb;
                    ASSERT_EQ(x * y, exact(int128(a) * b, sa + sb))
                        << a << "@" << sa << " * " << b << "@" << sb;
                    ASSERT_EQ(x <=> y, ax <=> by) << a << "@" << sa << " <=> " << b << "@" << sb;
                    overflowed += sum.overflowed();
                }
    EXPECT_GT(overflowed, 0);
    for (std::int64_t a : edges)
        for (int sa : scales)
            for (int to : {4, 9}) {
                const Decimal x = Decimal::fromUnits(a, sa);
                const Decimal r = exact(int128(a) * power(to - sa), to);
                ASSERT_EQ(x.rounded(to), r) << a << "@" << sa << " to " << to;
                ASSERT_EQ(x.fits(18, to),
                          !r.overflowed() && (r.units() < 0 ? -r.units() : r.units()) < power(18))
                    << a << "@" << sa << " fits 18," << to;
            }
}

TEST(Decimal, AValueThatDoesNotFitStaysSoAndIsNeverAWrongNumber) {
    const Decimal big = Decimal(4294967296) * Decimal(4294967296);
    EXPECT_TRUE(big.overflowed()); // once 0
    EXPECT_TRUE((big * Decimal(0)).overflowed());
    EXPECT_TRUE((big - big).overflowed());
    EXPECT_TRUE((-big).overflowed());
    EXPECT_TRUE(big.rounded(0).overflowed());
    EXPECT_TRUE(Decimal::divide(big, Decimal(1), 0).overflowed());
    EXPECT_FALSE(big.fits(18, 0));
    EXPECT_FALSE(big.isNegative());
    EXPECT_EQ(big.toString(), QStringLiteral("#"));
    EXPECT_EQ(big.toWhole(), Decimal::overflowUnits);
    EXPECT_TRUE(Decimal::fromUnits(big.units(), 2).overflowed()); // as a record slot keeps it
    EXPECT_TRUE(Decimal(INT64_MIN).overflowed());
    EXPECT_GT(big, Decimal(INT64_MAX));
    EXPECT_EQ(big, Decimal::overflow());

    // Quotients: exact to their decimals, or beyond the range.
    const Decimal max = Decimal(INT64_MAX);
    EXPECT_EQ(Decimal::divide(max, Decimal(2), 0), Decimal(INT64_MAX / 2 + 1)); // .5 rounds up
    EXPECT_EQ(Decimal::divide(-max, Decimal(-1), 0), max);
    EXPECT_TRUE(Decimal::divide(max, *Decimal::parse(u"0.5"), 0).overflowed());
    EXPECT_TRUE(Decimal::divide(Decimal(1), Decimal(3), 10).overflowed()); // beyond maxScale
    EXPECT_EQ(Decimal::divide(Decimal::fromUnits(INT64_MAX, 9), Decimal::fromUnits(1, 9), 0), max);
    // Products with more decimals than a value holds are rounded to maxScale.
    EXPECT_EQ(Decimal::fromUnits(15, 5) * Decimal::fromUnits(1, 5),
              Decimal::fromUnits(2, 9)); // 0.0000000015 -> 0.000000002
    // Parsed texts hold at most 18 digits and 9 decimals.
    EXPECT_TRUE(Decimal::parse(u"-999999999999999999"));
    EXPECT_FALSE(Decimal::parse(u"9999999999999999999"));
    EXPECT_FALSE(Decimal::parse(u"0.0000000001"));
}
