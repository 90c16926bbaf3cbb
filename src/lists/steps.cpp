#include "lists/steps.h"

#include "data/record.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace lurm {
namespace {

constexpr int tailLength = 4;

// The fixed name steps: 100 entries of three characters, in ascending order. The 41st,
// "HON", stands between "HEM" and "HOT".
constexpr const char16_t* nameStepText =
    u"   ALBAMEARNBAKBATBENBIABOBBRABROBUACACCARCENCHRCOECONCORCRUDASDELDIADONDURELDEVE"
    u"FELFISFLOFREFUTGARGIBGOLGOSGREGUTHAMHEMHONHOTINGJASJONKAGKEAKIRKORKYOLATLEOLIGLOU"
    u"MACMAQMARMAUMCKMERMILMONMORNATNOLOKEPAGPAUPETPINPORPULRAUREYROBROSRUBSALSCASCHSCR"
    u"SHASIGSKISNASOUSTESTISUNTAYTIRTUCVANWACWASWEIWIEWIMWOLYOR";

// The digit of a character: its place 1..N when it is a letter of the alphabet, else
// the number of letters that sort before it (0 for a blank, a digit or a sign before A),
// so that digits never decrease where the store's key order rises.
int digitOf(QChar c) {
    const QString& alphabet = stepAlphabet();
    return int(std::upper_bound(alphabet.begin(), alphabet.end(), c) - alphabet.begin());
}

// The tail read as a number in base N + 1, most significant character first; places
// after the tail's last non-blank character count 0, as blanks do.
std::int64_t tailValue(const QString& tail) {
    const std::int64_t base = stepAlphabet().size() + 1;
    std::int64_t value = 0;
    for (qsizetype i = 0; i < tailLength; ++i)
        value = value * base + (i < tail.size() ? digitOf(tail[i]) : 0);
    return value;
}

// A number written as four base N + 1 digits, digit k as the alphabet's k-th letter and
// digit 0 as a blank, which sorts before every letter as it does in the store.
QString tailText(std::int64_t value) {
    const QString& alphabet = stepAlphabet();
    const std::int64_t base = alphabet.size() + 1;
    std::array<std::int64_t, tailLength> digits{};
    for (int i = tailLength - 1; i >= 0; --i) {
        digits[i] = value % base;
        value /= base;
    }
    QString text;
    for (std::int64_t digit : digits)
        text += digit == 0 ? QChar(u' ') : alphabet[int(digit) - 1];
    return text;
}

// True when key text `a` sorts before `b` in the store's key order: upper-cased, without
// trailing blanks, character code by character code.
bool sortsBefore(const QString& a, const QString& b) {
    return QString::compare(stepUpper(trimmedRight(a)), stepUpper(trimmedRight(b))) < 0;
}

QString tailAfter(const QString& text, qsizetype prefix) {
    return stepUpper(text.mid(prefix, tailLength).leftJustified(tailLength, QLatin1Char(' ')));
}

qsizetype commonPrefix(const QString& a, const QString& b, int width) {
    qsizetype p = 0;
    while (p < width && p < a.size() && p < b.size() && a[p] == b[p])
        ++p;
    return p;
}

int firstReaching(const StepTable& steps, auto reaches) {
    for (int i = 1; i <= steps.size(); ++i)
        if (reaches(i))
            return i == 1 ? 0 : i;
    return steps.size() + 1;
}

} // namespace

StepTable StepTable::ofNumbers(std::vector<std::int64_t> values) {
    StepTable t;
    t.m_kind = Kind::Numbers;
    t.m_numbers = std::move(values);
    return t;
}

StepTable StepTable::ofTexts(std::vector<QString> values) {
    StepTable t;
    t.m_kind = Kind::Texts;
    t.m_texts = std::move(values);
    return t;
}

int StepTable::size() const {
    return int(m_kind == Kind::Numbers ? m_numbers.size() : m_texts.size());
}

const QString& stepAlphabet() {
    static const QString alphabet = [] {
        QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
        QString letters;
        for (int code = 1; code <= 255; ++code) {
            const char byte = char(code);
            const QString c = decoder.decode(QByteArray(&byte, 1));
            if (c.size() == 1 && c[0].isLetter() && c[0].isUpper())
                letters += c;
        }
        std::sort(letters.begin(), letters.end()); // by character code, as the store sorts
        return letters;
    }();
    return alphabet;
}

QString stepUpper(const QString& text) {
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

StepTable numberSteps(std::int64_t low, std::int64_t high) {
    std::vector<std::int64_t> values(stepCount);
    for (int d = 0; d < stepCount; ++d)
        values[d] = std::int64_t(double(low) + double(high - low) * d / (stepCount - 1));
    values.front() = low;
    values.back() = high;
    return StepTable::ofNumbers(std::move(values));
}

StepTable stringSteps(const QString& low, const QString& high, int width) {
    const QString lowText = low.left(width).leftJustified(width, QLatin1Char(' '));
    QString highText = high.left(width);
    const qsizetype highLength = trimmedRight(highText).size();
    if (highLength < width)
        highText =
            highText.left(highLength) + QString(width + 1 - highLength, stepAlphabet().back());

    const qsizetype p = commonPrefix(lowText, highText, width);
    const QString prefix = lowText.left(p);
    const QString lowTail = tailAfter(lowText, p);
    const QString highTail = tailAfter(highText, p);
    const std::int64_t lowValue = tailValue(lowTail);
    const std::int64_t increment = (tailValue(highTail) - lowValue) / (stepCount - 1);

    std::vector<QString> values(stepCount);
    for (int d = 0; d < stepCount; ++d) {
        QString tail = d == 0               ? lowTail
                       : d == stepCount - 1 ? highTail
                                            : tailText(lowValue + increment * d);
        values[d] = trimmedRight((prefix + tail).left(width));
        // A letter that stands for the characters sorting after it can write a step
        // just below the low key; the table never goes back.
        if (d > 0 && sortsBefore(values[d], values[d - 1]))
            values[d] = values[d - 1];
    }
    return StepTable::ofTexts(std::move(values));
}

StepTable nameSteps() {
    const QString all = QString::fromUtf16(nameStepText);
    std::vector<QString> values;
    for (qsizetype i = 0; i + 3 <= all.size(); i += 3)
        values.push_back(all.mid(i, 3));
    return StepTable::ofTexts(std::move(values));
}

int thumbPosition(const StepTable& steps, const QString& key) {
    if (steps.kind() == StepTable::Kind::None)
        return 0;
    if (steps.kind() == StepTable::Kind::Numbers)
        return thumbPosition(steps, key.trimmed().toLongLong());
    const QString wanted = stepUpper(trimmedRight(key));
    return firstReaching(steps, [&](int i) {
        return QString::compare(stepUpper(trimmedRight(steps.text(i))), wanted) >= 0;
    });
}

int thumbPosition(const StepTable& steps, std::int64_t key) {
    if (steps.kind() == StepTable::Kind::None)
        return 0;
    if (steps.kind() == StepTable::Kind::Texts)
        return thumbPosition(steps, QString::number(key));
    return firstReaching(steps, [&](int i) { return steps.number(i) >= key; });
}

} // namespace lurm
