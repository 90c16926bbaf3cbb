#pragma once
// The values a window's controls show and edit: a field (or array element) of the
// record a form edits, or a value of the window's parameters ("data", "mag", "izd[3]"),
// read and shown through the control's picture, and the validator that lets into an
// entry only what its picture can read. Used by the form engine for every form.

#include "data/globals.h"
#include "data/record.h"
#include "text/decimal.h"
#include "text/picture.h"

#include <QString>
#include <QValidator>
#include <optional>
#include <variant>

namespace lurm {

// A value as a field or variable holds it.
using Value = std::variant<QString, std::int64_t, Decimal>;

// The value one control shows and edits: a field (or array element) of the form's
// record, or a value of the parameters the form was given.
class Binding {
public:
    enum class Type { Text, Whole, Date, Decimal };

    // `values`: the window parameters that the form's bound variables show and edit.
    static std::optional<Binding> resolve(const QString& bind, Record& form, Parameters* values);

    // True when the value is a field of `record`.
    bool isFieldOf(const Record& record) const { return m_record == &record; }
    int slot() const { return m_record->def().slotOf(m_field) + m_element - 1; }

    Value get() const;
    void set(const Value& v) const;
    // The value shown through `p`.
    QString show(const Picture& p) const;
    // The value that typed input stands for, or the message why the field cannot hold it.
    std::variant<Value, QString> take(const PictureInput& in) const;
    // Empty when `v` fits the field, else the message saying why not.
    QString fitMessage(const Value& v) const;

private:
    Type m_type = Type::Text;
    Record* m_record = nullptr; // a record field...
    int m_field = -1;
    int m_element = 1;
    QString* m_text = nullptr; // ...or a variable
    std::int64_t* m_day = nullptr;
    Decimal* m_decimal = nullptr;
    int m_width = 0; // text: characters; decimal: digits in all
    int m_decimals = 0;
};

// Lets into an entry only what its picture can read: text of at most the picture's
// width in characters that Windows-1251 has; for numbers and dates only digits and the
// signs they are written with. A paste that would not fit is refused as a whole, so
// nothing is ever cut to fit.
class PictureValidator : public QValidator {
public:
    PictureValidator(Picture picture, QObject* parent)
        : QValidator(parent), m_picture(std::move(picture)) {}

    State validate(QString& input, int& position) const override;

    // Why input was refused, as a tip beside the field.
    QString refusal() const {
        if (m_picture.kind == Picture::Kind::Text)
            return QStringLiteral("Не более %1 знаков, только знаки Windows-1251, без "
                                  "управляющих знаков")
                .arg(m_picture.width);
        return m_picture.kind == Picture::Kind::Number ? QStringLiteral("Здесь вводится число")
                                                       : QStringLiteral("Здесь вводится дата");
    }

private:
    Picture m_picture;
};

// What a displayed number or date looks like in a field: the picture's text without the
// blanks that align it in a fixed-width column; the field aligns it itself.
QString fieldText(const Picture& p, const QString& shown);

} // namespace lurm
