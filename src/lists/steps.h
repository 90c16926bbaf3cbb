#pragma once
// Step tables: 100 key values spread over a list's key range, so that the scroll
// thumb maps onto the keys without counting records. Entry i (1..100) is the key value
// for thumb position i; the thumb position of a record is found the other way round.
//
// Text keys are compared as the store orders them: upper-cased, by character code,
// without trailing blanks; one classification of letters serves both the table and the
// thumb: the letters that Windows-1251 holds (Latin and Cyrillic) as Unicode classes
// them. A string step table ascends in that order, so dragging the thumb down never
// goes back.

#include <QString>
#include <cstdint>
#include <vector>

namespace lurm {

class StepTable {
public:
    enum class Kind { None, Numbers, Texts };

    StepTable() = default;
    static StepTable ofNumbers(std::vector<std::int64_t> values);
    static StepTable ofTexts(std::vector<QString> values);

    Kind kind() const { return m_kind; }
    bool isBuilt() const { return m_kind != Kind::None; }
    // Entry i, 1..100.
    std::int64_t number(int i) const { return m_numbers.at(i - 1); }
    QString text(int i) const { return m_texts.at(i - 1); }
    int size() const;

private:
    Kind m_kind = Kind::None;
    std::vector<std::int64_t> m_numbers;
    std::vector<QString> m_texts;
};

inline constexpr int stepCount = 100;

// The characters of Windows-1251 (codes 1..255) that are upper-case letters, in the
// order of their character codes, which is the store's key order: A..Z, Ё, the other
// Cyrillic capitals outside the Russian alphabet (Ђ..Џ), А..Я, and Ґ last.
const QString& stepAlphabet();
// `text` upper-cased as the step tables and thumb positions compare it.
QString stepUpper(const QString& text);

// Number steps between the lowest and the highest key: entry d + 1 is
// low + (high - low) * d / 99, truncated; entry 1 is low and entry 100 high.
StepTable numberSteps(std::int64_t low, std::int64_t high);
// String steps between the first and the last key of a text key of `width` characters.
StepTable stringSteps(const QString& low, const QString& high, int width);
// The fixed table of three-letter name beginnings, for keys of names that it suits.
StepTable nameSteps();

// Thumb position of a key: 0 when entry 1 already reaches it, i for the first entry i
// (2..100) not less than the key, 101 when none does. 0 for a table not built.
int thumbPosition(const StepTable& steps, const QString& key);
int thumbPosition(const StepTable& steps, std::int64_t key);

} // namespace lurm
