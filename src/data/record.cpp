#include "data/record.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>

namespace lurm {

Record::Record(Table t) : m_table(t) {
    m_values.resize(def().slotCount());
    clear();
}

void Record::clear() {
    const TableDef& d = def();
    int slot = 0;
    for (const FieldDef& f : d.fields)
        for (int e = 0; e < f.elements; ++e, ++slot)
            m_values[slot] = f.type == FieldType::String ? Value(QString()) : Value(f.initial);
    m_rowId = 0;
    m_version = 0;
}

int Record::slotIndex(int field, int element) const {
    const TableDef& d = def();
    assert(field >= 0 && field < int(d.fields.size()));
    assert(element >= 1 && element <= d.fields[field].elements);
    return d.slotOf(field) + element - 1;
}

QString Record::text(int field, int element) const {
    const Value& v = m_values[slotIndex(field, element)];
    if (const QString* s = std::get_if<QString>(&v))
        return *s;
    return QString::number(std::get<std::int64_t>(v));
}

std::int64_t Record::number(int field, int element) const {
    const Value& v = m_values[slotIndex(field, element)];
    if (const std::int64_t* n = std::get_if<std::int64_t>(&v)) {
        const FieldDef& f = def().fields[field];
        return f.type == FieldType::Decimal ? *n / powerOfTen(f.decimals) : *n;
    }
    return std::get<QString>(v).trimmed().toLongLong();
}

Decimal Record::decimal(int field, int element) const {
    const FieldDef& f = def().fields[field];
    const Value& v = m_values[slotIndex(field, element)];
    const std::int64_t n = std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
    return f.type == FieldType::Decimal ? Decimal::fromUnits(n, f.decimals) : Decimal(n);
}

void Record::setText(int field, const QString& value, int element) {
    const FieldDef& f = def().fields[field];
    if (f.type == FieldType::String) {
        m_values[slotIndex(field, element)] = trimmedRight(value);
        return;
    }
    if (auto d = Decimal::parse(value))
        setDecimal(field, *d, element);
    else
        setNumber(field, 0, element);
}

void Record::setNumber(int field, std::int64_t value, int element) {
    const FieldDef& f = def().fields[field];
    if (f.type == FieldType::Decimal) {
        setDecimal(field, Decimal(value), element);
        return;
    }
    if (f.type == FieldType::String) {
        m_values[slotIndex(field, element)] = QString::number(value);
        return;
    }
    m_values[slotIndex(field, element)] = value;
}

void Record::setDecimal(int field, Decimal value, int element) {
    const FieldDef& f = def().fields[field];
    if (f.type == FieldType::Decimal) {
        m_values[slotIndex(field, element)] = value.rounded(f.decimals).units();
        return;
    }
    setNumber(field, value.toWhole(), element);
}

bool fitsTextField(const QString& value, int width) {
    // Control characters (a pasted newline, carriage return or tab, NUL) are in the code
    // page but never in a text: unseen, they would keep it from matching in a filter or
    // a lookup.
    const auto control = [](QChar c) { return c.category() == QChar::Other_Control; };
    return trimmedRight(value).size() <= width && fitsWindows1251(value) &&
           std::none_of(value.begin(), value.end(), control);
}

bool Record::textFits(int field, const QString& value) const {
    return fitsTextField(value, def().fields[field].width);
}

bool Record::numberFits(int field, std::int64_t value) const {
    const FieldDef& f = def().fields[field];
    switch (f.type) {
    case FieldType::Byte:
        return value >= 0 && value <= 255;
    case FieldType::Long:
    case FieldType::Date:
        return value >= INT32_MIN && value <= INT32_MAX;
    case FieldType::Decimal:
        return decimalFits(field, Decimal(value));
    case FieldType::String:
        return QString::number(value).size() <= f.width;
    }
    return false;
}

bool Record::decimalFits(int field, Decimal value) const {
    const FieldDef& f = def().fields[field];
    if (f.type == FieldType::Decimal)
        return value.fits(f.width, f.decimals);
    return numberFits(field, value.toWhole());
}

QString foldKey(const QString& text) {
    return trimmedRight(text).toUpper();
}

} // namespace lurm
