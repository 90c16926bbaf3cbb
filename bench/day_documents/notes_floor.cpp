// The floor of writing the day's delivery notes to PDF: the day's order lines read through
// the plain SQLite C API in shop order, each joined to its product in the same statement,
// and every page drawn once, directly with QPainter into QPdfWriter, with the texts,
// fonts, alignments and lines of the notes: the heading on every page, the column titles
// under a shop's first heading, one row per line, and the totals and signatures after a
// shop's last line, every band twice (the two copies of a landscape sheet), every shop
// on pages of its own. No report engine, no recorded pages, no pictures: the numbers are
// formatted by hand, the fonts and their metrics made once, the texts every page shows
// alike measured once, and each line's texts measured once for both copies.

#include "notes_floor.h"

#include "floor_drawing.h"

#include <QPainter>
#include <QPdfWriter>
#include <sqlite3.h>
#include <vector>

using namespace floor_drawing;

namespace {

constexpr double left = 5;         // the first copy's left edge on the sheet
constexpr double copyOffset = 150; // the second copy's distance to the right of the first
constexpr double bodyTop = 45, bodyBottom = 200;
constexpr double titlesHeight = 12, lineHeight = 6, footerHeight = 42;

class NotesPainter {
public:
    NotesPainter(QPainter& painter, const NotesFloorInput& input)
        : p(painter), in(input), plain(font(10, false)), bold(font(10, true)),
          small(font(8, false)), bold12(font(12, true)), bold14(font(14, true)) {
        QPen pen(Qt::black, 0.2 * unitsPerMm);
        pen.setCapStyle(Qt::FlatCap);
        linePen = pen;
        // What every page and every shop shows alike is measured once.
        company = leftAligned(plain, QStringLiteral("ООО \"КОРУН\""));
        address = rightAligned(small, 45, in.address);
        phone = rightAligned(small, 19, in.phone);
        slogan = leftAligned(bold, QStringLiteral("\"КОРУН\" значит лучшее !"));
        noteTitle = leftAligned(bold14, QStringLiteral("НАКЛАДНАЯ №"));
        from = leftAligned(bold12, QStringLiteral("от"));
        date = rightAligned(
            plain, 10 * plain.metrics.horizontalAdvance(QLatin1Char('0')) / unitsPerMm, in.date);
        to = leftAligned(bold12, QStringLiteral("Кому :"));
        sender = leftAligned(bold12, QStringLiteral("От кого :         ООО \"КОРУН\""));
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
        for (const Title& t : all) {
            titleColumns.push_back(t.from);
            const double width = t.to - t.from;
            if (t.second) {
                titleTexts.push_back(
                    {t.from, 1.8, centred(plain, width, QString::fromUtf8(t.first))});
                titleTexts.push_back(
                    {t.from, 6.2, centred(plain, width, QString::fromUtf8(t.second))});
            } else {
                titleTexts.push_back(
                    {t.from, 4, centred(plain, width, QString::fromUtf8(t.first))});
            }
        }
        const double footerX[] = {4, 4, 6, 75, 6, 75};
        const double footerY[] = {1, 10, 23, 23, 32, 32};
        const char* footerLabels[] = {"ИТОГО :",  "В том числе НДС 10%", "ДИРЕКТОР",
                                      "ОТПУСТИЛ", "ГЛ.БУХГАЛТЕР",        "ПРИНЯЛ"};
        for (int i = 0; i < 6; ++i)
            footerTexts.push_back(
                {footerX[i], footerY[i], leftAligned(plain, QString::fromUtf8(footerLabels[i]))});
    }

    void heading(const QString& shop, int page) {
        const Placed number = rightAligned(plain, 20, in.number + QString::number(page));
        const Placed shopName = leftAligned(plain, shop);
        // The heading's second copy is placed by its own positions, not shifted.
        for (bool second : {false, true}) {
            auto x = [second](double first, double right) { return second ? right : first; };
            draw(company, x(2, 153), 11);
            draw(address, x(89, 239), 10);
            draw(phone, x(115, 265), 15);
            draw(slogan, x(2, 153), 17);
            draw(noteTitle, x(45, 192), 23);
            draw(number, x(84, 231), 24);
            draw(from, x(107, 254), 23);
            draw(date, x(113, 260), 24);
            draw(to, x(45, 192), 30);
            draw(shopName, x(62, 209), 30);
            draw(sender, x(45, 192), 36);
        }
    }

    void titles(double top) {
        for (double copy : {0.0, copyOffset}) {
            p.setPen(linePen);
            for (double x : titleColumns)
                line(copy + x, top + 1, copy + x, top + titlesHeight);
            line(copy + 134, top + 1, copy + 134, top + titlesHeight);
            line(copy + 1, top + 1, copy + 134, top + 1);
            line(copy + 1, top + titlesHeight, copy + 134, top + titlesHeight);
            p.setPen(Qt::black);
            for (const Fixed& t : titleTexts)
                draw(t.text, copy + t.x, top + t.y);
        }
    }

    struct Line {
        int count;
        QString product, sort, unit;
        std::int64_t weight, pieces, price, amount; // weight, price, amount in hundredths
    };

    void detail(double top, const Line& l) {
        static const double columns[] = {1, 8, 62, 73, 83, 93, 104, 115, 134};
        const Placed texts[] = {
            centred(plain, 7, QString::number(l.count)),
            // The name is measured as a text that must stay inside its column.
            plain.metrics.horizontalAdvance(l.product) <= 52 * unitsPerMm
                ? leftAligned(plain, l.product)
                : Placed{},
            rightAligned(plain, 10, number(l.weight, 2, false)),
            centred(plain, 10, l.sort),
            centred(plain, 10, l.unit),
            rightAligned(plain, 9.5, number(l.pieces, 0, true)),
            rightAligned(plain, 10, number(l.price, 2, false)),
            rightAligned(plain, 17.5, number(l.amount, 2, true)),
        };
        static const double textX[] = {1, 9, 62, 73, 83, 93.5, 104, 115.5};
        for (double copy : {0.0, copyOffset}) {
            p.setPen(linePen);
            line(copy + 1, top, copy + 134, top);
            line(copy + 1, top + lineHeight, copy + 134, top + lineHeight);
            for (double x : columns)
                line(copy + x, top, copy + x, top + lineHeight);
            p.setPen(Qt::black);
            for (std::size_t i = 0; i < std::size(texts); ++i)
                draw(texts[i], copy + textX[i], top + 1);
        }
    }

    void footer(double top, std::int64_t amounts, std::int64_t vat) {
        const Placed total = rightAligned(plain, 17, number(amounts, 2, true));
        const Placed vatText = rightAligned(plain, 17, number(vat, 2, true));
        for (double copy : {0.0, copyOffset}) {
            p.setPen(linePen);
            line(copy + 27, top + 27, copy + 62, top + 27);
            line(copy + 95, top + 27, copy + 130, top + 27);
            line(copy + 31, top + 35, copy + 66, top + 35);
            line(copy + 95, top + 35, copy + 130, top + 35);
            p.setPen(Qt::black);
            draw(footerTexts[0].text, copy + 4, top + 1);
            draw(total, copy + 116, top + 1);
            draw(footerTexts[1].text, copy + 4, top + 10);
            draw(vatText, copy + 116, top + 10);
            for (std::size_t i = 2; i < footerTexts.size(); ++i)
                draw(footerTexts[i].text, copy + footerTexts[i].x, top + footerTexts[i].y);
        }
    }

private:
    // A text that stands at the same place of its band on every page.
    struct Fixed {
        double x, y;
        Placed text;
    };

    void draw(const Placed& t, double x, double y) {
        if (t.text.isEmpty())
            return;
        p.setFont(t.face->font);
        p.drawText(
            QPointF((left + x) * unitsPerMm + t.offset, y * unitsPerMm + t.face->metrics.ascent()),
            t.text);
    }
    void line(double x1, double y1, double x2, double y2) {
        p.drawLine(QLineF((left + x1) * unitsPerMm, y1 * unitsPerMm, (left + x2) * unitsPerMm,
                          y2 * unitsPerMm));
    }

    QPainter& p;
    const NotesFloorInput& in;
    Face plain, bold, small, bold12, bold14;
    QPen linePen;
    Placed company, address, phone, slogan, noteTitle, from, date, to, sender;
    std::vector<double> titleColumns;
    std::vector<Fixed> titleTexts;
    std::vector<Fixed> footerTexts;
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
