// Pictures: values shown through them, and typed text read back through them.

#include "text/picture.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace lurm;

// Texts in failure messages as text, not as a list of UTF-16 units.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A bad picture is reported without ending the test: ASSERT cannot be used in a function that
// returns a value, so a default Picture stands in and the remaining checks still run.
Picture picture(const char* text) {
    const std::optional<Picture> p = Picture::parse(QString::fromUtf8(text));
    EXPECT_TRUE(p) << text;
    return p.value_or(Picture{});
}

Decimal number(const char* text) {
    return Decimal::parse(QString::fromLatin1(text)).value();
}

// Dates travel as Julian day numbers, so 5 March 1999 is 2451243. Real dates used here are far
// above 0, which leaves 0 free to mean no date.
std::int64_t day(int y, int m, int d) {
    return QDate(y, m, d).toJulianDay();
}

} // namespace

TEST(Picture, ParsesTheNotation) {
    // The underscore switches group separators off, 6 is the total width, 4 the decimals, and the
    // trailing b shows zero as blanks.
    const Picture n = picture("@n_6.4b");
    EXPECT_EQ(n.kind, Picture::Kind::Number);
    EXPECT_EQ(n.width, 6);
    EXPECT_EQ(n.decimals, 4);
    EXPECT_FALSE(n.grouping);
    EXPECT_TRUE(n.blankZero);
    EXPECT_TRUE(picture("@N2").grouping);
    EXPECT_EQ(picture("@s25").kind, Picture::Kind::Text);
    EXPECT_EQ(picture("@s25").width, 25);
    EXPECT_EQ(picture("@d6.").kind, Picture::Kind::Date);
    // The 6 selects a date layout and is not a width. The width of 10 comes from the layout
    // itself, as in 25.12.2023.
    EXPECT_EQ(picture("@d6.").width, 10);

    // Every picture of the application's tables, lists, forms and documents.
    for (const char* used :
         {"@s2",     "@s3",   "@s5",    "@s7",     "@s8",      "@s10",   "@s20",   "@s25",
          "@s30",    "@s35",  "@n1b",   "@n2",     "@N2",      "@n3",    "@N3",    "@n3b",
          "@n4",     "@n4b",  "@n5",    "@n4.2",   "@n4.2b",   "@n5.1b", "@n5.3b", "@n6.1b",
          "@n6.2b",  "@n6.4", "@n6.4b", "@n7.2b",  "@n_5b",    "@n_6",   "@n_6b",  "@n_8b",
          "@n_8.2b", "@n_9",  "@n_9.2", "@n_9.2b", "@n_11.2b", "@d6."})
        EXPECT_TRUE(Picture::parse(QString::fromLatin1(used))) << used;

    // At most the 9 decimals a value holds.
    EXPECT_TRUE(Picture::parse(u"@n_12.9"));
    // Width and decimals are checked together: @n2.2 has no room for the point beside two
    // decimals. @n12.10 has the room but asks for more than nine decimals.
    for (const char* bad : {"", "@", "@x3", "@n", "@s0", "@n3.", "@n2.2", "@d5.", "@d6.x", "@s20x",
                            "n3", "@n4.2bb", "@n_", "@n4,2", "@n12.10", "@n26.16", "@n30.28"})
        EXPECT_FALSE(Picture::parse(QString::fromLatin1(bad))) << bad;
}

TEST(Picture, FormatsNumbers) {
    struct Case {
        const char* picture;
        const char* value;
        const char* shown;
    };
    // The width counts sign, separators, point and decimals. Rounding comes first, then the fit:
    // -2.345 becomes -2.35, five characters, so @n4.2 shows four '#'. Group separators are the one
    // thing given up to make a number fit, which is why @n5 shows 12345 plain while @n7 has room
    // for 12,345.
    const Case cases[] = {
        {"@n3", "5", "  5"},
        {"@N2", "7", " 7"},
        {"@n3", "0", "  0"},
        {"@n3b", "0", "   "},
        {"@n3b", "12", " 12"},
        {"@n3", "1234", "###"},        // too wide: every position '#'
        {"@n7", "12345", " 12,345"},   // room for the group separator
        {"@n5", "12345", "12345"},     // no room for it
        {"@n_8", "12345", "   12345"}, // never a separator
        {"@n12.2", "1234567.8", "1,234,567.80"},
        {"@n7.2b", "1234.5", "1234.50"}, // "1,234.50" would need 8
        {"@n_8.2b", "1234.5", " 1234.50"},
        {"@n_11.2b", "1234567.891", " 1234567.89"},
        {"@n4.2", "2.5", "2.50"},
        {"@n4.2", "2.345", "2.35"},  // rounded half away from zero
        {"@n4.2", "-2.345", "####"}, // the sign needs a fifth position
        {"@n5.1b", "-3.25", " -3.3"},
        {"@n4.2", "10", "####"},
        {"@n4.2b", "0", "    "},
        {"@n4.2b", "0.004", "    "}, // zero once rounded to the picture
        {"@n4.2b", "9.99", "9.99"},
        {"@n6.4b", "0.2", "0.2000"},
        {"@n3", "2.5", "  3"},
        {"@n1b", "1", "1"},
        {"@n1b", "0", " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(picture(c.picture), number(c.value)), QString::fromLatin1(c.shown))
            << c.picture << " " << c.value;
    // Values beyond what the picture's decimals can scale, and values that do not fit a
    // number at all, show as '#' too.
    EXPECT_EQ(format(picture("@n4.2b"), QStringLiteral("12345678901234567")),
              QStringLiteral("####"));
    // Width is not the reason here: sign, 18 digits, point and nine decimals make 29 characters,
    // which would fit in 30. Scaling to nine decimals needs about 10^27, more than a 64-bit
    // integer holds.
    EXPECT_EQ(format(picture("@n_30.9"), number("-999999999999999999")),
              QStringLiteral("##############################"));
    // The product is 2^64, so the failure arises in the multiplication and has to survive as far
    // as format().
    EXPECT_EQ(format(picture("@n6"), Decimal(4294967296) * Decimal(4294967296)),
              QStringLiteral("######"));
    // A text picture has no number positions to fill, so an overflowed value gives a single '#'
    // instead of six.
    EXPECT_EQ(format(picture("@s6"), Decimal::overflow()), QStringLiteral("#"));
    // The picture decides what a 64-bit integer means: a plain number here, a day number under
    // @d6. in the next test.
    EXPECT_EQ(format(picture("@n3"), std::int64_t(255)), QStringLiteral("255"));
    EXPECT_EQ(format(picture("@n_9"), std::int64_t(-42)), QStringLiteral("      -42"));
}

TEST(Picture, FormatsDatesAndTexts) {
    const Picture d = picture("@d6.");
    // The day is padded with a space and the month with a zero, which keeps every date ten
    // characters wide.
    EXPECT_EQ(format(d, day(1999, 3, 5)), QStringLiteral(" 5.03.1999"));
    EXPECT_EQ(format(d, day(2023, 12, 25)), QStringLiteral("25.12.2023"));
    EXPECT_EQ(format(d, std::int64_t(0)), QString(10, QLatin1Char(' '))); // no date
    EXPECT_EQ(format(d, std::int64_t(-1)), QString(10, QLatin1Char('#')));

    EXPECT_EQ(format(picture("@s20"), QStringLiteral("Хлеб")), QStringLiteral("Хлеб"));
    // Text that is too long is cut without any '#' mark, unlike numbers. read() refuses such text
    // instead.
    EXPECT_EQ(format(picture("@s3"), QStringLiteral("abcdef")), QStringLiteral("abc"));
    // Trailing spaces are dropped and the result is not padded to the picture's width.
    EXPECT_EQ(format(picture("@s7"), QStringLiteral("ab     ")), QStringLiteral("ab"));
    // A number kept as text still shows through a number picture.
    EXPECT_EQ(format(picture("@n4b"), QStringLiteral("12")), QStringLiteral("  12"));
}

TEST(Picture, ReadsTypedNumbersAndRefusesWhatDoesNotFit) {
    struct Case {
        const char* picture;
        const char* typed;
        // Refusal needs its own mark because empty input is accepted and gives zero.
        const char* value; // nullptr: refused
    };
    // The meaning of a comma depends on the picture and on the rest of the input. Without
    // decimals, 12,345 is grouped. With decimals, a comma followed by a point is a group
    // separator, as in 1,234.50, but a comma alone is the decimal point, so 1,234 becomes 1.234
    // and is refused for its third decimal.
    const Case cases[] = {
        {"@n3", "12", "12"},
        {"@n3", " 12 ", "12"},
        {"@n3", "", "0"},
        {"@n3", "-5", "-5"},
        {"@n3", "12.0", "12"}, // zero decimals are no decimals
        {"@n3", "1234", nullptr},
        {"@n3", "abc", nullptr},
        {"@n3", "1.5", nullptr},
        {"@n3", "-", nullptr},
        {"@n7", "12,345", "12345"},
        {"@n7", "12345", "12345"},
        {"@n7", "1,23", nullptr}, // not a group of three
        {"@n7", "1 234", nullptr},
        {"@n4.2b", "   ", "0.00"},
        {"@n4.2b", "2.5", "2.50"},
        {"@n4.2b", "2,5", "2.50"}, // a lone comma is the decimal point
        {"@n4.2b", ".5", "0.50"},
        {"@n4.2b", "9.99", "9.99"},
        {"@n4.2b", "2.550", "2.55"},
        {"@n4.2b", "2.555", nullptr}, // more decimals than the picture
        {"@n4.2b", "10", nullptr},    // 10.00 needs five positions
        {"@n4.2b", "1.2.3", nullptr},
        {"@n7.2b", "1,234.50", "1234.50"},
        {"@n7.2b", "1234.5", "1234.50"},
        {"@n7.2b", "1,234", nullptr}, // read as 1.234: three decimals
        {"@n_6b", "", "0"},
        {"@n_6b", "123456", "123456"},
        {"@n_6b", "1234567", nullptr},
        {"@n1b", "2", "2"},
        {"@n1b", "12", nullptr},
    };
    for (const Case& c : cases) {
        const PictureInput in = read(picture(c.picture), QString::fromLatin1(c.typed));
        if (!c.value) {
            EXPECT_FALSE(in.ok()) << c.picture << " '" << c.typed << "'";
            continue;
        }
        ASSERT_TRUE(in.ok()) << c.picture << " '" << c.typed << "': " << in.error.toStdString();
        // Compared as text so that the scale counts too: 2.5 typed into @n4.2b must come back as
        // 2.50, and blank input as 0.00.
        EXPECT_EQ(in.number().toString(), QString::fromLatin1(c.value))
            << c.picture << " " << c.typed;
    }
}

// A number past what the picture shows is refused with the limit it went past, in the
// words a clerk reads beside the field.
TEST(Picture, ANumberThatDoesNotFitIsRefusedWithTheLimitOfThePicture) {
    const struct {
        const char* picture;
        const char* typed;
        const char* tip;
    } cases[] = {
        {"@n4b", "10000", "Не больше 9999"},
        {"@n4b", "-1000", "Не меньше -999"},
        {"@n3", "1,000", "Не больше 999"},
        {"@n6.2", "1000", "Не больше 999.99"},
        {"@n7.2b", "10000", "Не больше 9999.99"},
        {"@n4.2b", "10", "Не больше 9.99"},
        {"@n_6b", "1234567", "Не больше 999999"},
        {"@n5.3b", "12.5", "Не больше 9.999"},
        {"@n_9", "9999999999999999999", "Не больше 999999999"},
        {"@n30", "9999999999999999999", "Не больше 999999999999999999"}, // what a value holds
    };
    for (const auto& c : cases) {
        const PictureInput in = read(picture(c.picture), QString::fromLatin1(c.typed));
        EXPECT_EQ(in.error, QString::fromUtf8(c.tip)) << c.picture << " '" << c.typed << "'";
    }
}

TEST(Picture, ReadsTypedDatesAndTexts) {
    struct Case {
        const char* typed;
        // Accepted input never gives a negative day here, and 0 is already the result of empty
        // input, so -1 is free to mark refusal.
        std::int64_t day; // -1: refused
    };
    // Without separators the length decides: six digits are day, month and two-digit year, eight
    // have the full year. With separators there must be exactly three parts, and the year has two
    // or four digits. Days are checked against the calendar, so 29 February passes in 2024 and
    // fails in 2023.
    const Case cases[] = {
        {"5.03.1999", day(1999, 3, 5)},
        {" 5.03.1999", day(1999, 3, 5)}, // as the picture shows it
        {"5.3.99", day(1999, 3, 5)},
        {"05.03.49", day(2049, 3, 5)}, // two-digit years 00..49 are 2000..2049
        {"05.03.50", day(1950, 3, 5)}, // and 50..99 are 1950..1999
        {"5/3/1999", day(1999, 3, 5)},
        {"5-3-1999", day(1999, 3, 5)},
        {"050399", day(1999, 3, 5)},
        {"05031999", day(1999, 3, 5)},
        {"29.02.2024", day(2024, 2, 29)},
        {"", 0},
        {"   ", 0},
        {"31.02.2024", -1},
        {"29.02.2023", -1},
        {"0.03.1999", -1},
        {"5.13.1999", -1},
        {"5.3", -1},
        {"5.3.199", -1},
        {"5..1999", -1},
        {"aa.bb.cccc", -1},
        {"5.3.1999.1", -1},
    };
    const Picture d = picture("@d6.");
    for (const Case& c : cases) {
        const PictureInput in = read(d, QString::fromLatin1(c.typed));
        EXPECT_EQ(in.ok(), c.day >= 0) << c.typed;
        // The day is compared only for accepted input; a refused case ends with the ok() check.
        if (c.day >= 0) {
            EXPECT_EQ(in.day(), c.day) << c.typed;
        }
    }

    const Picture s = picture("@s5");
    EXPECT_EQ(read(s, u"abc").text(), QStringLiteral("abc"));
    // Seven characters are typed for a width of five. The trailing spaces go before the length is
    // checked, leaving four.
    EXPECT_EQ(read(s, u"Хлеб   ").text(), QStringLiteral("Хлеб"));
    EXPECT_FALSE(read(s, u"abcdef").ok());
    // Two characters would fit the width, so the refusal comes from the characters themselves.
    EXPECT_FALSE(read(s, u"日本").ok()); // not in the code page
}

TEST(Picture, ReadsBackWhatItShows) {
    struct Case {
        const char* picture;
        const char* value;
    };
    // Each value fits its picture without rounding, otherwise it could not come back equal.
    // Several fill it exactly: -123.40 takes all 7 positions and 1,234,567.89 all 12, so read()
    // must also accept the separators format() adds. Zero under @n4.2b passes through four blanks.
    for (const Case& c : {Case{"@n4.2b", "0"}, Case{"@n4.2b", "9.99"}, Case{"@n7.2b", "-123.4"},
                          Case{"@n12.2", "1234567.89"}, Case{"@n_9", "123456789"},
                          Case{"@n3b", "7"}, Case{"@n6.4b", "0.0125"}}) {
        const Picture p = picture(c.picture);
        const PictureInput in = read(p, format(p, number(c.value)));
        ASSERT_TRUE(in.ok()) << c.picture << " " << c.value;
        // Compared as numbers, not as text: the zero comes back with two decimals and must still
        // equal a plain 0.
        EXPECT_EQ(in.number(), number(c.value)) << c.picture << " " << c.value;
    }
    const Picture d = picture("@d6.");
    // The 0 is shown as ten blanks, which must read back as no date rather than be refused.
    for (std::int64_t n : {day(1999, 3, 5), day(2024, 12, 31), std::int64_t(0)})
        EXPECT_EQ(read(d, format(d, n)).day(), n);
}
