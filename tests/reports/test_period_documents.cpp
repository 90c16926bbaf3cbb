// The region order sheet, the invoice for a period and the period totals report, run
// over real table files and read back from the PDF they print: the figures in their
// cells, the totals, and each printed once on one page.

#include "data/bakery_settings.h"
#include "data/filter.h"
#include "data/open.h"
#include "data/store.h"
#include "orders/orders.h"
#include "orders/returns.h"
#include "pdf_words.h"
#include "report_fixtures.h"
#include "reports/period_invoice.h"
#include "reports/period_totals_report.h"
#include "reports/region_order_sheet.h"
#include "text/dates.h"
#include "work_dir.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <tuple>

using namespace lurm;
using namespace lurm::test;

namespace {

// Day number of 5 March 2026. The periods below run from it to day + 30, which is 4 April, both
// ends included, so day - 1 and day + 31 are the nearest days that must not count.
const std::int64_t day = dates::dayNumber(QDate(2026, 3, 5));

// Takes only literals that parse, because the result is dereferenced directly.
Decimal dec(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

// The words on the line of `word` on `page`, left to right.
std::vector<PdfWord> lineOf(const std::vector<PdfWord>& words, const PdfWord& word) {
    std::vector<PdfWord> line;
    // Compares the vertical middles of the words, not their tops, so words of different height on
    // one printed line still belong together. Words are copied, so the result does not depend on
    // the page's list staying alive.
    for (const PdfWord& w : words)
        if (w.page == word.page &&
            std::abs((w.yMin + w.yMax) / 2 - (word.yMin + word.yMax) / 2) < 0.8)
            line.push_back(w);
    // Sorting by left edge lets the tests compare a row with a fixed list and cut it by position
    // with mid().
    std::sort(line.begin(), line.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    return line;
}

// Drops the positions, which leaves a plain list to compare with an expected row. A blank cell
// yields no word, so it shortens the list instead of leaving an empty entry.
QStringList texts(const std::vector<PdfWord>& line) {
    QStringList out;
    for (const PdfWord& w : line)
        out << w.text;
    return out;
}

// The word of `line` whose right edge is within 1 mm of `right`, or nullptr.
const PdfWord* endingAt(const std::vector<PdfWord>& line, double right) {
    // The pointer returned leads into `line`, so the caller has to keep that vector in a variable
    // for as long as it uses the word. Of several words within reach, the leftmost wins when the
    // line comes from lineOf.
    for (const PdfWord& w : line)
        if (std::abs(w.xMax - right) < 1.0)
            return &w;
    return nullptr;
}

// A template, so that the job of each of the three documents can be passed whatever its type. The
// name picks the PDF in the test's directory; a job that shows no preview comes back with calls at
// 0.
template <typename Job> PreviewSeen run(const WorkDir& dir, Job job, const QString& name) {
    return renderedToPdf(std::move(job), dir.file(name));
}

// ---- region order sheet ------------------------------------------------------------

reports::ReportInput sheetInput() {
    // Matches the orders the tests store for this day and region. The shops' quantities are not
    // set here: the sheet has to take them from the stored orders.
    reports::ReportInput in;
    in.data = day;
    in.reg = QStringLiteral("Центр");
    for (int k = 1; k <= 29; ++k) // place 30 has no product
        in.izd[k] = QStringLiteral("Изделие %1").arg(k);
    // The only title of two different words. The second of them, found on the page, can belong to
    // place 2 alone, which is how the test checks the title's column.
    in.izd[2] = QStringLiteral("Батон нарезной");
    return in;
}

// The right edge of the cell of place k on the sheet (the layout starts 26 mm in).
double sheetCellRight(int k) {
    // Columns are 7 mm apart: place 2 ends at 26 + 36 + 7 + 5 = 74 mm and place 25 at 26 + 36 +
    // 168 + 5 = 235 mm. The number stops 1 mm short of its column's right border, which for place
    // 2 is 26 + 49 = 75 mm.
    return 26 + 36 + 7 * (k - 1) + 5;
}

} // namespace

TEST(RegionOrderSheet, ShopsOfTheRegionAndDayWithTheirTotalsAndThePackedPart) {
    WorkDir dir;
    // The first two orders belong on the sheet. They differ in the field after the region, 1 for
    // Весна and 0 for Заря, and only the shop with 1 enters the packed row. The quantities 100 and
    // 200 occur in the foreign orders alone, so finding either on the page means that the region
    // or the day was not respected.
    storeOrders({
        {"Весна", "Центр", 1, {{2, 10}, {25, 4}}, day},
        {"Заря", "Центр", 0, {{2, 5}, {25, 7}}, day},
        {"Север-1", "Север", 1, {{2, 100}}, day},   // another region
        {"Весна", "Центр", 1, {{2, 200}}, day + 1}, // another day
    });
    const PreviewSeen seen = run(dir, regionOrderSheetJob(sheetInput()), QStringLiteral("s.pdf"));
    ASSERT_EQ(seen.pages, 1);
    EXPECT_TRUE(pdfPageSize(seen.pdf).startsWith(QStringLiteral("842 x 595")))
        << pdfPageSize(seen.pdf).toStdString() << ": landscape A4";
    const auto words = pdfWords(seen.pdf);
    EXPECT_EQ(findWord(words, QStringLiteral("Север-1")), nullptr);
    EXPECT_EQ(findWord(words, QStringLiteral("200")), nullptr);
    EXPECT_EQ(findWord(words, QStringLiteral("100")), nullptr);

    // One printed row, found by its first word, with the figures expected at places 2 and 25.
    struct Row {
        const char* first;
        int place2, place25;
    };
    // The total row adds both shops: 10 + 5 = 15 and 4 + 7 = 11. The row that starts with "Из" is
    // the packed part and repeats Весна's 10 and 4, because Заря is not packed.
    const Row rows[] = {{"Весна", 10, 4}, {"Заря", 5, 7}, {"ИТОГО", 15, 11}, {"Из", 10, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first);
        const PdfWord* first = findWord(words, QString::fromUtf8(r.first));
        ASSERT_NE(first, nullptr);
        const auto line = lineOf(words, *first);
        // The figure is looked up by its right edge, so a correct number printed in a neighbouring
        // column, 7 mm away, fails the check.
        const PdfWord* two = endingAt(line, sheetCellRight(2));
        ASSERT_NE(two, nullptr) << texts(line).join(u' ').toStdString();
        EXPECT_EQ(two->text, QString::number(r.place2));
        const PdfWord* late = endingAt(line, sheetCellRight(25));
        ASSERT_NE(late, nullptr) << "places 21 to 30 are packed too";
        EXPECT_EQ(late->text, QString::number(r.place25));
    }
    // The rows in shop order, under the titles, one below the other.
    EXPECT_LT(findWord(words, QStringLiteral("Весна"))->yMin,
              findWord(words, QStringLiteral("Заря"))->yMin);
    // The layout starts 10 mm down the page and its titles reach 50 mm further, so the first shop
    // has to lie below 60 mm.
    EXPECT_GT(findWord(words, QStringLiteral("Весна"))->yMin, 10 + 50);

    // The heading: the day and the region the sheet was started with.
    const PdfWord* heading = findWord(words, QStringLiteral("ЗАЯВКА"));
    ASSERT_NE(heading, nullptr);
    // Only the first four words are compared, since other text may stand at the same height
    // further right. The day of the month prints without a leading zero.
    EXPECT_EQ(texts(lineOf(words, *heading)).mid(0, 4),
              QStringList({"ЗАЯВКА", "на", "5.03.2026", "Центр"}));
    const QString text = pdfLayoutText(seen.pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("\"УТВЕРЖДАЮ\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("Тару в количестве __________ возвратил")));
    // The product titles read upwards, each whole, over its own column.
    const PdfWord* title = findWord(words, QStringLiteral("нарезной"));
    ASSERT_NE(title, nullptr);
    // A word turned by 90 degrees has a bounding box taller than it is wide.
    EXPECT_GT(title->yMax - title->yMin, title->xMax - title->xMin) << "turned";
    // The borders of place 2's column, 68 to 75 mm from the paper's edge.
    EXPECT_GT(title->xMin, 26 + 42);
    EXPECT_LT(title->xMax, 26 + 49);
    EXPECT_GT(title->yMin, 10 + 13);
    EXPECT_LT(title->yMax, 10 + 50);
}

TEST(RegionOrderSheet, NoOrderOfTheRegionOnTheDayGivesNoSheet) {
    WorkDir dir;
    // The day is right and the region is not, so only the region can keep this order off the
    // sheet.
    storeOrders({{"Север-1", "Север", 1, {{2, 100}}, day}});
    const PreviewSeen seen = run(dir, regionOrderSheetJob(sheetInput()), QStringLiteral("s.pdf"));
    EXPECT_EQ(seen.calls, 0);
}

// ---- invoice for a period ----------------------------------------------------------

namespace {

// Places 1 to 6 have a product, but only 3 and 5 have a quantity and a price; places 7 to 30 stay
// empty. No rate and no returns are set: such a place is charged at 10 % and its returned column
// prints blank. The quantities given here are what the invoice prints, whatever the stored lines
// add up to.
reports::ReportInput invoiceInput() {
    reports::ReportInput in;
    in.mag = QStringLiteral("Ромашка");
    in.dn = day;
    in.dk = day + 30;
    in.nomer = QStringLiteral("0077");
    for (int k = 1; k <= 6; ++k) {
        in.izd[k] = QStringLiteral("Изделие%1").arg(k);
        in.edi[k] = QStringLiteral("шт");
    }
    in.kol[3] = Decimal(150);
    in.cen[3] = dec("2.35");
    in.kol[5] = Decimal(3);
    in.cen[5] = dec("1.15");
    return in;
}

// Stores the buyer under the name that invoiceInput() asks for, so that the invoice can print the
// address from the record. The table is created here, so each test calls this once, after making
// its WorkDir.
void storeShop() {
    Store& store = Store::instance();
    EXPECT_EQ(store.create(Table::Magazin), 0);
    EXPECT_EQ(store.open(Table::Magazin), 0);
    Record shop(Table::Magazin);
    shop.setText(MAG::MAGAZIN, QStringLiteral("Ромашка"));
    shop.setText(MAG::ADREC, QStringLiteral("ул. Ленина, 5"));
    shop.setText(MAG::INN, QStringLiteral("6625099999"));
    EXPECT_EQ(store.add(shop), 0);
    std::ignore = store.close(Table::Magazin);
}

} // namespace

TEST(PeriodInvoice, FiguresOfEachPlaceRoundedToKopecks) {
    struct Case {
        const char* quantity;
        const char* price;
        const char* amount;
        const char* vat;
        const char* withVat;
    };
    // VAT and the amount with VAT are each rounded from the exact value: for 3 at 1.15, 0.345
    // gives 0.35 and 3.795 gives 3.80. The last case is the largest quantity at the highest price,
    // where VAT of 9989999.001 drops its last digit.
    const Case cases[] = {
        {"150", "2.35", "352.50", "35.25", "387.75"},
        {"3", "1.15", "3.45", "0.35", "3.80"}, // 0.345 and 3.795 rounded half up
        {"7", "1.45", "10.15", "1.02", "11.17"},
        {"0", "1.15", "0.00", "0.00", "0.00"},
        {"9999999", "9.99", "99899990.01", "9989999.00", "109889989.01"},
    };
    for (const Case& c : cases) {
        reports::ReportInput in;
        in.kol[1] = dec(c.quantity);
        in.cen[1] = dec(c.price);
        // Needs neither tables nor a PDF: the row is computed from the input alone, at 10 %
        // because no rate is set for the place.
        const InvoiceAmounts r = periodInvoiceRow(in, 1);
        EXPECT_EQ(r.amount.toString(), QString::fromLatin1(c.amount)) << c.quantity;
        EXPECT_EQ(r.vat.toString(), QString::fromLatin1(c.vat)) << c.quantity;
        EXPECT_EQ(r.withVat.toString(), QString::fromLatin1(c.withVat)) << c.quantity;
    }
}

TEST(PeriodInvoice, OnePageWithTheRowsOfThePlacesAndTheTotalsWhateverTheLines) {
    WorkDir dir;
    storeShop();
    std::vector<OrderLine> lines;
    // The remainder of i by 31 spreads the lines over every day of the period, from day to day +
    // 30. They add up to 400 pieces, yet the row below must show the 150 of the input, on a single
    // page.
    for (int i = 0; i < 400; ++i)
        lines.push_back({QStringLiteral("Ромашка"), QStringLiteral("Изделие3"), 1, day + i % 31});
    lines.push_back({QStringLiteral("Берёзка"), QStringLiteral("Изделие3"), 1, day});
    storeOrderLines(lines);
    const PreviewSeen seen =
        run(dir, periodInvoiceJob(invoiceInput(), defaultSupplier()), QStringLiteral("i.pdf"));
    ASSERT_EQ(seen.calls, 1);
    ASSERT_EQ(seen.pages, 1) << "the invoice is printed once";
    // A4 upright, in points.
    EXPECT_TRUE(pdfPageSize(seen.pdf).startsWith(QStringLiteral("595 x 842")));
    const auto words = pdfWords(seen.pdf);

    const PdfWord* third = findWord(words, QStringLiteral("Изделие3"));
    ASSERT_NE(third, nullptr);
    // The layout starts 8 mm down, and the row of place k begins 65 + 5k mm below that: place 3 at
    // 88 mm.
    EXPECT_NEAR(third->yMin, 8 + 65 + 5 * 3, 1.5);
    // Delivered 150, nothing returned (blank), 150 to pay for.
    EXPECT_EQ(texts(lineOf(words, *third)),
              QStringList({"3", "Изделие3", "шт", "150", "150", "2.35", "352.50", "10", "35.25",
                           "387.75"}));
    // Each figure right justified in its column (the layout starts 7 mm in).
    const auto row3 = lineOf(words, *third);
    EXPECT_NE(endingAt(row3, 7 + 137), nullptr) << "amount";
    EXPECT_NE(endingAt(row3, 7 + 172), nullptr) << "VAT";
    EXPECT_NE(endingAt(row3, 7 + 194), nullptr) << "with VAT";
    const PdfWord* fifth = findWord(words, QStringLiteral("Изделие5"));
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(texts(lineOf(words, *fifth)),
              QStringList({"5", "Изделие5", "шт", "3", "3", "1.15", "3.45", "10", "0.35", "3.80"}));
    // A place without a product is an empty row: its number only.
    const PdfWord* empty = nullptr;
    // Keeps the last match on the page, which is the number of the last row, place 30.
    for (const PdfWord& w : words)
        if (w.text == QStringLiteral("30"))
            empty = &w;
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(texts(lineOf(words, *empty)), QStringList{"30"});

    const PdfWord* total = findWord(words, QStringLiteral("оплате"));
    ASSERT_NE(total, nullptr);
    // Sums of the printed rows: 150 + 3 = 153, 352.50 + 3.45 = 355.95, 35.25 + 0.35 = 35.60 and
    // 387.75 + 3.80 = 391.55. 153 stands twice, as delivered and as net; the returned total
    // between them is blank.
    EXPECT_EQ(texts(lineOf(words, *total)), QStringList({"Всего", "к", "оплате", ":", "153", "153",
                                                         "355.95", "35.60", "391.55"}));
    // Directly under the last place: 65 + 5 * 31 = 220.
    EXPECT_NEAR(total->yMin, 8 + 220, 1.5);

    const QString text = pdfLayoutText(seen.pdf);
    // The invoice is dated with the last day of the period, day + 30.
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("Счет - фактура №\\s+0077\\s+от\\s+4\\.04\\.2026"))))
        << text.toStdString();
    const PdfWord* buyer = findWord(words, QStringLiteral("Ромашка"));
    ASSERT_NE(buyer, nullptr);
    EXPECT_NEAR(buyer->xMin, 7 + 142, 1.0);
    EXPECT_NEAR(buyer->yMin, 8 + 10, 1.5);
    EXPECT_TRUE(text.contains(QStringLiteral("ул. Ленина, 5")));
    const PdfWord* start = findWord(words, QStringLiteral("5.03.2026"));
    ASSERT_NE(start, nullptr);
    // Takes the last four words of the line, whatever else is printed to the left of the period.
    EXPECT_EQ(texts(lineOf(words, *start)).mid(texts(lineOf(words, *start)).size() - 4),
              QStringList({"с", "5.03.2026", "по", "4.04.2026"}));
    EXPECT_TRUE(text.contains(QStringLiteral("Поставщик")));
    EXPECT_FALSE(text.contains(QLatin1Char('#')));
}

// Each place at its product's rate; under the totals, the totals at each rate of a
// period whose goods have more than one.
TEST(PeriodInvoice, PlacesAtTwoRatesWithTheTotalsByRate) {
    WorkDir dir;
    storeShop();
    storeOrderLines({{QStringLiteral("Ромашка"), QStringLiteral("Изделие3"), 1, day}});
    reports::ReportInput in = invoiceInput();
    // Place 5 keeps its unset rate, which counts as 10 %, so the invoice now has two rates.
    in.nds[3] = Decimal(22);
    const PreviewSeen seen =
        run(dir, periodInvoiceJob(in, defaultSupplier()), QStringLiteral("i.pdf"));
    ASSERT_EQ(seen.calls, 1);
    const auto words = pdfWords(seen.pdf);
    // 150 at 2.35 is 352.50 with 77.55 of VAT (22 %); 3 at 1.15 stays at 10 %. Nothing
    // came back: delivered and net alike, the returned column blank.
    EXPECT_EQ(texts(lineOf(words, *findWord(words, QStringLiteral("Изделие3")))),
              QStringList({"3", "Изделие3", "шт", "150", "150", "2.35", "352.50", "22", "77.55",
                           "430.05"}));
    EXPECT_EQ(texts(lineOf(words, *findWord(words, QStringLiteral("Изделие5")))),
              QStringList({"5", "Изделие5", "шт", "3", "3", "1.15", "3.45", "10", "0.35", "3.80"}));
    // The totals mix both rates: VAT 77.55 + 0.35 = 77.90, and with VAT 430.05 + 3.80 = 433.85.
    EXPECT_EQ(
        texts(lineOf(words, *findWord(words, QStringLiteral("оплате")))),
        QStringList({"Всего", "к", "оплате", ":", "153", "153", "355.95", "77.90", "433.85"}));
    std::vector<QStringList> byRate;
    for (const PdfWord& w : words)
        if (w.text == QStringLiteral("ставке"))
            byRate.push_back(texts(lineOf(words, w)));
    // The lower rate comes first, although the place at 22 % stands above the one at 10 % in the
    // table.
    EXPECT_EQ(byRate,
              (std::vector<QStringList>{
                  {"в", "т.ч.", "по", "ставке", "10", "%", ":", "3.45", "0.35", "3.80"},
                  {"в", "т.ч.", "по", "ставке", "22", "%", ":", "352.50", "77.55", "430.05"}}));

    // What came back is not charged, at its own rate: 50 of the 150 at 22 % leave 100,
    // 235.00 with 51.70 of VAT, in the line and in the totals at that rate.
    in.returned[3] = Decimal(50);
    const PreviewSeen net =
        run(dir, periodInvoiceJob(in, defaultSupplier()), QStringLiteral("n.pdf"));
    ASSERT_EQ(net.calls, 1);
    const auto netWords = pdfWords(net.pdf);
    // One word more than before, because the returned 50 now prints between the delivered 150 and
    // the net 100.
    EXPECT_EQ(texts(lineOf(netWords, *findWord(netWords, QStringLiteral("Изделие3")))),
              QStringList({"3", "Изделие3", "шт", "150", "50", "100", "2.35", "235.00", "22",
                           "51.70", "286.70"}));
    std::vector<QStringList> netByRate;
    for (const PdfWord& w : netWords)
        if (w.text == QStringLiteral("ставке"))
            netByRate.push_back(texts(lineOf(netWords, w)));
    // Only the line at 22 % changes; the goods at 10 % had no returns.
    EXPECT_EQ(netByRate,
              (std::vector<QStringList>{
                  {"в", "т.ч.", "по", "ставке", "10", "%", ":", "3.45", "0.35", "3.80"},
                  {"в", "т.ч.", "по", "ставке", "22", "%", ":", "235.00", "51.70", "286.70"}}));
    // Without the return, the last invoice differs from the first in its rate alone.
    in.returned[3] = Decimal();

    // One rate: no totals by rate.
    in.nds[3] = Decimal(10);
    const PreviewSeen one =
        run(dir, periodInvoiceJob(in, defaultSupplier()), QStringLiteral("o.pdf"));
    EXPECT_EQ(findWord(pdfWords(one.pdf), QStringLiteral("ставке")), nullptr);
}

TEST(PeriodInvoice, NoLineOfTheShopInThePeriodGivesNoInvoice) {
    WorkDir dir;
    storeShop();
    // One line on the day before the period, one on the day after it, and one inside it for
    // another shop: each misses by a single condition.
    storeOrderLines({{QStringLiteral("Ромашка"), QStringLiteral("Изделие3"), 1, day - 1},
                     {QStringLiteral("Ромашка"), QStringLiteral("Изделие3"), 1, day + 31},
                     {QStringLiteral("Берёзка"), QStringLiteral("Изделие3"), 1, day}});
    EXPECT_EQ(run(dir, periodInvoiceJob(invoiceInput(), defaultSupplier()), QStringLiteral("i.pdf"))
                  .calls,
              0);
    reports::ReportInput backwards = invoiceInput();
    // The period now runs from day + 30 back to day.
    std::swap(backwards.dn, backwards.dk);
    // This line falls between the two dates, so only their order can be the reason that no invoice
    // appears.
    storeOrderLines({{QStringLiteral("Ромашка"), QStringLiteral("Изделие3"), 1, day + 3}});
    EXPECT_EQ(
        run(dir, periodInvoiceJob(backwards, defaultSupplier()), QStringLiteral("i.pdf")).calls, 0)
        << "a period that ends before it starts";
}

// ---- period totals report ----------------------------------------------------------

TEST(PeriodTotalsReport, WeightsAndGrandTotalsOnOnePageWhateverTheProducts) {
    WorkDir dir;
    std::vector<Product> products;
    // The stored products have names that none of the report's places use. Their number must not
    // affect the page, which is built from the places of the input.
    for (int i = 0; i < 100; ++i) // more than the 87 that once ran onto a second page
        products.push_back({QStringLiteral("Продукт %1").arg(i, 3, 10, QLatin1Char('0'))});
    storeProducts(products);
    reports::ReportInput in;
    in.dn = day;
    in.dk = day + 30;
    // Place 30 is left without a product; the others start with a weight but no quantity.
    for (int k = 1; k <= 29; ++k) {
        in.izd[k] = QStringLiteral("Изделие%1").arg(k);
        in.ves[k] = dec("0.30");
    }
    in.kol[4] = Decimal(1200);
    in.ves[4] = dec("0.55");
    in.kol[9] = Decimal(300);
    in.ves[9] = dec("0.20");
    // A zero set outright has to print like a quantity that was left unset: blank.
    in.kol[25] = Decimal(0);
    const PreviewSeen seen = run(dir, periodTotalsJob(in), QStringLiteral("t.pdf"));
    ASSERT_EQ(seen.pages, 1);
    const auto words = pdfWords(seen.pdf);
    const PdfWord* four = findWord(words, QStringLiteral("Изделие4"));
    ASSERT_NE(four, nullptr);
    // The row of place k begins 4 + 5k mm below the layout's top at 25 mm: place 4 at 49 mm.
    EXPECT_NEAR(four->yMin, 25 + 4 + 5 * 4, 1.5);
    const auto row4 = lineOf(words, *four);
    // Delivered 1200, nothing returned (blank), 1200 kept.
    EXPECT_EQ(texts(row4), QStringList({"Изделие4", "0.55", "1200", "1200", "660.00"}));
    EXPECT_NE(endingAt(row4, 25 + 131), nullptr) << "quantity right justified";
    EXPECT_NE(endingAt(row4, 25 + 168), nullptr) << "weight right justified";
    EXPECT_EQ(texts(lineOf(words, *findWord(words, QStringLiteral("Изделие9")))),
              QStringList({"Изделие9", "0.20", "300", "300", "60.00"}));
    // A product without orders shows its name and weight per piece only.
    EXPECT_EQ(texts(lineOf(words, *findWord(words, QStringLiteral("Изделие25")))),
              QStringList({"Изделие25", "0.30"}));
    const PdfWord* all = findWord(words, QStringLiteral("В"));
    ASSERT_NE(all, nullptr);
    // The letters of the word are printed apart and are read back as five words, which is why the
    // row is found by "В". The weights add up to 1200 * 0.55 + 300 * 0.20 = 720.00.
    EXPECT_EQ(texts(lineOf(words, *all)),
              QStringList({"В", "С", "Е", "Г", "О", "1500", "1500", "720.00"}));
    const QString text = pdfLayoutText(seen.pdf);
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("ИТОГО\\s+за\\s+период с\\s+5\\.03\\.2026\\s+по\\s+"
                                          "4\\.04\\.2026"))))
        << text.toStdString();
}

TEST(PeriodTotalsReport, NoProductGivesNoReport) {
    WorkDir dir;
    // An empty product table is enough to stop the report, even though the input holds a quantity.
    storeProducts({});
    reports::ReportInput in;
    in.kol[1] = Decimal(5);
    EXPECT_EQ(run(dir, periodTotalsJob(in), QStringLiteral("t.pdf")).calls, 0);
}

// The largest quantities the totals by place can hold, at the highest price and weight,
// on every place: every figure and total prints whole, none as '#'.
TEST(PeriodDocuments, TheLargestFiguresOfAPeriodPrintWhole) {
    WorkDir dir;
    storeShop();
    // One product and one order line in the period are there to let both jobs start; the figures
    // come from the input filled below.
    storeProducts({{QStringLiteral("Изделие1")}});
    storeOrderLines({{QStringLiteral("Ромашка"), QStringLiteral("Изделие1"), 1, day}});
    reports::ReportInput in = invoiceInput();
    // Overrides the places of invoiceInput() and fills the remaining ones, so that no row is empty
    // and the totals reach their greatest width.
    for (int k = 1; k <= placeCount; ++k) {
        in.izd[k] = QStringLiteral("Изделие%1").arg(k);
        in.kol[k] = Decimal(9999999);
        in.cen[k] = dec("9.99");
        in.ves[k] = dec("9.99");
    }
    const PreviewSeen invoice =
        run(dir, periodInvoiceJob(in, defaultSupplier()), QStringLiteral("i.pdf"));
    const PreviewSeen totals = run(dir, periodTotalsJob(in), QStringLiteral("t.pdf"));
    for (const PreviewSeen* seen : {&invoice, &totals}) {
        ASSERT_EQ(seen->pages, 1);
        EXPECT_FALSE(pdfLayoutText(seen->pdf).contains(QLatin1Char('#')))
            << seen->pdf.toStdString();
    }
    const auto words = pdfWords(invoice.pdf);
    // Thirty times the row of 9999999 at 9.99. The VAT total is the sum of the rounded rows, 30 *
    // 9989999.00 = 299699970.00, whereas 10 % of the total amount would give 299699970.03. This
    // keeps amount and VAT adding up to the last column.
    EXPECT_EQ(
        texts(lineOf(words, *findWord(words, QStringLiteral("оплате")))).mid(4),
        QStringList({"299999970", "299999970", "2996999700.30", "299699970.00", "3296699670.30"}));
    const auto weights = pdfWords(totals.pdf);
    // mid(5) skips the five letters of the row's title. The weight per piece equals the price used
    // for the invoice, so the total weight repeats the invoice's total amount.
    EXPECT_EQ(texts(lineOf(weights, *findWord(weights, QStringLiteral("В")))).mid(5),
              QStringList({"299999970", "299999970", "2996999700.30"}));
}

// ---- net of returns -----------------------------------------------------------------

namespace {

// The period's order lines and return lines in the tables, totalled by place as the
// period windows and lurm-print total them.
reports::ReportInput totalledFromTables(reports::ReportInput in, orders::PeriodScope scope) {
    // Both tables stay in use for the two totalling calls below. Opening is asynchronous, so the
    // wait has to finish before any line is read.
    TableUse tables({Table::Prais, Table::Vozvrat});
    QCoro::waitFor(tables.open());
    // The filter takes its shop and dates from `in`, so the caller must have set them before the
    // call.
    const CompiledFilter lines =
        compileFilter(orders::periodLines(scope), Table::Prais, parameterVariables(in));
    orders::PlaceTotals delivered;
    EXPECT_EQ(orders::totalLines(lines.filter, in, delivered), 0);
    // Replaces the quantity of every place, including those invoiceInput() had filled in, so what
    // is printed afterwards comes from the tables.
    for (int k = 1; k <= placeCount; ++k)
        in.kol[k] = delivered.quantity[k];
    // Unlike the deliveries, the returns are written straight into the input, which is the
    // function's own copy and is handed back to the caller.
    EXPECT_EQ(orders::totalPeriodReturns(scope, in), 0);
    return in;
}

} // namespace

// What came back is shown beside what was delivered, and the shop pays for the rest;
// returns of another shop, outside the period or of a product at no place count nowhere.
TEST(PeriodDocuments, ShowDeliveredReturnedAndNetAndChargeTheNet) {
    WorkDir dir;
    storeShop();
    storeProducts({{QStringLiteral("Изделие3")}, {QStringLiteral("Изделие5")}});
    const QString shop = QStringLiteral("Ромашка");
    // For Ромашка this makes 100 + 50 = 150 at place 3 and 3 at place 5; the line on day + 30
    // proves that the last day counts. The 40 of the other shop enter only the report over all
    // shops.
    storeOrderLines({{shop, QStringLiteral("Изделие3"), 100, day},
                     {shop, QStringLiteral("Изделие3"), 50, day + 30},
                     {shop, QStringLiteral("Изделие5"), 3, day + 1},
                     {QStringLiteral("Берёзка"), QStringLiteral("Изделие3"), 40, day}});
    // Place 3 gets back 12 + 7 = 19. The 9 are a day late, Пряник has no place in the input, and
    // the 5 of Берёзка count only when all shops are totalled.
    storeReturnLines({{shop, QStringLiteral("Изделие3"), 12, day},
                      {shop, QStringLiteral("Изделие3"), 7, day + 30},
                      {shop, QStringLiteral("Изделие5"), 3, day + 1},
                      {shop, QStringLiteral("Изделие3"), 9, day + 31},
                      {shop, QStringLiteral("Пряник"), 2, day},
                      {QStringLiteral("Берёзка"), QStringLiteral("Изделие3"), 5, day}});
    const reports::ReportInput in =
        totalledFromTables(invoiceInput(), orders::PeriodScope::OneShop);
    EXPECT_EQ(in.returned[3], Decimal(19));
    EXPECT_EQ(in.returned[5], Decimal(3));

    const PreviewSeen invoice =
        run(dir, periodInvoiceJob(in, defaultSupplier()), QStringLiteral("i.pdf"));
    ASSERT_EQ(invoice.pages, 1);
    const auto words = pdfWords(invoice.pdf);
    // 131 at 2.35: 307.85, its VAT 30.785 rounded half up, with VAT 338.635 likewise.
    EXPECT_EQ(texts(lineOf(words, *findWord(words, QStringLiteral("Изделие3")))),
              QStringList({"3", "Изделие3", "шт", "150", "19", "131", "2.35", "307.85", "10",
                           "30.79", "338.64"}));
    // All of it came back: nothing to pay.
    EXPECT_EQ(texts(lineOf(words, *findWord(words, QStringLiteral("Изделие5")))),
              QStringList({"5", "Изделие5", "шт", "3", "3", "1.15", "10"}));
    // Delivered 150 + 3, returned 19 + 3, net 131; the money is that of place 3 alone.
    EXPECT_EQ(texts(lineOf(words, *findWord(words, QStringLiteral("оплате")))).mid(4),
              QStringList({"153", "22", "131", "307.85", "30.79", "338.64"}));

    // No shop is set, since the scope below takes in all of them. The places keep the numbers they
    // have on the invoice.
    reports::ReportInput all;
    all.dn = day;
    all.dk = day + 30;
    all.izd[3] = QStringLiteral("Изделие3");
    all.ves[3] = dec("0.50");
    all.izd[5] = QStringLiteral("Изделие5");
    all.ves[5] = dec("0.20");
    all = totalledFromTables(all, orders::PeriodScope::AllShops);
    const PreviewSeen totals = run(dir, periodTotalsJob(all), QStringLiteral("t.pdf"));
    ASSERT_EQ(totals.pages, 1);
    const auto weights = pdfWords(totals.pdf);
    // 190 delivered to both shops, 24 back: 166 kept at 0.50 kg.
    EXPECT_EQ(texts(lineOf(weights, *findWord(weights, QStringLiteral("Изделие3")))),
              QStringList({"Изделие3", "0.50", "190", "24", "166", "83.00"}));
    // Everything came back, so the kept quantity and its weight are blank.
    EXPECT_EQ(texts(lineOf(weights, *findWord(weights, QStringLiteral("Изделие5")))),
              QStringList({"Изделие5", "0.20", "3", "3"}));
    // The columns add up over both places: 190 + 3 = 193 delivered, 24 + 3 = 27 returned, 166 + 0
    // kept.
    EXPECT_EQ(texts(lineOf(weights, *findWord(weights, QStringLiteral("В")))).mid(5),
              QStringList({"193", "27", "166", "83.00"}));
}
