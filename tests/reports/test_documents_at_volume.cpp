// The documents at a bakery's real volume, read back from the PDF they print: the day's
// notes and invoices of hundreds of shops each on a page numbered of its own, a shop's
// totals never alone on a page, and every figure and name inside its cell at the
// largest values the fields hold.

#include "pdf_words.h"
#include "report_fixtures.h"
#include "reports/correction_invoice.h"
#include "reports/delivery_note.h"
#include "reports/invoice.h"
#include "reports/period_invoice.h"
#include "reports/region_order_sheet.h"
#include "reports/render.h"
#include "text/dates.h"
#include "work_dir.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace lurm;
using namespace lurm::test;

namespace {

const std::int64_t day = dates::dayNumber(QDate(2026, 3, 5));

enum class DayDocument { Note, Invoice };

struct DayCase {
    const char* name;
    DayDocument document;
    int copies;         // of the document on each page
    const char* totals; // a word of the totals line
    // What stands before the document's number: the invoice prints the same number
    // once more, as that of the delivery note it goes with.
    const char* heading;
};

const DayCase dayCases[] = {
    {"DeliveryNotes", DayDocument::Note, 2, "ИТОГО", "НАКЛАДНАЯ №"},
    {"Invoices", DayDocument::Invoice, 1, "оплате", "фактура №"},
};

// The day's documents of every shop for `date` as the day's window starts them, numbered
// "0042".
ReportJob dayJob(DayDocument document, std::int64_t date = day) {
    Parameters window;
    window.data = date;
    window.nomer = QStringLiteral("0042");
    const reports::ReportInput input{window};
    return document == DayDocument::Note
               ? deliveryNoteJob(ShopScope::AllShops, input, defaultSupplier())
               : invoiceJob(ShopScope::AllShops, input, defaultSupplier());
}

// Runs the day's documents with the preview writing the pages to a PDF.
PreviewSeen printDay(const WorkDir& dir, DayDocument document) {
    return renderedToPdf(dayJob(document), dir.file(QStringLiteral("day.pdf")));
}

// Every word of a PDF with its page and place, to compare two files.
QStringList placedWords(const QString& pdf) {
    QStringList placed;
    for (const PdfWord& w : pdfWords(pdf))
        placed << QStringLiteral("%1 %2 %3 %4 %5 %6")
                      .arg(w.page)
                      .arg(w.text)
                      .arg(w.xMin, 0, 'f', 2)
                      .arg(w.yMin, 0, 'f', 2)
                      .arg(w.xMax, 0, 'f', 2)
                      .arg(w.yMax, 0, 'f', 2);
    return placed;
}

QString shopName(int i) {
    return QStringLiteral("Магазин %1").arg(i, 3, 10, QLatin1Char('0'));
}

QByteArray fileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PrintTo(const DayCase& c, std::ostream* out) {
    *out << c.name;
}

class DayDocuments : public testing::TestWithParam<DayCase> {};

} // namespace

// 500 shops of one line each: 500 pages, each numbered "0042" followed by its page.
TEST_P(DayDocuments, HundredsOfPagesEachNumberedOfItsOwn) {
    WorkDir dir;
    storeProducts({{QStringLiteral("Батон"), "0.40", "1.60", {}, {}, "1.45"}});
    std::vector<OrderLine> lines;
    for (int i = 1; i <= 500; ++i)
        lines.push_back({shopName(i), QStringLiteral("Батон"), 1, day});
    storeOrderLines(lines);
    const PreviewSeen seen = printDay(dir, GetParam().document);
    ASSERT_EQ(seen.pages, 500);
    const QStringList pages = pdfPagesText(seen.pdf);
    ASSERT_EQ(pages.size(), 500);
    for (int p = 1; p <= 500; ++p) {
        const QRegularExpression number(QString::fromUtf8(GetParam().heading) +
                                        QStringLiteral("\\s+0042%1\\s+от").arg(p));
        ASSERT_EQ(pages[p - 1].count(number), GetParam().copies)
            << "page " << p << ":\n"
            << pages[p - 1].left(400).toStdString();
    }
    EXPECT_FALSE(pdfLayoutText(seen.pdf).contains(QLatin1Char('#')));
}

// Shop i orders i lines, for i from 1 to 60: every count of lines a page holds, around
// each boundary of the first page and of the pages that continue it. No page carries a
// shop's totals without at least one of its lines, and every line is printed once.
TEST_P(DayDocuments, AShopsTotalsNeverStandAloneOnAPage) {
    WorkDir dir;
    storeProducts({{QStringLiteral("Батон"), "0.40", "1.60", {}, {}, "1.45"}});
    std::vector<OrderLine> lines;
    for (int i = 1; i <= 60; ++i)
        for (int n = 0; n < i; ++n)
            lines.push_back({shopName(i), QStringLiteral("Батон"), 1, day});
    storeOrderLines(lines);
    const PreviewSeen seen = printDay(dir, GetParam().document);
    ASSERT_EQ(seen.calls, 1);
    const auto words = pdfWords(seen.pdf);
    std::vector<int> linesOnPage(std::size_t(seen.pages) + 1), totalsOnPage(linesOnPage);
    for (const PdfWord& w : words) {
        if (w.text == QStringLiteral("Батон"))
            ++linesOnPage[std::size_t(w.page)];
        else if (w.text == QString::fromUtf8(GetParam().totals))
            ++totalsOnPage[std::size_t(w.page)];
    }
    int printedLines = 0, totals = 0;
    for (int p = 1; p <= seen.pages; ++p) {
        printedLines += linesOnPage[std::size_t(p)];
        totals += totalsOnPage[std::size_t(p)];
        if (totalsOnPage[std::size_t(p)] > 0) {
            EXPECT_GT(linesOnPage[std::size_t(p)], 0) << "page " << p << " holds only totals";
        }
    }
    EXPECT_EQ(printedLines, 60 * 61 / 2 * GetParam().copies);
    EXPECT_EQ(totals, 60 * GetParam().copies);
}

// Written straight into a file page by page, as lurm-print writes them, the day's
// documents are the pages the preview holds, around every page boundary, the totals that
// take their last line along included; a day without lines leaves the file as it was.
TEST_P(DayDocuments, WrittenPageByPageTheyAreThePagesOfThePreview) {
    WorkDir dir;
    storeProducts({{QStringLiteral("Батон"), "0.40", "1.60", {}, {}, "1.45"}});
    std::vector<OrderLine> lines;
    for (int i = 1; i <= 60; ++i)
        for (int n = 0; n < i; ++n)
            lines.push_back({shopName(i), QStringLiteral("Батон"), n + 1, day});
    storeOrderLines(lines);
    const PreviewSeen kept = printDay(dir, GetParam().document);

    const QString streamed = dir.file(QStringLiteral("streamed.pdf"));
    const PdfRendering written = QCoro::waitFor(renderToPdf(dayJob(GetParam().document), streamed));
    ASSERT_EQ(written.outcome, PdfRendering::Outcome::Written);
    EXPECT_EQ(written.pages, kept.pages);
    EXPECT_EQ(placedWords(streamed), placedWords(kept.pdf));

    const QByteArray before = fileBytes(streamed);
    const PdfRendering nothing =
        QCoro::waitFor(renderToPdf(dayJob(GetParam().document, day + 1), streamed));
    EXPECT_EQ(nothing.outcome, PdfRendering::Outcome::NothingToPrint);
    EXPECT_EQ(fileBytes(streamed), before);
}

INSTANTIATE_TEST_SUITE_P(Documents, DayDocuments, testing::ValuesIn(dayCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The widest a product's name and a shop's name can be: the full length of their
// fields in wide capitals.
const QString widestProduct = QStringLiteral("ШИРОКИЙ ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ");
QString widestShop(int i) {
    return QStringLiteral("ШИРОКАЯ ЛАВКА ЖЖЖ %1").arg(i, 2, 10, QLatin1Char('0'));
}

// The largest a line holds: 99,999 pieces at the highest price, weight 9.99.
void storeLargestLine() {
    storeProducts(
        {{widestProduct, "9.99", "9.99", QStringLiteral("1с"), {}, "9.99", QStringLiteral("шт")}});
    storeOrderLines({{widestShop(1), widestProduct, 99999, day}});
}

PreviewSeen runJob(const WorkDir& dir, ReportJob job) {
    return renderedToPdf(std::move(job), dir.file(QStringLiteral("cells.pdf")));
}

PreviewSeen largestNote(const WorkDir& dir) {
    storeLargestLine();
    Parameters window;
    window.data = day;
    window.nomer = QStringLiteral("0042");
    window.mag = widestShop(1);
    return runJob(
        dir, deliveryNoteJob(ShopScope::OneShop, reports::ReportInput{window}, defaultSupplier()));
}

// The largest line returned: all of it, so that the correction shows the largest
// figures before and the largest decrease.
PreviewSeen largestReturn(const WorkDir& dir, bool correction) {
    storeLargestLine();
    storeReturnLines({{widestShop(1), widestProduct, 99999, day}});
    Parameters window;
    window.data = day;
    window.nomer = QStringLiteral("0042");
    window.mag = widestShop(1);
    const reports::ReportInput input{window};
    return runJob(dir, correction ? correctionInvoiceJob(input, defaultSupplier())
                                  : returnNoteJob(input, defaultSupplier()));
}

PreviewSeen largestInvoice(const WorkDir& dir) {
    storeLargestLine();
    Parameters window;
    window.data = day;
    window.nomer = QStringLiteral("0042");
    window.mag = widestShop(1);
    return runJob(dir,
                  invoiceJob(ShopScope::OneShop, reports::ReportInput{window}, defaultSupplier()));
}

// Twelve packed shops of the widest names, each with 99,999 of every product: the
// region's totals of 1,199,988, packed and not.
PreviewSeen largestRegionSheet(const WorkDir& dir) {
    std::vector<Order> orders;
    std::vector<QByteArray> names;
    for (int i = 1; i <= 12; ++i)
        names.push_back(widestShop(i).toUtf8());
    for (const QByteArray& name : names) {
        Order o{name.constData(), "Центр", 1, {}, day};
        for (int k = 1; k <= placeCount; ++k)
            o.quantities[k] = 99999;
        orders.push_back(o);
    }
    storeOrders(orders);
    reports::ReportInput in;
    in.data = day;
    in.reg = QStringLiteral("Центр");
    for (int k = 1; k <= placeCount; ++k)
        in.izd[k] = QStringLiteral("Изделие %1").arg(k);
    return runJob(dir, regionOrderSheetJob(in));
}

// The largest totals by place, at the highest price, on every place.
PreviewSeen largestPeriodInvoice(const WorkDir& dir) {
    storeOrderLines({{widestShop(1), widestProduct, 1, day}});
    reports::ReportInput in;
    in.mag = widestShop(1);
    in.dn = day;
    in.dk = day + 30;
    in.nomer = QStringLiteral("0077");
    for (int k = 1; k <= placeCount; ++k) {
        in.izd[k] = widestProduct;
        in.edi[k] = QStringLiteral("шт");
        in.kol[k] = Decimal(9999999);
        in.returned[k] = Decimal(4999999); // every quantity column seven digits wide
        in.cen[k] = *Decimal::parse(QStringLiteral("9.99"));
    }
    return runJob(dir, periodInvoiceJob(in, defaultSupplier()));
}

// The column lines of a table in millimetres from the paper's left edge: the layout's
// borders, moved to where the layout stands on the paper, and again for each copy.
std::vector<double> onPaper(double left, std::vector<double> borders,
                            std::vector<double> copies = {0}) {
    std::vector<double> out;
    for (double copy : copies)
        for (double x : borders)
            out.push_back(left + copy + x);
    return out;
}

std::vector<double> regionBorders() {
    std::vector<double> borders = {0, 35};
    for (int k = 1; k <= placeCount; ++k)
        borders.push_back(35 + 7 * k);
    return borders;
}

struct CellCase {
    const char* name;
    std::function<PreviewSeen(const WorkDir&)> print;
    std::vector<double> columnLines;
    double top, bottom; // of the table's rows on the page, in mm from its top edge
};

const CellCase cellCases[] = {
    {"DeliveryNote", largestNote, onPaper(5, {1, 8, 62, 73, 83, 93, 104, 115, 134}, {0, 150}),
     45 + 12, 45 + 12 + 6},
    {"Invoice", largestInvoice, onPaper(22, {1, 8, 83, 93, 115, 134, 158, 181, 201, 225, 251}),
     65 + 12, 65 + 12 + 7},
    {"RegionOrderSheet", largestRegionSheet, onPaper(26, regionBorders()), 10 + 50,
     10 + 50 + 12 * 3.5 + 11},
    {"PeriodInvoice", largestPeriodInvoice,
     onPaper(7, {1, 9, 42, 50, 63, 75, 90, 107, 121, 138, 153, 175, 196}), 8 + 69.3,
     8 + 69.3 + 31 * 5},
    {"ReturnNote", [](const WorkDir& dir) { return largestReturn(dir, false); },
     onPaper(5, {1, 8, 62, 73, 83, 93, 104, 115, 134}, {0, 150}), 45 + 12, 45 + 12 + 6},
    {"CorrectionInvoice", [](const WorkDir& dir) { return largestReturn(dir, true); },
     onPaper(13, {1, 8, 58, 67, 82, 97, 111, 134, 157, 180, 191, 211, 231, 251, 271}), 62 + 14,
     62 + 14 + 7},
};

void PrintTo(const CellCase& c, std::ostream* out) {
    *out << c.name;
}

class FiguresInCells : public testing::TestWithParam<CellCase> {};

} // namespace

// Every word printed in a table's rows stays clear of the column lines: it neither
// crosses nor touches one.
TEST_P(FiguresInCells, EveryFigureAndNameStaysInsideItsCell) {
    WorkDir dir;
    const CellCase& c = GetParam();
    const PreviewSeen seen = c.print(dir);
    ASSERT_EQ(seen.pages, 1);
    EXPECT_FALSE(pdfLayoutText(seen.pdf).contains(QLatin1Char('#')));
    int checked = 0;
    for (const PdfWord& w : pdfWords(seen.pdf)) {
        const double middle = (w.yMin + w.yMax) / 2;
        if (middle < c.top || middle > c.bottom)
            continue;
        ++checked;
        for (double x : c.columnLines)
            EXPECT_TRUE(x < w.xMin - 0.1 || x > w.xMax + 0.1)
                << "\"" << w.text.toStdString() << "\" from " << w.xMin << " to " << w.xMax
                << " mm at " << w.yMin << " mm meets the line at " << x << " mm";
    }
    EXPECT_GT(checked, 8) << "the rows were found";
}

INSTANTIATE_TEST_SUITE_P(Documents, FiguresInCells, testing::ValuesIn(cellCases),
                         [](const auto& info) { return std::string(info.param.name); });
