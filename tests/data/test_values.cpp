// Fixed-point decimals and the record buffer's text rules.

#include "data/decimal.h"
#include "data/record.h"

#include <gtest/gtest.h>

using namespace lurm;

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
