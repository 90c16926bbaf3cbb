#pragma once
// A record buffer: the values of one record of a table, in record order, plus the
// identity of the stored record it was read from (its position and version).
//
// Text values are kept without trailing blanks (a stored STRING(n) is blank padded,
// and comparisons ignore trailing blanks, so nothing depends on the padding).

#include "data/tables.h"
#include "text/characters.h"
#include "text/decimal.h"

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

namespace lurm {

class Record {
public:
    explicit Record(Table t);

    Table table() const { return m_table; }
    const TableDef& def() const { return tableDef(m_table); }

    // Text to blanks, numbers to zero (or a field's own initial value, FieldDef::initial);
    // forgets which stored record it came from.
    void clear();

    // Access by field number (SYR::N, PRA::DATA, ...); `element` is 1-based for arrays.
    QString text(int field, int element = 1) const;
    std::int64_t number(int field, int element = 1) const; // Byte, Long, Date
    Decimal decimal(int field, int element = 1) const;     // Decimal (also works for integers)

    // Setters keep the field's own form: text cut of trailing blanks, decimals rounded
    // half away from zero to the field's decimals. They do not check widths; see fits().
    void setText(int field, const QString& value, int element = 1);
    void setNumber(int field, std::int64_t value, int element = 1);
    void setDecimal(int field, Decimal value, int element = 1);

    // Whether a value can be stored in the field: text of at most its width in characters
    // that all exist in Windows-1251; a number within the field's range.
    bool textFits(int field, const QString& value) const;
    bool numberFits(int field, std::int64_t value) const;
    bool decimalFits(int field, Decimal value) const;

    // Raw slot access for the store and generic engines: slot = def().slotOf(field) + element-1.
    using Value = std::variant<QString, std::int64_t>; // Decimal slots hold scaled units
    const Value& slot(int index) const { return m_values[index]; }
    void setSlot(int index, Value v) { m_values[index] = std::move(v); }
    int slotCount() const { return int(m_values.size()); }

    // Identity of the stored record this buffer was last read from or written to:
    // row id (0 = none) and change-watch version.
    std::int64_t rowId() const { return m_rowId; }
    std::int64_t version() const { return m_version; }
    void setIdentity(std::int64_t rowId, std::int64_t version) {
        m_rowId = rowId;
        m_version = version;
    }

    // Values equal slot by slot (identity not compared).
    bool sameValues(const Record& other) const { return m_values == other.m_values; }

private:
    int slotIndex(int field, int element) const;

    Table m_table;
    std::vector<Value> m_values;
    std::int64_t m_rowId = 0;
    std::int64_t m_version = 0;
};

// True when `value` can be stored in a text field `width` characters wide: at most that
// many characters (trailing blanks aside), all in Windows-1251, none a control character.
bool fitsTextField(const QString& value, int width);
// The key value of a text, as the keys order and compare texts: one letter case for
// Latin and Cyrillic, no trailing blanks. Two texts a key holds equal fold alike.
QString foldKey(const QString& text);

} // namespace lurm
