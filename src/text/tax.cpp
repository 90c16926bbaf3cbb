#include "text/tax.h"

#include <algorithm>
#include <array>
#include <span>

namespace lurm::tax {

namespace {

// The control digit of the digits before it, by the tax service's weights: the weighted
// sum modulo 11, and 10 taken as 0.
int controlDigit(const QString& digits, std::span<const int> weights) {
    int sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i)
        sum += weights[i] * digits[qsizetype(i)].digitValue();
    return sum % 11 % 10;
}

bool allDigits(const QString& text) {
    return std::ranges::all_of(text, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool controlDigitsAgree(const QString& inn) {
    static constexpr std::array organisation{2, 4, 10, 3, 5, 9, 4, 6, 8};
    static constexpr std::array soleTraderFirst{7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    static constexpr std::array soleTraderSecond{3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    if (inn.size() == 10)
        return controlDigit(inn, organisation) == inn[9].digitValue();
    return controlDigit(inn, soleTraderFirst) == inn[10].digitValue() &&
           controlDigit(inn, soleTraderSecond) == inn[11].digitValue();
}

} // namespace

Decimal vatOf(Decimal amount, int ratePercent) {
    return Decimal::divide(amount * Decimal(ratePercent), Decimal(100), 2);
}

Decimal withVat(Decimal amount, int ratePercent) {
    return Decimal::divide(amount * Decimal(100 + ratePercent), Decimal(100), 2);
}

QString innProblem(const QString& inn) {
    if (inn.isEmpty())
        return {};
    if (!allDigits(inn) || (inn.size() != 10 && inn.size() != 12))
        return QStringLiteral("ИНН состоит из 10 цифр (организация) или 12 цифр "
                              "(индивидуальный предприниматель).");
    if (!controlDigitsAgree(inn))
        return QStringLiteral("ИНН неверен: контрольная цифра");
    return {};
}

QString kppProblem(const QString& kpp, const QString& inn) {
    if (kpp.isEmpty())
        return {};
    if (inn.size() == 12)
        return QStringLiteral("У индивидуального предпринимателя (ИНН из 12 цифр) КПП нет: "
                              "оставьте поле пустым.");
    const auto digitsAt = [&](int from, int count) { return allDigits(kpp.mid(from, count)); };
    const bool reasonFits = std::ranges::all_of(kpp.mid(4, 2), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    });
    if (kpp.size() != 9 || !digitsAt(0, 4) || !reasonFits || !digitsAt(6, 3))
        return QStringLiteral("КПП состоит из 9 знаков: четыре цифры, две цифры или "
                              "латинские буквы, три цифры.");
    return {};
}

} // namespace lurm::tax
