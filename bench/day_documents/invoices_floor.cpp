// The floor of writing the day's invoices to PDF: the day's order lines read through the
// plain SQLite C API in shop order, each joined to its product and its shop in the same
// statement, and every page drawn once, directly with QPainter into QPdfWriter, with the
// texts, fonts, alignments and lines of the invoices: the heading with the supplier's and
// the buyer's requisites on every page, the column titles under a shop's first heading,
// one row per line, and the totals and signatures after a shop's last line, every shop on
// pages of its own. The fonts and metrics are made once, the texts every page shows alike
// measured once.

#include "invoices_floor.h"

#include "floor_drawing.h"

#include <QPainter>
#include <QPdfWriter>
#include <array>
#include <sqlite3.h>
#include <vector>

using namespace floor_drawing;

namespace {

// All positions are in millimetres. The x values of the tables below are counted from this edge,
// which draw() and line() add, so the table's right rule at 251 lies 273 mm from the sheet's left
// side, on a sheet 297 mm wide.
constexpr double left = 22; // the table's left edge on the sheet
// Rows and footers must fit between these two. A shop's first page loses 12 mm to the titles and
// holds 17 rows (77 + 17 * 7 = 196), a following page holds 19 (65 + 19 * 7 = 198).
constexpr double bodyTop = 65, bodyBottom = 200;
constexpr double titlesHeight = 12, lineHeight = 7, footerHeight = 42;
constexpr double tableRight = 251;
// The vertical rules of a row, both outer edges included. The text boxes in detail() and footer()
// and the titles' ranges repeat these places as literals, so a column is moved in all of them
// together.
constexpr double columns[] = {1, 8, 83, 93, 115, 134, 158, 181, 201, 225, 251};

// The shop's requisites as the heading prints them: the label's place, the value's.
struct Requisite {
    const char* label;
    double x, y, valueX;
};
// The order is that of the statement's columns from m.adrec to m.okpo: entry i labels result
// column 5 + i. Reordering one without the other prints values under wrong labels.
constexpr Requisite requisites[] = {
    {"Адрес", 153, 17, 173},        {"Телефон", 153, 22, 173},
    {"Р/с", 196, 22, 204},          {"в", 153, 27, 159},
    {"Город", 153, 32, 168},        {"ИНН покупателя", 153, 37, 184},
    {"Код по ОКОНХ", 153, 42, 183}, {"Код по ОКПО", 153, 47, 179},
};
constexpr int requisiteCount = int(std::size(requisites));

// Serves for one row and, in a second instance, for a shop's running totals. The pieces are a
// plain count printed without decimals; the other four are divided by 100 when printed, so 1250
// shows as 12.50.
struct Line {
    int count = 0;
    QString product, unit;
    std::int64_t pieces = 0, price = 0, amount = 0, vat = 0, withVat = 0; // in kopecks
};

// Half away from zero, as the amounts are stored.
std::int64_t tenth(std::int64_t kopecks) {
    // Integer division cuts toward zero, so the 5 is added away from zero on either side: 3045
    // gives 305, and -3045 gives -305.
    return (kopecks >= 0 ? kopecks + 5 : kopecks - 5) / 10;
}

// Draws the bands of an invoice at the heights it is given and keeps no page position of its own;
// the caller decides where each band goes and when a page ends. Painter and input are held by
// reference and must outlive it.
class InvoicePainter {
public:
    InvoicePainter(QPainter& painter, const InvoicesFloorInput& input)
        : p(painter), in(input), plain(font(10, false)), bold(font(10, true)),
          small(font(8, false)), smallBold(font(8, true)), bold14(font(14, true)) {
        linePen = QPen(Qt::black, 0.2 * unitsPerMm);
        // A flat cap ends a line exactly at its end point; Qt's default square cap would push it
        // half the pen's width further, past the rules it meets.
        linePen.setCapStyle(Qt::FlatCap);
        // What every page shows alike is measured once.
        const double zero = plain.metrics.horizontalAdvance(QLatin1Char('0')) / unitsPerMm;
        fixed = {
            {13, 0, leftAligned(bold, QStringLiteral("Счет - фактура №"))},
            {69, 0, leftAligned(bold, QStringLiteral("от"))},
            {76, 0, rightAligned(plain, 10 * zero, in.date)},
            {162, 1,
             leftAligned(
                 small, QStringLiteral("Приложение №1 к Порядку ведения  журналов счетов-фактур"))},
            {162, 6,
             leftAligned(small, QStringLiteral("при расчетах по налогу на добавленную стоимость"))},
            {153, 11, leftAligned(bold, QStringLiteral("Покупатель"))},
        };
        const double supplierY[] = {5, 10, 14, 19, 23, 27, 32, 36, 41, 45, 49};
        // Stops at the shorter of the two lists: supplier lines beyond the eleventh have no place
        // and are left out. The first one is in bold.
        for (int i = 0; i < in.supplier.size() && i < int(std::size(supplierY)); ++i)
            fixed.push_back({13, supplierY[i], leftAligned(i == 0 ? bold : small, in.supplier[i])});
        for (const Requisite& r : requisites)
            fixed.push_back({r.x, r.y, leftAligned(smallBold, QString::fromUtf8(r.label))});

        struct Title {
            double from, to;
            const char* first;
            const char* second;
        };
        static const Title all[] = {
            {1, 8, "№", nullptr},
            {8, 83, "Наименование товара", nullptr},
            {83, 93, "Ед.", "изм."},
            {93, 115, "Количество", nullptr},
            {115, 134, "Цена", "руб."},
            {134, 158, "В т.ч. акциз", nullptr},
            {158, 181, "Сумма", nullptr},
            {181, 201, "Ставка", "НДС ( % )"},
            {201, 225, "Сумма НДС", nullptr},
            {225, 251, "Всего с НДС", nullptr},
        };
        // A title of two lines is split to 1.8 and 6.2 mm below the top of the band, a single one
        // stands at 4 mm. Only left edges are collected as rules, so titles() draws the table's
        // right edge itself.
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
        // The printed rate belongs to the tax computed with tenth() in the reading loop; the two
        // change together.
        rate = centred(plain, 20, QStringLiteral("10"));
        footerTexts = {
            {4, 1, leftAligned(plain, QStringLiteral("Всего к оплате :"))},
            {5, 12, leftAligned(plain, QStringLiteral("Руководитель предприятия"))},
            {168, 12, leftAligned(plain, QStringLiteral("Гл.бухгалтер"))},
            {34, 20, leftAligned(plain, QStringLiteral("Получил"))},
            {116, 20, leftAligned(bold14, QStringLiteral("М.П."))},
            {178, 20, leftAligned(plain, QStringLiteral("Выдал"))},
        };
    }

    void heading(const QString& shop, const std::array<QString, requisiteCount>& shopRequisites,
                 int page) {
        for (const Fixed& t : fixed)
            draw(t.text, t.x, 10 + t.y);
        // The page is appended to the number as text, not added: number 17 on page 3 prints as
        // 173. Pages are counted through the whole document and do not restart with a shop.
        draw(rightAligned(plain, 20, in.number + QString::number(page)), 46, 10);
        draw(leftAligned(bold, shop), 179, 10 + 11);
        // The values differ by shop, so unlike their labels they are placed again on each heading.
        for (int i = 0; i < requisiteCount; ++i)
            draw(leftAligned(small, shopRequisites[std::size_t(i)]), requisites[i].valueX,
                 10 + requisites[i].y);
    }

    // The lower rule falls at top + 12, exactly where the caller puts the first row, so titles and
    // rows join into one table.
    void titles(double top) {
        p.setPen(linePen);
        for (double x : titleColumns)
            line(x, top + 1, x, top + titlesHeight);
        line(tableRight, top + 1, tableRight, top + titlesHeight);
        line(1, top + 1, tableRight, top + 1);
        line(1, top + titlesHeight, tableRight, top + titlesHeight);
        p.setPen(Qt::black);
        for (const Fixed& t : titleTexts)
            draw(t.text, t.x, top + t.y);
    }

    // Each row draws both its upper and lower rule, so the last row on a page is closed without
    // knowing that it is the last; neighbouring rows draw their shared rule twice.
    void detail(double top, const Line& l) {
        p.setPen(linePen);
        line(1, top, tableRight, top);
        line(1, top + lineHeight, tableRight, top + lineHeight);
        for (double x : columns)
            line(x, top, x, top + lineHeight);
        p.setPen(Qt::black);
        const double y = top + 1.5;
        draw(centred(plain, 7, QString::number(l.count)), 1, y);
        // The name is measured as a text that must stay inside its column.
        if (plain.metrics.horizontalAdvance(l.product) <= 73 * unitsPerMm)
            draw(leftAligned(plain, l.product), 9, y);
        draw(centred(plain, 10, l.unit), 83, y);
        // The boxes of right-aligned numbers end 1 mm before the column's right rule: 93.5 + 20.5
        // = 114, with the rule at 115. A zero becomes an empty text, which leaves the cell blank.
        draw(rightAligned(plain, 20.5, number(l.pieces, 0, true)), 93.5, y);
        draw(rightAligned(plain, 17.5, number(l.price, 2, false)), 115.5, y);
        draw(rightAligned(plain, 21.5, number(l.amount, 2, true)), 158.5, y);
        draw(rate, 181, y);
        draw(rightAligned(plain, 22.5, number(l.vat, 2, true)), 201.5, y);
        draw(rightAligned(plain, 24.5, number(l.withVat, 2, true)), 225.5, y);
    }

    void footer(double top, const Line& totals) {
        p.setPen(linePen);
        line(50, top + 17, 85, top + 17);
        line(192, top + 17, 227, top + 17);
        line(50, top + 25, 85, top + 25);
        line(192, top + 25, 227, top + 25);
        p.setPen(Qt::black);
        draw(footerTexts[0].text, 4, top + 1);
        // The totals use the same boxes as the rows, so they line up under their columns.
        const double y = top + 2;
        draw(rightAligned(plain, 20.5, number(totals.pieces, 0, true)), 93.5, y);
        draw(rightAligned(plain, 21.5, number(totals.amount, 2, true)), 158.5, y);
        draw(rightAligned(plain, 22.5, number(totals.vat, 2, true)), 201.5, y);
        draw(rightAligned(plain, 24.5, number(totals.withVat, 2, true)), 225.5, y);
        for (std::size_t i = 1; i < footerTexts.size(); ++i)
            draw(footerTexts[i].text, footerTexts[i].x, top + footerTexts[i].y);
    }

private:
    // A text that stands at the same place of its band on every page.
    struct Fixed {
        double x, y;
        Placed text;
    };

    // Here y is the top of the text, while drawText wants the baseline, hence the added ascent.
    // The offset is already in painter units and is not scaled again.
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
    const InvoicesFloorInput& in;
    // Placed texts keep pointers to these faces, so a copied painter would still point into the
    // one it was copied from.
    Face plain, bold, small, smallBold, bold14;
    QPen linePen;
    std::vector<Fixed> fixed;
    std::vector<double> titleColumns;
    std::vector<Fixed> titleTexts;
    Placed rate;
    std::vector<Fixed> footerTexts;
};

} // namespace

// Returns the number of pages, 0 when the day has no lines, or -1 when the files cannot be opened
// or the statement prepared.
int drawDayInvoicesDirectly(const InvoicesFloorInput& input) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(input.linesFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it has to be closed
        // all the same.
        sqlite3_close(db);
        return -1;
    }
    const QByteArray attach = "ATTACH DATABASE '" + input.productsFile.toUtf8() +
                              "' AS products; ATTACH DATABASE '" + input.shopsFile.toUtf8() +
                              "' AS shops";
    sqlite3_stmt* row = nullptr;
    // The files must be attached before the statement is prepared, since it names their tables.
    // The left joins keep a line whose product or shop is not found: its missing texts come out
    // empty and its price 0. Sorting by shop first is what lets the loop finish one shop before
    // the next.
    if (sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(
            db,
            "SELECT p.magazin, p.lurm, p.shtuk, l.styc, l.cena1, m.adrec, m.telefon, "
            "m.pash_sh, m.bank, m.vill, m.inn, m.okohx, m.okpo FROM prais p "
            "LEFT JOIN products.lurm l ON l.lurm_fold = p.lurm_fold "
            "LEFT JOIN shops.magazin m ON m.magazin_fold = p.magazin_fold WHERE p.data = ? "
            "ORDER BY p.magazin_fold, p.data, p.id",
            -1, &row, nullptr) != SQLITE_OK) {
        sqlite3_finalize(row);
        sqlite3_close(db);
        return -1;
    }
    sqlite3_bind_int64(row, 1, input.day);

    QPdfWriter writer(input.pdf);
    // With no margins the painter's origin is the corner of the sheet, so the millimetre constants
    // are true places on the paper.
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    // Makes one painter unit a hundredth of a millimetre whatever the writer's resolution; at 1200
    // dots per inch that is about 0.47 dots.
    painter.scale(writer.resolution() / 25.4 / unitsPerMm, writer.resolution() / 25.4 / unitsPerMm);
    InvoicePainter invoices(painter, input);

    int pages = 0;
    double y = 0;
    QString shop;
    std::array<QString, requisiteCount> shopRequisites;
    Line line, totals;
    // The writer starts with its first page open, so asking for one before the first heading would
    // leave a blank sheet. The heading reads the shop and its requisites as they stand at the
    // call, so they must be set before it.
    auto newPage = [&] {
        if (pages > 0)
            writer.newPage();
        invoices.heading(shop, shopRequisites, ++pages);
        y = bodyTop;
    };
    // Must run while the shop and totals are still those of the shop being closed. A footer that
    // does not fit goes to a new page under that shop's heading, without column titles. Thirty
    // rows make 17 + 13: the second page reaches 65 + 91 = 156, and the footer ends at 198.
    auto closeShop = [&] {
        if (y + footerHeight > bodyBottom + 1e-9)
            newPage();
        invoices.footer(y, totals);
    };
    while (sqlite3_step(row) == SQLITE_ROW) {
        const QString lineShop = columnText(row, 0);
        // The page test catches the first row even when its shop name is empty and so equals the
        // initial value.
        if (pages == 0 || lineShop != shop) {
            if (pages > 0)
                closeShop();
            shop = lineShop;
            for (int i = 0; i < requisiteCount; ++i)
                shopRequisites[std::size_t(i)] = columnText(row, 5 + i);
            newPage();
            invoices.titles(y);
            y += titlesHeight;
            line.count = 0;
            totals = Line{};
        }
        // The small tolerance keeps a row that ends exactly at the limit on its page despite
        // rounding in the sums.
        if (y + lineHeight > bodyBottom + 1e-9)
            newPage();
        line.count += 1;
        line.product = columnText(row, 1);
        line.pieces = sqlite3_column_int64(row, 2);
        line.unit = columnText(row, 3).trimmed();
        line.price = sqlite3_column_int64(row, 4);
        line.amount = line.price * line.pieces;
        line.vat = tenth(line.amount);
        // Taking a tenth of eleven times the amount agrees with amount plus tax to the kopeck: 3
        // pieces at 1015 give 3045, tax 305, and 33495 rounds to 3350.
        line.withVat = tenth(line.amount * 11);
        // The rounded figures are summed, so the footer equals the sum of the printed rows: two
        // lines of 3045 total 610 in tax, where a tenth of 6090 would be 609.
        totals.pieces += line.pieces;
        totals.amount += line.amount;
        totals.vat += line.vat;
        totals.withVat += line.withVat;
        invoices.detail(y, line);
        y += lineHeight;
    }
    // No row follows the last shop to trigger its footer.
    if (pages > 0)
        closeShop();
    painter.end();
    // The statement goes first, as sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(row);
    sqlite3_close(db);
    return pages;
}
