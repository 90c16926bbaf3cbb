// Step tables and thumb positions.

#include "data/open.h"
#include "data/store.h"
#include "lists/steps.h"
#include "work_dir.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace lurm;

// Texts in failure messages as text, not as a list of UTF-16 units.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

TEST(Steps, AlphabetIsTheUpperCaseLettersOfTheCodePageInTheStoresKeyOrder) {
    // By character code, as keys sort: Latin A..Z, Ё and the capitals U+0402..U+040F,
    // А..Я, and Ґ (U+0490) last, wherever Windows-1251 puts them.
    EXPECT_EQ(stepAlphabet(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                             "ЁЂЃЄЅІЇЈЉЊЋЌЎЏ"
                                             "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯҐ"));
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
// base 74 (74^2 = 5476, 74^3 = 405224). Places: A..Z 1..26, Ё 27, Ђ..Џ 28..40, А 41 ...
// Я 72 (Б 42, В 43, Г 44, Е 46, И 49, Н 54, Р 57, С 58, У 60, Х 62, Ц 63, Ш 65, Э 70,
// Ю 71), Ґ 73; digit 0 is a blank.

TEST(Steps, StringStepsOverLatinKeys) {
    // low "APPLE", high "BANANA" (width 20). High is shorter than 20, so it becomes
    // "BANANA" + 15 x 'Ґ'. No common prefix. Tails "APPL" and "BANA":
    //   low  = 1*405224 + 16*5476 + 16*74 + 12 = 494036
    //   high = 2*405224 +  1*5476 + 14*74 +  1 = 816961
    //   increment = (816961 - 494036) / 99 = 322925 / 99 = 3261
    //   step 1 = 497297 = 1*405224 + 16*5476 + 60*74 + 17 -> A P У Q
    const StepTable t = stringSteps(QStringLiteral("APPLE"), QStringLiteral("BANANA"), 20);
    ASSERT_EQ(t.size(), 100);
    EXPECT_EQ(t.text(1), QStringLiteral("APPL"));
    EXPECT_EQ(t.text(2), QStringLiteral("APУQ"));
    EXPECT_EQ(t.text(100), QStringLiteral("BANA"));
    // Entries hold four characters after the prefix, so a longer key lies past the
    // entry of its own tail: "APPLE" after "APPL" (entry 2 reaches it), and "APPL" itself
    // at entry 1 gives 0.
    EXPECT_EQ(thumbPosition(t, QStringLiteral("APPL")), 0);
    EXPECT_EQ(thumbPosition(t, QStringLiteral("APPLE")), 2);
    EXPECT_EQ(thumbPosition(t, QStringLiteral("apple")), 2);
    // Step 98 = 494036 + 98*3261 = 813614 = 2, 0, 42, 58 -> "B БС": digit 0 is a blank,
    // which sorts before "BA" as in the store. "BANANA" lies past the last entry "BANA".
    EXPECT_EQ(t.text(99), QStringLiteral("B БС"));
    EXPECT_EQ(thumbPosition(t, QStringLiteral("BANANA")), 101);
}

TEST(Steps, StringStepsOverCyrillicKeys) {
    // low "Береза", high "Ясень" (width 20); tails upper-cased "БЕРЕ" and "ЯСЕН":
    //   low  = 42*405224 + 46*5476 + 57*74 + 46 = 17275568
    //   high = 72*405224 + 58*5476 + 46*74 + 54 = 29497194
    //   increment = 12221626 / 99 = 123450
    //   step 50 = 17275568 + 50*123450 = 23448068 = 57*405224 + 63*5476 + 71*74 + 58
    //           -> Р Ц Ю С
    const StepTable t = stringSteps(QStringLiteral("Береза"), QStringLiteral("Ясень"), 20);
    EXPECT_EQ(t.text(1), QStringLiteral("БЕРЕ"));
    EXPECT_EQ(t.text(51), QStringLiteral("РЦЮС"));
    EXPECT_EQ(t.text(100), QStringLiteral("ЯСЕН"));

    // "Вишня" -> "ВИШН" = 43*405224 + 49*5476 + 65*74 + 54 = 17697820, between
    //   step 3 = 17645918 = 43, 40, 30, 26 -> "ВЏЄZ" (Џ sorts before И), and
    //   step 4 = 17769368 = 43, 62, 70, 44 -> "ВХЭГ": entry 5 is the first to reach it.
    EXPECT_EQ(t.text(4), QStringLiteral("ВЏЄZ"));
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

    // A blank inside a tail counts 0, below every letter, as the store sorts it: low
    // "A B", high "AB" (extended to "AB" + 19 x 'Ґ') share "A"; tails " B" (0, 2, 0, 0 =
    // 10952) and "BҐҐҐ" (2, 73, 73, 73 = 810448 + 399748 + 5402 + 73 = 1215671);
    // increment 1204719 / 99 = 12168; step 1 = 23120 = 0, 4, 16, 32 -> " DPІ".
    const StepTable b = stringSteps(QStringLiteral("A B"), QStringLiteral("AB"), 20);
    EXPECT_EQ(b.text(1), QStringLiteral("A B"));
    EXPECT_EQ(b.text(2), QStringLiteral("A DPІ"));
    EXPECT_EQ(b.text(100), QStringLiteral("ABҐҐҐ"));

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

// Every string step table ascends in the order the store reads its keys: the steps,
// stored as keys of a table and read back in key order, come back in table order.
TEST(Steps, StringStepsAscendInTheStoresKeyOrder) {
    struct Case {
        const char* low;
        const char* high;
    };
    const Case cases[] = {
        {"Ёлка", "Ґуля"},             // letters outside the Russian alphabet
        {"Єва", "Їжак"},              // ... sort by their codes
        {"Ґанок", "Ґудзик"},          // a common prefix of them
        {"Хлеб Дарницкий", "Хлебцы"}, // a blank in the low tail
        {"Батон", "Булка"},           // a digit 0 written in the middle of a step
        {"Аа1", "Аа2"},               // keys that differ in a non-letter only
        {"APPLE", "ЯБЛОКО"},          // Latin up to Cyrillic
        {"Сушки 1", "Сушки №2"},      // a sign that sorts after the letters
    };
    lurm::test::WorkDir dir;
    QCoro::waitFor(openCounted(Table::Region));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low + std::string(" .. ") + c.high);
        const StepTable t = stringSteps(QString::fromUtf8(c.low), QString::fromUtf8(c.high), 20);
        Record r(Table::Region);
        for (View all(Table::Region, REG::REG_KEY); all.next(r) == 0;)
            ASSERT_EQ(Store::instance().remove(r), 0);
        QStringList steps;
        ASSERT_EQ(Store::instance().begin({Table::Region}, 1000), 0);
        for (int i = 1; i <= t.size(); ++i) {
            steps << t.text(i);
            r.clear();
            r.setText(REG::REGION, t.text(i));
            ASSERT_EQ(Store::instance().add(r), 0) << qPrintable(t.text(i));
        }
        ASSERT_EQ(Store::instance().commit(), 0);
        QStringList read; // equal keys come back in the order they were added
        View inOrder(Table::Region, REG::REG_KEY);
        while (inOrder.next(r) == 0)
            read << r.text(REG::REGION);
        EXPECT_EQ(read, steps) << "a step sorts before the one above it";
    }
    releaseCounted(Table::Region);
}
