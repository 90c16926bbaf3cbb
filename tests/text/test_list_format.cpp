// List format strings: every list of the application describes its columns in one.

#include "text/list_format.h"

#include <gtest/gtest.h>

using namespace lurm;

namespace {

// The format strings of the application's lists, with their number of columns.
struct KnownFormat {
    const char* text;
    int columns;
};
const KnownFormat knownFormats[] = {
    {"80L(2)|M~Район~C(0)@s20@", 1},
    {"86L(2)|M~Магазин~C(0)@s20@37C|M~Упаковка~@n1b@80L(2)|M~Район~C(0)@s20@", 3},
    {"86L(2)|M~Магазин~C(0)@s20@80L(2)|M~Район~C(0)@s20@", 2},
    {"29L(2)|M~№~C(0)@n3@80L(2)|M~Изделие~C(0)@s25@", 2},
    {"19L(2)|M~№~C(0)@n2@80L(2)|M~Сырье~C(0)@s20@", 2},
    {"107L(2)|M~Наименование~C(0)@s25@20D(10)|M~Вес~C(0)@n4.2b@24R(2)|M~Выход~C(0)@n3@20R(2)|M~"
     "Полуфабрикат~C(0)@n5.3b@",
     4},
    {"106L(2)|M~Изделие~C(0)@s25@87L(2)|M~Сырье~C(0)@s20@28L(20)|M~Расход на одно "
     "изделие~C(0)@n6.4b@",
     3},
};

ListFormat parsed(const char* text) {
    return parseListFormat(QString::fromUtf8(text));
}

} // namespace

TEST(ListFormat, EveryFormatOfTheListsParses) {
    for (const KnownFormat& f : knownFormats) {
        const ListFormat format = parsed(f.text);
        EXPECT_TRUE(format.ok()) << f.text << ": " << format.error.toStdString();
        EXPECT_EQ(int(format.columns.size()), f.columns) << f.text;
    }
}

TEST(ListFormat, ColumnsFieldByField) {
    const ListFormat regions = parsed("80L(2)|M~Район~C(0)@s20@");
    ASSERT_EQ(regions.columns.size(), 1u);
    const ListColumn& r = regions.columns[0];
    EXPECT_EQ(r.width, 80);
    EXPECT_EQ(r.align, ColumnAlign::Left);
    EXPECT_EQ(r.indent, 2);
    EXPECT_TRUE(r.rightBorder);
    EXPECT_TRUE(r.resizable);
    EXPECT_EQ(r.heading, QStringLiteral("Район"));
    EXPECT_EQ(r.headingAlign, ColumnAlign::Centre);
    EXPECT_EQ(r.headingIndent, 0);
    EXPECT_EQ(r.picture.kind, Picture::Kind::Text);
    EXPECT_EQ(r.picture.width, 20);

    // A heading without its own alignment takes the column's.
    const ListColumn packed = parsed(knownFormats[1].text).columns.at(1);
    EXPECT_EQ(packed.width, 37);
    EXPECT_EQ(packed.align, ColumnAlign::Centre);
    EXPECT_EQ(packed.indent, 0);
    EXPECT_EQ(packed.heading, QStringLiteral("Упаковка"));
    EXPECT_EQ(packed.headingAlign, ColumnAlign::Centre);
    EXPECT_EQ(packed.picture.source, QStringLiteral("@n1b"));
    EXPECT_TRUE(packed.picture.blankZero);

    const ListFormat recipes = parsed(knownFormats[5].text);
    ASSERT_EQ(recipes.columns.size(), 4u);
    const ListColumn& weight = recipes.columns[1];
    EXPECT_EQ(weight.width, 20);
    EXPECT_EQ(weight.align, ColumnAlign::Decimal);
    EXPECT_EQ(weight.indent, 10);
    EXPECT_EQ(weight.picture.decimals, 2);
    EXPECT_EQ(recipes.columns[2].align, ColumnAlign::Right);
    EXPECT_EQ(recipes.columns[3].heading, QStringLiteral("Полуфабрикат"));

    const ListColumn use = parsed(knownFormats[6].text).columns.at(2);
    EXPECT_EQ(use.indent, 20);
    EXPECT_EQ(use.heading, QStringLiteral("Расход на одно изделие"));
    EXPECT_EQ(use.picture.width, 6);
    EXPECT_EQ(use.picture.decimals, 4);
}

TEST(ListFormat, WritesBackWhatItRead) {
    for (const KnownFormat& f : knownFormats) {
        const ListFormat first = parsed(f.text);
        const ListFormat again = parseListFormat(toFormatString(first.columns));
        ASSERT_TRUE(again.ok()) << again.error.toStdString();
        ASSERT_EQ(again.columns.size(), first.columns.size());
        for (std::size_t i = 0; i < first.columns.size(); ++i) {
            const ListColumn& a = first.columns[i];
            const ListColumn& b = again.columns[i];
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.align, b.align);
            EXPECT_EQ(a.indent, b.indent);
            EXPECT_EQ(a.rightBorder, b.rightBorder);
            EXPECT_EQ(a.resizable, b.resizable);
            EXPECT_EQ(a.heading, b.heading);
            EXPECT_EQ(a.headingAlign, b.headingAlign);
            EXPECT_EQ(a.headingIndent, b.headingIndent);
            EXPECT_EQ(a.picture.source, b.picture.source);
        }
    }
}

TEST(ListFormat, MalformedStringsAreRefused) {
    for (const char* bad : {"", "L(2)@s20@", "80X@s20@", "80L(2|M~A~@s20@", "80L~Район@s20@",
                            "80L~A~@s20", "80L~A~@q5@", "80L~A~", "80L(2)|M~A~C(0)@s20@19"}) {
        const ListFormat f = parsed(bad);
        EXPECT_FALSE(f.ok()) << bad;
        EXPECT_TRUE(f.columns.empty()) << bad;
    }
}
