#include "engine/binding.h"

#include <QRegularExpression>

namespace lurm {

namespace {

QString decimalText(Decimal d) {
    return d.toString();
}

// The largest value of DECIMAL(digits, decimals).
Decimal largestDecimal(int digits, int decimals) {
    return Decimal::fromUnits(powerOfTen(digits) - 1, decimals);
}

QString rangeMessage(const QString& typed, const QString& low, const QString& high) {
    return QStringLiteral("Значение %1 не помещается в поле: допустимы значения от %2 до %3.")
        .arg(typed, low, high);
}

// True when `text` holds a control character (a newline, a tab, NUL): the code page has
// them, but a text field never keeps them.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString textMessage(const QString& text, int width) {
    if (trimmedRight(text).size() > width)
        return QStringLiteral("Поле вмещает не более %1 знаков; введено %2.")
            .arg(width)
            .arg(trimmedRight(text).size());
    if (hasControlCharacter(text))
        return QStringLiteral("Текст содержит управляющие знаки (перевод строки, табуляцию): "
                              "их нельзя сохранить.");
    return QStringLiteral(
        "Текст содержит знаки, которых нет в кодовой странице Windows-1251: их нельзя сохранить.");
}

} // namespace

std::optional<Binding> Binding::resolve(const QString& bind, Record& form, Parameters* values) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([A-Za-z_]+(?::[A-Za-z_0-9]+)?)\\s*(?:\\[\\s*(\\d+)\\s*\\])?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(bind);
    if (!m.hasMatch())
        return std::nullopt;
    const QString name = m.captured(1);
    const int element = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    Binding b;
    b.m_element = element;
    if (name.contains(QLatin1Char(':'))) {
        // Only fields of the form's own record: a form edits that record alone.
        const TableDef* def = findTable(name.section(QLatin1Char(':'), 0, 0));
        const int field = def && def->table == form.table() ? def->fieldIndex(name) : -1;
        if (field < 0 || element < 1 || element > def->fields[field].elements)
            return std::nullopt;
        b.m_record = &form;
        b.m_field = field;
        const FieldDef& f = def->fields[field];
        b.m_width = f.width;
        b.m_decimals = f.decimals;
        switch (f.type) {
        case FieldType::String:
            b.m_type = Type::Text;
            break;
        case FieldType::Byte:
        case FieldType::Long:
            b.m_type = Type::Whole;
            break;
        case FieldType::Date:
            b.m_type = Type::Date;
            break;
        case FieldType::Decimal:
            b.m_type = Type::Decimal;
            break;
        }
        return b;
    }
    if (!values)
        return std::nullopt;
    const ParameterRef ref = parameterRef(*values, name, !m.captured(2).isEmpty(), element);
    if (!ref.isSet())
        return std::nullopt;
    b.m_text = ref.text;
    b.m_day = ref.day;
    b.m_decimal = ref.decimal;
    b.m_width = ref.width;
    b.m_decimals = ref.decimals;
    b.m_type = ref.text ? Type::Text : ref.day ? Type::Date : Type::Decimal;
    return b;
}

Value Binding::get() const {
    if (m_record) {
        switch (m_type) {
        case Type::Text:
            return m_record->text(m_field, m_element);
        case Type::Whole:
        case Type::Date:
            return m_record->number(m_field, m_element);
        case Type::Decimal:
            return m_record->decimal(m_field, m_element);
        }
    }
    if (m_text)
        return *m_text;
    if (m_day)
        return *m_day;
    return m_decimal ? *m_decimal : Decimal();
}

void Binding::set(const Value& v) const {
    if (m_record) {
        if (const auto* s = std::get_if<QString>(&v))
            m_record->setText(m_field, *s, m_element);
        else if (const auto* n = std::get_if<std::int64_t>(&v))
            m_record->setNumber(m_field, *n, m_element);
        else
            m_record->setDecimal(m_field, std::get<Decimal>(v), m_element);
        return;
    }
    if (m_text)
        *m_text = trimmedRight(std::get<QString>(v));
    else if (m_day)
        *m_day = std::get<std::int64_t>(v);
    else if (m_decimal)
        *m_decimal = std::get<Decimal>(v).rounded(m_decimals);
}

QString Binding::show(const Picture& p) const {
    return std::visit([&](const auto& v) { return format(p, v); }, get());
}

std::variant<Value, QString> Binding::take(const PictureInput& in) const {
    switch (m_type) {
    case Type::Text:
        if (const auto* s = std::get_if<QString>(&in.value))
            return Value(*s);
        if (const auto* d = std::get_if<Decimal>(&in.value))
            return Value(decimalText(*d));
        return Value(QString::number(std::get<std::int64_t>(in.value)));
    case Type::Whole:
    case Type::Date:
        if (const auto* d = std::get_if<Decimal>(&in.value)) {
            if (d->rounded(0) != *d)
                return QStringLiteral("Здесь допускается только целое число, без дробной части.");
            return Value(d->toWhole());
        }
        if (const auto* n = std::get_if<std::int64_t>(&in.value))
            return Value(*n);
        break;
    case Type::Decimal:
        if (const auto* d = std::get_if<Decimal>(&in.value)) {
            if (d->rounded(m_decimals) != *d)
                return QStringLiteral("Здесь допускается не более %1 знаков после точки.")
                    .arg(m_decimals);
            return Value(*d);
        }
        if (const auto* n = std::get_if<std::int64_t>(&in.value))
            return Value(Decimal(*n));
        break;
    }
    return QStringLiteral("Здесь допускается только число.");
}

QString Binding::fitMessage(const Value& v) const {
    if (const auto* s = std::get_if<QString>(&v)) {
        const bool fits = m_record ? m_record->textFits(m_field, *s)
                                   : trimmedRight(*s).size() <= m_width && fitsWindows1251(*s) &&
                                         !hasControlCharacter(*s);
        return fits ? QString() : textMessage(*s, m_width);
    }
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
        if (!m_record || m_record->numberFits(m_field, *n))
            return {};
        if (m_record->def().fields[m_field].type == FieldType::Byte)
            return rangeMessage(QString::number(*n), QStringLiteral("0"), QStringLiteral("255"));
        return rangeMessage(QString::number(*n), QString::number(INT32_MIN),
                            QString::number(INT32_MAX));
    }
    const Decimal d = std::get<Decimal>(v);
    const bool fits = m_record ? m_record->decimalFits(m_field, d) : d.fits(m_width, m_decimals);
    if (fits)
        return {};
    const Decimal high = largestDecimal(m_width, m_decimals);
    return rangeMessage(decimalText(d.rounded(m_decimals)), decimalText(-high), decimalText(high));
}

// ---- entry fields ------------------------------------------------------------------

QValidator::State PictureValidator::validate(QString& input, int& position) const {
    Q_UNUSED(position);
    if (m_picture.kind == Picture::Kind::Text)
        return input.size() <= m_picture.width && fitsWindows1251(input) &&
                       !hasControlCharacter(input)
                   ? Acceptable
                   : Invalid;
    const QString allowed = m_picture.kind == Picture::Kind::Number
                                ? QStringLiteral("0123456789 .,-+")
                                : QStringLiteral("0123456789 ./-");
    for (QChar c : input)
        if (!allowed.contains(c))
            return Invalid;
    return read(m_picture, input).ok() ? Acceptable : Intermediate;
}

QString fieldText(const Picture& p, const QString& shown) {
    return p.kind == Picture::Kind::Text ? shown : shown.trimmed();
}

} // namespace lurm
