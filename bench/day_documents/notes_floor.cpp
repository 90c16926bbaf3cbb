// The floor of writing the day's delivery notes to PDF: the day's order lines read through
// the plain SQLite C API in shop order, each joined to its product in the same statement,
// and every page drawn once, directly with QPainter into QPdfWriter, with the texts,
// fonts, alignments and lines of the notes: the heading on every page, the column titles
// under a shop's first heading, one row per line, and the totals and signatures after a
// shop's last line, every band twice (the two copies of a landscape sheet), every shop
// on pages of its own. No report engine, no recorded pages, no pictures: the numbers are
// formatted by hand, the fonts and their metrics made once.

#include "notes_floor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <cstdlib>
#include <sqlite3.h>

namespace {

constexpr double unitsPerMm = 100; // the painter draws in hundredths of a millimetre
constexpr double left = 5;         // the first copy's left edge on the sheet
constexpr double copyOffset = 150; // the second copy's distance to the right of the first
constexpr double bodyTop = 45, bodyBottom = 200;
constexpr double titlesHeight = 12, lineHeight = 6, footerHeight = 42;

QFont font(double points, bool bold) {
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
QString number(std::int64_t units, int decimals, bool grouped) {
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

QString columnText(sqlite3_stmt* row, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column));
}

class NotesPainter {
public:
    NotesPainter(QPainter& painter, const NotesFloorInput& input)
        : p(painter), in(input), plain(font(10, false)), bold(font(10, true)),
          small(font(8, false)), bold12(font(12, true)), bold14(font(14, true)) {
        QPen pen(Qt::black, 0.2 * unitsPerMm);
        pen.setCapStyle(Qt::FlatCap);
        linePen = pen;
    }

    void heading(const QString& shop, int page) {
        for (double at : {0.0, 1.0}) {
            const bool second = at > 0;
            // The heading's second copy is placed by its own positions, not shifted.
            auto x = [second](double first, double right) { return second ? right : first; };
            text(plain, x(2, 153), 11, QStringLiteral("ООО \"КОРУН\""));
            rightText(small, x(89, 239), 10, 45, in.address);
            rightText(small, x(115, 265), 15, 19, in.phone);
            text(bold, x(2, 153), 17, QStringLiteral("\"КОРУН\" значит лучшее !"));
            text(bold14, x(45, 192), 23, QStringLiteral("НАКЛАДНАЯ №"));
            rightText(plain, x(84, 231), 24, 20, in.number + QString::number(page));
            text(bold12, x(107, 254), 23, QStringLiteral("от"));
            rightText(plain, x(113, 260), 24, 10 * zeroWidth(plain), in.date);
            text(bold12, x(45, 192), 30, QStringLiteral("Кому :"));
            text(plain, x(62, 209), 30, shop);
            text(bold12, x(45, 192), 36, QStringLiteral("От кого :         ООО \"КОРУН\""));
        }
    }

    void titles(double top) {
        struct Title {
            double from, to;
            const char* first;
            const char* second;
        };
        static const Title all[] = {
            {1, 8, "№", nullptr},       {8, 62, "Наименование изделия", nullptr},
            {62, 73, "Вес", nullptr},   {73, 83, "Сорт", nullptr},
            {83, 93, "Ед.", "изм."},    {93, 104, "Колич", nullptr},
            {104, 115, "Цена", "руб."}, {115, 134, "Сумма", nullptr},
        };
        for (double copy : {0.0, copyOffset}) {
            p.setPen(linePen);
            for (const Title& t : all)
                line(copy + t.from, top + 1, copy + t.from, top + titlesHeight);
            line(copy + 134, top + 1, copy + 134, top + titlesHeight);
            line(copy + 1, top + 1, copy + 134, top + 1);
            line(copy + 1, top + titlesHeight, copy + 134, top + titlesHeight);
            p.setPen(Qt::black);
            for (const Title& t : all) {
                const double width = t.to - t.from;
                if (t.second) {
                    centredText(plain, copy + t.from, top + 1.8, width, QString::fromUtf8(t.first));
                    centredText(plain, copy + t.from, top + 6.2, width,
                                QString::fromUtf8(t.second));
                } else {
                    centredText(plain, copy + t.from, top + 4, width, QString::fromUtf8(t.first));
                }
            }
        }
    }

    struct Line {
        int count;
        QString product, sort, unit;
        std::int64_t weight, pieces, price, amount; // weight, price, amount in hundredths
    };

    void detail(double top, const Line& l) {
        static const double columns[] = {1, 8, 62, 73, 83, 93, 104, 115, 134};
        const QString count = QString::number(l.count);
        const QString weight = number(l.weight, 2, false);
        const QString pieces = number(l.pieces, 0, false);
        const QString price = number(l.price, 2, false);
        const QString amount = number(l.amount, 2, true);
        for (double copy : {0.0, copyOffset}) {
            p.setPen(linePen);
            line(copy + 1, top, copy + 134, top);
            line(copy + 1, top + lineHeight, copy + 134, top + lineHeight);
            for (double x : columns)
                line(copy + x, top, copy + x, top + lineHeight);
            p.setPen(Qt::black);
            centredText(plain, copy + 1, top + 1, 7, count);
            // The name is measured as a text that must stay inside its column.
            if (plain.metrics.horizontalAdvance(l.product) <= 52 * unitsPerMm)
                text(plain, copy + 9, top + 1, l.product);
            rightText(plain, copy + 62, top + 1, 10, weight);
            centredText(plain, copy + 73, top + 1, 10, l.sort);
            centredText(plain, copy + 83, top + 1, 10, l.unit);
            rightText(plain, copy + 93.5, top + 1, 9.5, pieces);
            rightText(plain, copy + 104, top + 1, 10, price);
            rightText(plain, copy + 115.5, top + 1, 17.5, amount);
        }
    }

    void footer(double top, std::int64_t amounts, std::int64_t vat) {
        const QString total = number(amounts, 2, true);
        const QString vatText = number(vat, 2, true);
        for (double copy : {0.0, copyOffset}) {
            p.setPen(linePen);
            line(copy + 27, top + 27, copy + 62, top + 27);
            line(copy + 95, top + 27, copy + 130, top + 27);
            line(copy + 31, top + 35, copy + 66, top + 35);
            line(copy + 95, top + 35, copy + 130, top + 35);
            p.setPen(Qt::black);
            text(plain, copy + 4, top + 1, QStringLiteral("ИТОГО :"));
            rightText(plain, copy + 116, top + 1, 17, total);
            text(plain, copy + 4, top + 10, QStringLiteral("В том числе НДС 10%"));
            rightText(plain, copy + 116, top + 10, 17, vatText);
            text(plain, copy + 6, top + 23, QStringLiteral("ДИРЕКТОР"));
            text(plain, copy + 75, top + 23, QStringLiteral("ОТПУСТИЛ"));
            text(plain, copy + 6, top + 32, QStringLiteral("ГЛ.БУХГАЛТЕР"));
            text(plain, copy + 75, top + 32, QStringLiteral("ПРИНЯЛ"));
        }
    }

private:
    double zeroWidth(const Face& f) const {
        return f.metrics.horizontalAdvance(QLatin1Char('0')) / unitsPerMm;
    }
    void text(const Face& f, double x, double y, const QString& s) {
        if (s.isEmpty())
            return;
        p.setFont(f.font);
        p.drawText(QPointF((left + x) * unitsPerMm, y * unitsPerMm + f.metrics.ascent()), s);
    }
    void rightText(const Face& f, double x, double y, double width, const QString& s) {
        if (s.isEmpty())
            return;
        p.setFont(f.font);
        const double offset = width * unitsPerMm - f.metrics.horizontalAdvance(s);
        p.drawText(QPointF((left + x) * unitsPerMm + offset, y * unitsPerMm + f.metrics.ascent()),
                   s);
    }
    void centredText(const Face& f, double x, double y, double width, const QString& s) {
        if (s.isEmpty())
            return;
        p.setFont(f.font);
        const double offset = (width * unitsPerMm - f.metrics.horizontalAdvance(s)) / 2;
        p.drawText(QPointF((left + x) * unitsPerMm + offset, y * unitsPerMm + f.metrics.ascent()),
                   s);
    }
    void line(double x1, double y1, double x2, double y2) {
        p.drawLine(QLineF((left + x1) * unitsPerMm, y1 * unitsPerMm, (left + x2) * unitsPerMm,
                          y2 * unitsPerMm));
    }

    QPainter& p;
    const NotesFloorInput& in;
    Face plain, bold, small, bold12, bold14;
    QPen linePen;
};

} // namespace

int drawDayNotesDirectly(const NotesFloorInput& input) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(input.linesFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    const QByteArray attach = "ATTACH DATABASE '" + input.productsFile.toUtf8() + "' AS products";
    sqlite3_stmt* row = nullptr;
    if (sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT p.magazin, p.lurm, p.shtuk, l.ves, l.sort, l.styc, l.cena, "
                           "l.cena1 FROM prais p LEFT JOIN products.lurm l "
                           "ON l.lurm_fold = p.lurm_fold WHERE p.data = ? "
                           "ORDER BY p.magazin_fold, p.data, p.id",
                           -1, &row, nullptr) != SQLITE_OK) {
        sqlite3_finalize(row);
        sqlite3_close(db);
        return -1;
    }
    sqlite3_bind_int64(row, 1, input.day);

    QPdfWriter writer(input.pdf);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(writer.resolution() / 25.4 / unitsPerMm, writer.resolution() / 25.4 / unitsPerMm);
    NotesPainter notes(painter, input);

    int pages = 0;
    double y = 0;
    QString shop;
    NotesPainter::Line line;
    std::int64_t amounts = 0, vat = 0;
    auto newPage = [&](const QString& shown) {
        if (pages > 0)
            writer.newPage();
        notes.heading(shown, ++pages);
        y = bodyTop;
    };
    auto closeShop = [&] {
        if (y + footerHeight > bodyBottom + 1e-9)
            newPage(shop);
        notes.footer(y, amounts, vat);
    };
    while (sqlite3_step(row) == SQLITE_ROW) {
        const QString lineShop = columnText(row, 0);
        if (pages == 0 || lineShop != shop) {
            if (pages > 0)
                closeShop();
            shop = lineShop;
            newPage(shop);
            notes.titles(y);
            y += titlesHeight;
            line.count = 0;
            amounts = vat = 0;
        }
        if (y + lineHeight > bodyBottom + 1e-9)
            newPage(shop);
        line.count += 1;
        line.product = columnText(row, 1);
        line.pieces = sqlite3_column_int64(row, 2);
        line.weight = sqlite3_column_int64(row, 3);
        line.sort = columnText(row, 4).trimmed();
        line.unit = columnText(row, 5).trimmed();
        line.price = sqlite3_column_int64(row, 6);
        line.amount = line.price * line.pieces;
        amounts += line.amount;
        vat += (line.price - sqlite3_column_int64(row, 7)) * line.pieces;
        notes.detail(y, line);
        y += lineHeight;
    }
    if (pages > 0)
        closeShop();
    painter.end();
    sqlite3_finalize(row);
    sqlite3_close(db);
    return pages;
}
