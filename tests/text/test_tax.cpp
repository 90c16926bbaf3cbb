// The taxpayer's numbers the forms accept, and the VAT of an amount at each rate.

#include "text/tax.h"

#include <gtest/gtest.h>

using namespace lurm;

namespace {
const QString wrongControlDigit = QStringLiteral("ИНН неверен: контрольная цифра");
}

TEST(Inn, ControlDigitsOfOrganisationsAndSoleTraders) {
    struct Case {
        const char* inn;
        bool wrongDigit; // refused for its control digit, not its form
    };
    const Case valid[] = {
        {"7707083893", false},   // an organisation
        {"7830002293", false},   // another
        {"7700000070", false},   // weighted sum leaving 10: the control digit is 0
        {"500100732259", false}, // a sole trader: both control digits agree
        {"784806113663", false},
        {"770700000803", false}, // the first control digit from a remainder of 10
        {"", false},             // not known yet
    };
    for (const Case& c : valid)
        EXPECT_EQ(tax::innProblem(QString::fromLatin1(c.inn)), QString()) << c.inn;
    const Case wrong[] = {
        {"7707083894", true},   // last digit one off
        {"7700000071", true},   // remainder 10 taken as 10, not 0
        {"5401010327", true},   // typed before numbers were checked
        {"7807083893", true},   // the second digit mistyped
        {"500100732258", true}, // the second control digit off
        {"500100732269", true}, // the first control digit off, second following it
        {"770700000813", true}, // the first control digit 1 for a remainder of 10
        {"770708389", false},   // 9 digits
        {"77070838930", false}, // 11 digits
        {"7707O83893", false},  // a letter O for a zero
        {"77 07083893", false}, {"5001007322591", false}, // 13 digits
    };
    for (const Case& c : wrong) {
        const QString problem = tax::innProblem(QString::fromLatin1(c.inn));
        EXPECT_FALSE(problem.isEmpty()) << c.inn;
        EXPECT_EQ(problem == wrongControlDigit, c.wrongDigit) << c.inn;
    }
}

TEST(Kpp, NineCharactersOfAnOrganisationNoneOfASoleTrader) {
    const QString organisation = QStringLiteral("7707083893");
    const QString soleTrader = QStringLiteral("500100732259");
    struct Case {
        const char* kpp;
        const QString& inn;
        bool accepted;
    };
    const Case cases[] = {
        {"773601001", organisation, true},
        {"7736AB001", organisation, true},
        {"", organisation, true},
        {"", soleTrader, true},
        {"773601001", soleTrader, false},
        {"77360100", organisation, false},
        {"7736010011", organisation, false},
        {"7736ab001", organisation, false},
        {"77A601001", organisation, false},
        {"773601A01", organisation, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tax::kppProblem(QString::fromLatin1(c.kpp), c.inn).isEmpty(), c.accepted)
            << c.kpp << " beside " << c.inn.toStdString();
}

TEST(Vat, EachRateRoundedHalfUpToKopecks) {
    struct Case {
        const char* amount;
        int rate;
        const char* vat;
        const char* withVat;
    };
    const Case cases[] = {
        {"10.15", 10, "1.02", "11.17"}, // 1.015 and 11.165 rounded up
        {"3.45", 10, "0.35", "3.80"},   // 0.345 and 3.795
        {"10.15", 22, "2.23", "12.38"}, // 2.233 and 12.383
        {"2.25", 22, "0.50", "2.75"},   // 0.495 and 2.745 rounded up
        {"10.15", 0, "0.00", "10.15"},   {"0.00", 22, "0.00", "0.00"},
        {"-2.25", 22, "-0.50", "-2.75"}, // a return: away from zero
    };
    for (const Case& c : cases) {
        const Decimal amount = *Decimal::parse(QString::fromLatin1(c.amount));
        EXPECT_EQ(tax::vatOf(amount, c.rate).toString(), QString::fromLatin1(c.vat))
            << c.amount << " at " << c.rate;
        EXPECT_EQ(tax::withVat(amount, c.rate).toString(), QString::fromLatin1(c.withVat))
            << c.amount << " at " << c.rate;
    }
}
