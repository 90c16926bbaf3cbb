// Step tables and thumb positions.

#include "engine/text/steps.h"

#include <gtest/gtest.h>

using namespace lurm;

// Texts in failure messages as text, not as a list of UTF-16 units.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

TEST(Steps, AlphabetIsTheUpperCaseLettersOfTheCodePageInCodeOrder) {
    // Latin A..Z (codes 65..90), the capitals of codes 128..189, then А..Я (192..223).
    EXPECT_EQ(stepAlphabet(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                             "ЂЃЉЊЌЋЏЎЈҐЁЄЇІЅ"
                                             "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
    EXPECT_EQ(stepAlphabet().size(), 73);
}

TEST(Steps, NumberSteps) {
    // Step d = 1 + 29 * d / 99, truncated: d = 1 gives 1.29 -> 1, d = 4 gives 2.17 -> 2,
    // d = 50 gives 15.65 -> 15, d = 98 gives 29.71 -> 29.
    const StepTable t = numberSteps(1, 30);
    ASSERT_EQ(t.size(), 100);
    EXPECT_EQ(t.number(1), 1);
    EXPECT_EQ(t.number(2), 1);
    EXPECT_EQ(t.number(4), 1); // d = 3: 1.88
    EXPECT_EQ(t.number(5), 2);
    EXPECT_EQ(t.number(51), 15);
    EXPECT_EQ(t.number(99), 29);
    EXPECT_EQ(t.number(100), 30);
    // 255 * 50 / 99 = 128.79
    EXPECT_EQ(numberSteps(0, 255).number(51), 128);
    const StepTable same = numberSteps(5, 5);
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(same.number(i), 5);

    // Thumb: the first entry not less than the key; entry 1 gives 0, none gives 101.
    EXPECT_EQ(thumbPosition(t, std::int64_t(0)), 0);
    EXPECT_EQ(thumbPosition(t, std::int64_t(1)), 0);
    EXPECT_EQ(thumbPosition(t, std::int64_t(2)), 5);
    // d = 47 gives 14.77 -> 14, d = 48 gives 15.06 -> 15: entry 49.
    EXPECT_EQ(thumbPosition(t, std::int64_t(15)), 49);
    EXPECT_EQ(thumbPosition(t, std::int64_t(30)), 100);
    EXPECT_EQ(thumbPosition(t, std::int64_t(31)), 101);
    EXPECT_EQ(thumbPosition(StepTable{}, std::int64_t(7)), 0);
}

// The worked examples below use the alphabet of 73 letters, so tails are numbers in
// base 74 (74^2 = 5476, 74^3 = 405224). Places: A..Z 1..26, Ђ..Ѕ 27..41, А 42 ... Я 73
// (В 44, Е 47, И 50, Н 55, Р 58, С 59, Т 60, Х 63, Ц 64, Э 71, Ю 72).

TEST(Steps, StringStepsOverLatinKeys) {
    // low "APPLE", high "BANANA" (width 20). High is shorter than 20, so it becomes
    // "BANANA" + 15 x 'Я'. No common prefix. Tails "APPL" and "BANA":
    //   low  = 1*405224 + 16*5476 + 16*74 + 12 = 494036
    //   high = 2*405224 +  1*5476 + 14*74 +  1 = 816961
    //   increment = (816961 - 494036) / 99 = 322925 / 99 = 3261
    //   step 1 = 497297 = 1*405224 + 16*5476 + 60*74 + 17 -> A P Т Q
    const StepTable t = stringSteps(QStringLiteral("APPLE"), QStringLiteral("BANANA"), 20);
    ASSERT_EQ(t.size(), 100);
    EXPECT_EQ(t.text(1), QStringLiteral("APPL"));
    EXPECT_EQ(t.text(2), QStringLiteral("APТQ"));
    EXPECT_EQ(t.text(100), QStringLiteral("BANA"));
    // Entries hold four characters after the prefix, so a longer key lies past the
    // entry of its own tail: "APPLE" after "APPL" (entry 2 reaches it), and "APPL" itself
    // at entry 1 gives 0.
    EXPECT_EQ(thumbPosition(t, QStringLiteral("APPL")), 0);
    EXPECT_EQ(thumbPosition(t, QStringLiteral("APPLE")), 2);
    EXPECT_EQ(thumbPosition(t, QStringLiteral("apple")), 2);
    // Step 98 = 494036 + 98*3261 = 813614 = 2, 0, 42, 58 -> "BAАР": digit 0 is written as
    // the first letter, and the Cyrillic А sorts after every Latin letter, so entry 99
    // already reaches "BANANA".
    EXPECT_EQ(t.text(99), QStringLiteral("BAАР"));
    EXPECT_EQ(thumbPosition(t, QStringLiteral("BANANA")), 99);
    EXPECT_EQ(thumbPosition(t, QStringLiteral("BZ")), 101);
}

TEST(Steps, StringStepsOverCyrillicKeys) {
    // low "Береза", high "Ясень" (width 20); tails upper-cased "БЕРЕ" and "ЯСЕН":
    //   low  = 43*405224 + 47*5476 + 58*74 + 47 = 17686343
    //   high = 73*405224 + 59*5476 + 47*74 + 55 = 29907969
    //   increment = 12221626 / 99 = 123450
    //   step 50 = 17686343 + 50*123450 = 23858843 = 58*405224 + 64*5476 + 72*74 + 59
    //           -> Р Ц Ю С
    const StepTable t = stringSteps(QStringLiteral("Береза"), QStringLiteral("Ясень"), 20);
    EXPECT_EQ(t.text(1), QStringLiteral("БЕРЕ"));
    EXPECT_EQ(t.text(51), QStringLiteral("РЦЮС"));
    EXPECT_EQ(t.text(100), QStringLiteral("ЯСЕН"));

    // "Вишня" -> "ВИШН" = 44*405224 + 50*5476 + 66*74 + 55 = 18108595, between
    //   step 3 = 18056693 = 44, 41, 31, 27 -> "ВЅЌЂ" (Ѕ sorts before И), and
    //   step 4 = 18180143 = 44, 63, 71, 45 -> "ВХЭГ": entry 5 is the first to reach it.
    EXPECT_EQ(t.text(4), QStringLiteral("ВЅЌЂ"));
    EXPECT_EQ(t.text(5), QStringLiteral("ВХЭГ"));
    EXPECT_EQ(thumbPosition(t, QStringLiteral("Вишня")), 5);
    EXPECT_EQ(thumbPosition(t, QStringLiteral("вишня")), 5); // same classification, any case
    EXPECT_EQ(thumbPosition(t, QStringLiteral("БЕРЕ")), 0);
    EXPECT_EQ(thumbPosition(t, QStringLiteral("Береза")), 2); // past "БЕРЕ"
}

TEST(Steps, StringStepsKeepTheCommonPrefixAndItsCase) {
    // Common prefix "Хлеб " (5 characters); tails "БЕЛЫ" and "РЖАН".
    const StepTable t =
        stringSteps(QStringLiteral("Хлеб белый"), QStringLiteral("Хлеб ржаной"), 25);
    EXPECT_EQ(t.text(1), QStringLiteral("Хлеб БЕЛЫ"));
    EXPECT_EQ(t.text(100), QStringLiteral("Хлеб РЖАН"));
    for (int i = 1; i <= 100; ++i)
        EXPECT_TRUE(t.text(i).startsWith(QStringLiteral("Хлеб "))) << i;

    // A blank inside a tail counts one more than the last letter: low "AB", high "A C"
    // (extended to "A C" + 18 x 'Я') share "A"; tails "B" (2, 0, 0, 0 = 810448) and
    // " CЯЯ" (74, 3, 73, 73 = 29986576 + 16428 + 5402 + 73 = 30008479);
    // increment 29198031 / 99 = 294929; step 98 = 810448 + 98*294929 = 29713490
    // = 73*405224 + 24*5476 + 9*74 + 48 -> Я X I Ж.
    const StepTable b = stringSteps(QStringLiteral("AB"), QStringLiteral("A C"), 20);
    EXPECT_EQ(b.text(1), QStringLiteral("AB"));
    EXPECT_EQ(b.text(99), QStringLiteral("AЯXIЖ"));
    EXPECT_EQ(b.text(100), QStringLiteral("A CЯЯ"));

    // Entries never exceed the key's width.
    const StepTable narrow = stringSteps(QStringLiteral("AAAB"), QStringLiteral("AAAZ"), 4);
    for (int i = 1; i <= 100; ++i)
        EXPECT_LE(narrow.text(i).size(), 4) << i;
    EXPECT_EQ(narrow.text(1), QStringLiteral("AAAB"));
}

TEST(Steps, NameStepTable) {
    const StepTable t = nameSteps();
    ASSERT_EQ(t.size(), 100);
    EXPECT_EQ(t.text(1), QStringLiteral("   "));
    EXPECT_EQ(t.text(2), QStringLiteral("ALB"));
    // 40 entries up to "HEM", the chosen "HON", then 59 from "HOT" to "YOR".
    EXPECT_EQ(t.text(40), QStringLiteral("HEM"));
    EXPECT_EQ(t.text(41), QStringLiteral("HON"));
    EXPECT_EQ(t.text(42), QStringLiteral("HOT"));
    EXPECT_EQ(t.text(100), QStringLiteral("YOR"));
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(t.text(i).size(), 3) << i;
    for (int i = 2; i <= 100; ++i)
        EXPECT_LT(t.text(i - 1), t.text(i)) << i;

    EXPECT_EQ(thumbPosition(t, QString()), 0);
    EXPECT_EQ(thumbPosition(t, QStringLiteral("HON")), 41);
    EXPECT_EQ(thumbPosition(t, QStringLiteral("hoz")), 43); // after HOT: ING
    EXPECT_EQ(thumbPosition(t, QStringLiteral("YOR")), 100);
    EXPECT_EQ(thumbPosition(t, QStringLiteral("ZEBRA")), 101);
}
