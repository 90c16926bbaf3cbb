// The floor of writing the price list to PDF: the products read through the plain SQLite
// C API in name order and every page drawn once, directly with QPainter into QPdfWriter,
// with the texts, fonts and lines of the document. No report engine, no recorded pages.

#include "pdf_floor.h"

#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <cmath>
#include <sqlite3.h>

namespace {

// Reads the products with one ordered query and draws each row as it is stepped out, so no list of
// records is built. drawPriceListDirectly opens the database and the PDF, scales the painter to
// hundredths of a millimetre and calls pageFrame whenever the next row would not fit. Positions
// are written in millimetres and pass through Painter, which adds the left offset and converts
// them to painter units. Painter::text measures with the painter's current font, so a font has to
// be set before the text is placed.
constexpr double unitsPerMm = 100; // the painter draws in hundredths of a millimetre

// The price list's font: Liberation Sans, sized in page units.
QFont font(double points, bool bold) {
    QFont f(QStringLiteral("Liberation Sans"));
    // One pixel is one page unit once the painter is scaled, so points are turned into units
    // first: 10 points give 352.78, rounded to 353, or 3.53 mm.
    f.setPixelSize(int(std::lround(points * 25.4 / 72.0 * unitsPerMm)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::ForceOutline);
    return f;
}

struct Painter {
    QPainter& p;
    double left;
    void text(double x, double y, const QString& s) {
        // drawText takes the baseline while y is the top of the line, hence the added ascent.
        p.drawText(QPointF((left + x) * unitsPerMm, y * unitsPerMm + p.fontMetrics().ascent()), s);
    }
    void line(double x1, double y1, double x2, double y2) {
        p.drawLine(QLineF((left + x1) * unitsPerMm, y1 * unitsPerMm, (left + x2) * unitsPerMm,
                          y2 * unitsPerMm));
    }
};

QString decimalText(sqlite3_stmt* row, int column) {
    const double value = sqlite3_column_double(row, column);
    // A zero, or a NULL, which SQLite reads as 0.0, leaves the column blank; 12.5 becomes 12.50
    // padded on the left to seven characters.
    return value == 0 ? QString() : QString::number(value, 'f', 2).rightJustified(7);
}

QString text(sqlite3_stmt* row, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column))
        .trimmed();
}

void pageFrame(Painter& d, int page) {
    const QFont big = font(16, true), plain16 = font(16, false), bold12 = font(12, true),
                title = font(20, true), bold14 = font(14, true), body = font(10, false);
    QPainter& p = d.p;
    QPen pen(Qt::black, 0.2 * unitsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    d.line(0, 25 + 40, 0, 25 + 220);
    d.line(188, 25 + 40, 188, 25 + 220);
    d.line(0, 25 + 220, 188, 25 + 220);
    d.line(0, 5 + 60, 188, 5 + 60);
    p.setPen(Qt::black);
    p.setFont(big);
    d.text(8, 9, QStringLiteral("ООО << КОРУН >>"));
    p.setFont(plain16);
    d.text(90, 11, QStringLiteral(" << КОРУН  -  ЗНАЧИТ  ЛУЧШЕЕ >>"));
    p.setFont(bold12);
    d.text(8, 18, QStringLiteral("123456 г. Город"));
    d.text(8, 24, QStringLiteral("ул. Пекарей, 1"));
    d.text(8, 30, QStringLiteral("тел/факс 12-34-56"));
    p.setFont(title);
    d.text(75, 38, QStringLiteral("ПРАЙС - ЛИСТ"));
    p.setFont(bold14);
    d.text(60, 49, QStringLiteral("на хлебо - булочные изделия"));
    d.text(84, 55, QStringLiteral("на "));
    p.setFont(body);
    d.text(98, 56, QStringLiteral("18.12.26"));
    p.setFont(bold12);
    d.text(22, 70, QStringLiteral("Наименование"));
    d.text(78, 70, QStringLiteral("Вес"));
    d.text(93, 70, QStringLiteral("Цена"));
    d.text(105, 70, QStringLiteral("Сорт"));
    d.text(133, 70, QStringLiteral("Стандарт"));
    Q_UNUSED(page);
}

} // namespace

int drawPriceListDirectly(const QString& database, const QString& pdf) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT lurm, ves, cena, sort, stand FROM lurm "
                       "ORDER BY lurm_fold, id",
                       -1, &row, nullptr);

    QPdfWriter writer(pdf);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dots per inch divided by 25.4 and by 100 give dots per unit: at 1200 dpi one unit is about
    // 0.47 dots.
    painter.scale(writer.resolution() / 25.4 / unitsPerMm, writer.resolution() / 25.4 / unitsPerMm);
    Painter d{painter, 11};
    const QFont body = font(10, false);

    constexpr double bodyTop = 78, bodyBottom = 225, lineHeight = 5;
    int pages = 0, count = 0;
    // Starting at the bottom makes the first row open page one. The body holds 29 rows: the 29th
    // starts at 218 and ends at 223, and a 30th would reach 228, past 225.
    double y = bodyBottom;
    while (row && sqlite3_step(row) == SQLITE_ROW) {
        if (y + lineHeight > bodyBottom + 1e-9) {
            if (pages > 0)
                writer.newPage();
            pageFrame(d, ++pages);
            y = bodyTop;
        }
        // pageFrame leaves a bold font set, so the body font is set again before the row.
        painter.setFont(body);
        d.text(2, y, QString::number(++count).rightJustified(5));
        d.text(17, y, text(row, 0));
        d.text(79, y, decimalText(row, 1));
        d.text(96, y, decimalText(row, 2));
        d.text(108, y, text(row, 3));
        d.text(121, y, text(row, 4));
        y += lineHeight;
    }
    painter.end();
    // sqlite3_close refuses a connection that still has statements, so the statement is finalized
    // first.
    sqlite3_finalize(row);
    sqlite3_close(db);
    return pages;
}
