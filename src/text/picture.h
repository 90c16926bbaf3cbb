#pragma once
// Pictures: how a value is shown in a list column, an entry field or a printed field,
// and how typed text is read back through the same picture.
//
//   @s20     text of up to 20 characters (shown without trailing blanks)
//   @n3      a whole number right-aligned in 3 positions (@N3 is the same)
//   @n7.2    a number in 7 positions including the point, 2 decimals, with a comma
//            between groups of three integer digits where the width leaves room for it
//   @n_9.2   the same without group separators
//   ...b     a trailing b shows zero as blanks (@n3b, @n4.2b, @n_6b)
//   @d6.     a date as " 5.03.1999": day in two positions (leading zero as a blank),
//            two-digit month, four-digit year, separated by points
//
// A number that does not fit its positions is shown as '#' in every position, so a
// wrong value is never mistaken for a right one. A minus sign takes a position. A date
// of 0 (no date) shows as blanks.

#include "text/decimal.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace lurm {

struct Picture {
    enum class Kind { Text, Number, Date };

    Kind kind = Kind::Text;
    int width = 0;         // characters shown (a date: 10)
    int decimals = 0;      // Number only
    bool grouping = false; // Number: comma between groups of three integer digits
    bool blankZero = false;
    QChar separator; // Date: between day, month and year
    QString source;  // the picture as written, e.g. "@n4.2b"

    // Parses "@s20", "@n_9.2b", "@d6." ...; nullopt for anything else.
    static std::optional<Picture> parse(QStringView text);
};

// The value shown through a picture. Text shows in a number or date picture as the
// number or date it spells (blank when it spells none); a number in a text picture as
// its plain digits.
QString format(const Picture& p, const QString& text);
// A whole number; in a date picture, a day number (0 shows as blanks).
QString format(const Picture& p, std::int64_t value);
// A decimal number, rounded half away from zero to the picture's decimals.
QString format(const Picture& p, Decimal value);

// Typed text read back through a picture: the value, or the reason it was refused.
struct PictureInput {
    // Text: the text without trailing blanks; Number: a Decimal with the picture's
    // decimals; Date: a day number (0 for a blank entry).
    std::variant<QString, Decimal, std::int64_t> value;
    QString error; // empty when the input was accepted

    bool ok() const { return error.isEmpty(); }
    QString text() const;
    Decimal number() const;
    std::int64_t day() const;
};

// Reads typed text. Text: at most `width` characters, all of them in Windows-1251.
// Numbers: blanks mean 0; an optional sign, the integer digits with or without comma
// group separators (groups of exactly three digits after each comma), and at most the
// picture's decimals after a point (further zeros are allowed). In a picture with
// decimals a single comma and no point is the decimal point, as it is usually typed
// here ("2,5" is 2.50). The value must fit the picture's positions; one that does not is
// refused with the limit it went past ("Не больше 9999", "Не меньше -999").
// Dates: blanks mean no date; d.m.yyyy or dd.mm.yy with '.', '/' or '-' between the
// parts, or the digits ddmmyy / ddmmyyyy; a two-digit year 00..49 is 2000..2049 and
// 50..99 is 1950..1999; the day must exist in that month.
PictureInput read(const Picture& p, QStringView typed);

} // namespace lurm
