#include "text/picture.h"

#include "text/characters.h"
#include "text/dates.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace lurm {
namespace {

constexpr int dateWidth = 10; // " 5.03.1999"
constexpr int maxWidth = 255; // the widest text a picture describes
constexpr int maxNumberDigits = 18;
constexpr int maxNumberWidth = 30;

// Reads the decimal number at `pos` (at least one digit); -1 when there is none.
int readCount(QStringView text, qsizetype& pos) {
    qsizetype start = pos;
    int n = 0;
    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() <= '9' &&
           pos - start < 4)
        n = n * 10 + (text[pos++].unicode() - '0');
    return pos == start ? -1 : n;
}

std::optional<Picture> parseText(QStringView rest, Picture p) {
    qsizetype pos = 0;
    p.kind = Picture::Kind::Text;
    p.width = readCount(rest, pos);
    if (p.width < 1 || p.width > maxWidth || pos != rest.size())
        return std::nullopt;
    return p;
}

std::optional<Picture> parseNumber(QStringView rest, Picture p) {
    qsizetype pos = 0;
    p.kind = Picture::Kind::Number;
    p.grouping = true;
    if (pos < rest.size() && rest[pos] == QLatin1Char('_')) {
        p.grouping = false;
        ++pos;
    }
    p.width = readCount(rest, pos);
    if (pos < rest.size() && rest[pos] == QLatin1Char('.')) {
        ++pos;
        p.decimals = readCount(rest, pos);
        if (p.decimals < 1)
            return std::nullopt;
    }
    if (pos < rest.size() && rest[pos].toLower() == QLatin1Char('b')) {
        p.blankZero = true;
        ++pos;
    }
    // Decimals need their point inside the width, and no more of them than a value holds.
    const bool roomForDecimals = p.decimals == 0 || p.decimals + 1 < p.width;
    if (pos != rest.size() || p.width < 1 || p.width > maxNumberWidth || !roomForDecimals ||
        p.decimals > Decimal::maxScale)
        return std::nullopt;
    return p;
}

std::optional<Picture> parseDate(QStringView rest, Picture p) {
    p.kind = Picture::Kind::Date;
    p.width = dateWidth;
    if (rest == u"6")
        p.separator = QLatin1Char('/');
    else if (rest.size() == 2 && rest[0] == QLatin1Char('6') &&
             QStringView(u"./-").contains(rest[1]))
        p.separator = rest[1];
    else
        return std::nullopt;
    return p;
}

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}
QString overflow(int n) {
    return QString(n, QLatin1Char('#'));
}

// "1234567" as "1,234,567".
QString grouped(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// The number's text without padding, or nullopt when it does not fit the width.
std::optional<QString> numberText(const Picture& p, Decimal value) {
    const Decimal r = value.rounded(p.decimals);
    if (r.overflowed())
        return std::nullopt;
    const std::int64_t scale = powerOfTen(p.decimals);
    const std::int64_t units = std::llabs(r.units());
    const QString whole = QString::number(units / scale);
    QString fraction;
    if (p.decimals > 0)
        fraction = QLatin1Char('.') +
                   QString::number(units % scale).rightJustified(p.decimals, QLatin1Char('0'));
    const QString sign = r.isNegative() ? QStringLiteral("-") : QString();
    if (p.grouping) {
        const QString withGroups = sign + grouped(whole) + fraction;
        if (withGroups.size() <= p.width)
            return withGroups;
    }
    const QString plain = sign + whole + fraction;
    if (plain.size() <= p.width)
        return plain;
    return std::nullopt;
}

QString formatNumber(const Picture& p, Decimal value) {
    if (p.blankZero && value.rounded(p.decimals).isZero())
        return blanks(p.width);
    const std::optional<QString> text = numberText(p, value);
    return text ? text->rightJustified(p.width, QLatin1Char(' ')) : overflow(p.width);
}

QString formatDate(const Picture& p, std::int64_t dayNumber) {
    if (dayNumber == 0)
        return blanks(dateWidth);
    const QDate d = dates::toDate(dayNumber);
    if (!d.isValid())
        return overflow(dateWidth);
    return QString::number(d.day()).rightJustified(2, QLatin1Char(' ')) + p.separator +
           QString::number(d.month()).rightJustified(2, QLatin1Char('0')) + p.separator +
           QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
}

QString formatText(const Picture& p, const QString& text) {
    return trimmedRight(text.left(p.width));
}

PictureInput refused(const QString& why) {
    PictureInput in;
    in.error = why;
    return in;
}

PictureInput accepted(std::variant<QString, Decimal, std::int64_t> value) {
    PictureInput in;
    in.value = std::move(value);
    return in;
}

PictureInput readText(const Picture& p, QStringView typed) {
    const QString text = trimmedRight(typed.toString());
    if (text.size() > p.width)
        return refused(QCoreApplication::translate("Fields", "At most %1 characters").arg(p.width));
    if (!fitsWindows1251(text))
        return refused(QStringLiteral("A character that the text cannot hold"));
    return accepted(text);
}

bool allDigits(QStringView s) {
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    return !s.isEmpty();
}

// Whether the commas of `whole` are group separators: 1 to 3 digits, then groups of
// exactly three digits each after a comma.
bool validGroups(QStringView whole) {
    const QList<QStringView> groups = whole.split(QLatin1Char(','));
    if (groups.size() < 2)
        return allDigits(whole);
    if (groups.front().size() > 3 || !allDigits(groups.front()))
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3 || !allDigits(groups[i]))
            return false;
    return true;
}

// The largest value, or with `negative` the smallest, that the picture's positions show
// (a minus sign takes one of them), within the digits a value holds.
Decimal limitShown(const Picture& p, bool negative) {
    const int point = p.decimals > 0 ? 1 : 0;
    const int wholeDigits = p.width - point - p.decimals - (negative ? 1 : 0);
    const int digits = std::min(std::max(wholeDigits, 0) + p.decimals, maxNumberDigits);
    if (wholeDigits < 1) // not even "0" before the point fits: only zero is shown
        return Decimal::fromUnits(0, p.decimals);
    const Decimal limit = Decimal::fromUnits(powerOfTen(digits) - 1, p.decimals);
    return negative ? -limit : limit;
}

// The tip for a number the picture cannot show: the limit that it went past.
PictureInput tooFar(const Picture& p, bool negative) {
    const QString limit = limitShown(p, negative).toString();
    return refused(negative ? QStringLiteral("Не меньше %1").arg(limit)
                            : QStringLiteral("Не больше %1").arg(limit));
}

PictureInput readNumber(const Picture& p, QStringView typed) {
    QStringView t = typed.trimmed();
    if (t.isEmpty())
        return accepted(Decimal::fromUnits(0, p.decimals));
    bool negative = false;
    if (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1).trimmed();
    }
    QString body = t.toString();
    // A lone comma in a number with decimals is the decimal point as it is written here.
    if (p.decimals > 0 && !body.contains(QLatin1Char('.')) && body.count(QLatin1Char(',')) == 1)
        body.replace(QLatin1Char(','), QLatin1Char('.'));
    const QStringList parts = body.split(QLatin1Char('.'));
    if (parts.size() > 2)
        return refused(QCoreApplication::translate("Fields", "Not a number"));
    const QString whole = parts[0];
    const QString fraction = parts.size() == 2 ? parts[1] : QString();
    if (whole.isEmpty() && fraction.isEmpty())
        return refused(QCoreApplication::translate("Fields", "Not a number"));
    if (!whole.isEmpty() && !validGroups(whole))
        return refused(QCoreApplication::translate("Fields", "Not a number"));
    if (!fraction.isEmpty() && !allDigits(fraction))
        return refused(QCoreApplication::translate("Fields", "Not a number"));
    QString digits = whole;
    digits.remove(QLatin1Char(','));
    // Decimals beyond the picture's are accepted only when they are zeros.
    QString kept = fraction.left(p.decimals);
    const QString dropped = fraction.mid(p.decimals);
    if (dropped.count(QLatin1Char('0')) != dropped.size())
        return refused(
            QCoreApplication::translate("Fields", "At most %1 decimals").arg(p.decimals));
    kept = kept.leftJustified(p.decimals, QLatin1Char('0'));
    QString all = digits + kept;
    while (all.size() > 1 && all.front() == QLatin1Char('0'))
        all.remove(0, 1);
    if (all.size() > maxNumberDigits)
        return tooFar(p, negative);
    const std::int64_t units = all.isEmpty() ? 0 : all.toLongLong();
    const Decimal value = Decimal::fromUnits(negative ? -units : units, p.decimals);
    if (!numberText(p, value))
        return tooFar(p, negative);
    return accepted(value);
}

// A two-digit year: 00..49 are this century's first half, 50..99 the last century's.
int fullYear(QStringView digits) {
    const int y = digits.toInt();
    if (digits.size() != 2)
        return y;
    return y < 50 ? 2000 + y : 1900 + y;
}

PictureInput readDate(QStringView typed) {
    const QStringView t = typed.trimmed();
    if (t.isEmpty())
        return accepted(std::int64_t(0));
    QList<QStringView> parts;
    if (allDigits(t) && (t.size() == 6 || t.size() == 8))
        parts = {t.mid(0, 2), t.mid(2, 2), t.mid(4)};
    else
        for (QStringView part : t.tokenize(u'.'))
            for (QStringView piece : part.tokenize(u'/'))
                for (QStringView bit : piece.tokenize(u'-'))
                    parts.append(bit.trimmed());
    if (parts.size() != 3)
        return refused(QCoreApplication::translate("Fields", "Not a date"));
    const bool shapeOk = allDigits(parts[0]) && parts[0].size() <= 2 && allDigits(parts[1]) &&
                         parts[1].size() <= 2 && allDigits(parts[2]) &&
                         (parts[2].size() == 2 || parts[2].size() == 4);
    if (!shapeOk)
        return refused(QCoreApplication::translate("Fields", "Not a date"));
    const QDate d(fullYear(parts[2]), parts[1].toInt(), parts[0].toInt());
    const std::int64_t n = dates::dayNumber(d);
    if (n == 0)
        return refused(QCoreApplication::translate("Fields", "No such date"));
    return accepted(n);
}

} // namespace

std::optional<Picture> Picture::parse(QStringView text) {
    if (text.size() < 3 || text[0] != QLatin1Char('@'))
        return std::nullopt;
    Picture p;
    p.source = text.toString();
    const QChar kind = text[1].toLower();
    const QStringView rest = text.mid(2);
    if (kind == QLatin1Char('s'))
        return parseText(rest, p);
    if (kind == QLatin1Char('n'))
        return parseNumber(rest, p);
    if (kind == QLatin1Char('d'))
        return parseDate(rest, p);
    return std::nullopt;
}

QString format(const Picture& p, const QString& text) {
    switch (p.kind) {
    case Picture::Kind::Text:
        return formatText(p, text);
    case Picture::Kind::Number:
        return formatNumber(p, Decimal::parse(text).value_or(Decimal()));
    case Picture::Kind::Date: {
        const PictureInput in = readDate(text);
        return formatDate(p, in.ok() ? in.day() : 0);
    }
    }
    return {};
}

QString format(const Picture& p, std::int64_t value) {
    switch (p.kind) {
    case Picture::Kind::Text:
        return formatText(p, QString::number(value));
    case Picture::Kind::Number:
        return formatNumber(p, Decimal(value));
    case Picture::Kind::Date:
        return formatDate(p, value);
    }
    return {};
}

QString format(const Picture& p, Decimal value) {
    switch (p.kind) {
    case Picture::Kind::Text:
        return formatText(p, value.toString());
    case Picture::Kind::Number:
        return formatNumber(p, value);
    case Picture::Kind::Date:
        return formatDate(p, value.toWhole());
    }
    return {};
}

QString PictureInput::text() const {
    if (const QString* s = std::get_if<QString>(&value))
        return *s;
    return {};
}

Decimal PictureInput::number() const {
    if (const Decimal* d = std::get_if<Decimal>(&value))
        return *d;
    return {};
}

std::int64_t PictureInput::day() const {
    if (const std::int64_t* n = std::get_if<std::int64_t>(&value))
        return *n;
    return 0;
}

PictureInput read(const Picture& p, QStringView typed) {
    switch (p.kind) {
    case Picture::Kind::Text:
        return readText(p, typed);
    case Picture::Kind::Number:
        return readNumber(p, typed);
    case Picture::Kind::Date:
        return readDate(typed);
    }
    return refused(QStringLiteral("Unknown picture"));
}

} // namespace lurm
