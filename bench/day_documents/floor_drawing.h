#pragma once
// What the floors of the day's documents share: their fonts, numbers formatted by hand,
// the texts of the SQLite C API, and texts measured once for where they are aligned.

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sqlite3.h>

namespace floor_drawing {

constexpr double unitsPerMm = 100; // the painters draw in hundredths of a millimetre

inline QFont font(double points, bool bold) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(int(std::lround(points * 25.4 / 72.0 * unitsPerMm)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::ForceOutline);
    return f;
}

// A font with its metrics, made once.
struct Face {
    QFont font;
    QFontMetricsF metrics;
    explicit Face(QFont f) : font(f), metrics(f) {}
};

// A number of `decimals` decimal places from its integer units, with a comma between
// groups of three integer digits when `grouped`; empty for zero.
inline QString number(std::int64_t units, int decimals, bool grouped) {
    if (units == 0)
        return {};
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const std::int64_t whole = std::llabs(units) / scale;
    QString text = QString::number(whole);
    if (grouped)
        for (int at = int(text.size()) - 3; at > 0; at -= 3)
            text.insert(at, QLatin1Char(','));
    if (decimals > 0)
        text +=
            QLatin1Char('.') +
            QString::number(std::llabs(units) % scale).rightJustified(decimals, QLatin1Char('0'));
    return units < 0 ? QLatin1Char('-') + text : text;
}

inline QString columnText(sqlite3_stmt* row, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column));
}

// A text measured once for where it is aligned, drawn at any of its places.
struct Placed {
    const Face* face = nullptr;
    QString text;
    double offset = 0; // from the left of its box to where the text begins
};

inline Placed leftAligned(const Face& f, const QString& s) {
    return {&f, s, 0};
}
inline Placed rightAligned(const Face& f, double width, const QString& s) {
    return {&f, s, s.isEmpty() ? 0 : width * unitsPerMm - f.metrics.horizontalAdvance(s)};
}
inline Placed centred(const Face& f, double width, const QString& s) {
    return {&f, s, s.isEmpty() ? 0 : (width * unitsPerMm - f.metrics.horizontalAdvance(s)) / 2};
}

} // namespace floor_drawing
