// The delivery notes of one shop and of every shop of a day, read back from the PDF
// they print: the lines and their amounts, the totals, the numbering of the day's notes,
// both copies side by side.

#include "data/open.h"
#include "pdf_words.h"
#include "report_fixtures.h"
#include "reports/delivery_note.h"
#include "text/dates.h"
#include "work_dir.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace lurm;
using namespace lurm::test;

namespace {

const std::int64_t day = dates::dayNumber(QDate(2026, 3, 5));

// Runs the note as its window starts it, with the preview writing the pages to a PDF.
PreviewSeen printNote(const WorkDir& dir, ShopScope scope, const QString& shop = {}) {
    Parameters window; // the processing window's day, and what its dialogs gave
    window.data = day;
    window.nomer = QStringLiteral("0042");
    window.mag = shop;
    const reports::ReportInput input{window};
    ReportJob job = deliveryNoteJob(scope, input, defaultSupplier());
    return renderedToPdf(std::move(job), dir.file(QStringLiteral("note.pdf")));
}

// The words printed on the line of `first` (the first word with that text on `page`),
// left to right, of the left copy only.
QStringList leftLineOf(const std::vector<PdfWord>& words, const QString& first, int page = 1) {
    return lineOf(words, first, page, 1, 5 + 140);
}

const std::vector<Product> products = {
    {QStringLiteral("Хлеб белый"),
     "0.70",
     "4.40",
     QStringLiteral("1с"),
     {},
     "4.00",
     QStringLiteral("шт")},
    {QStringLiteral("Батон"),
     "0.40",
     "1.60",
     QStringLiteral("в/с"),
     {},
     "1.45",
     QStringLiteral("шт")},
    {QStringLiteral("Сушки"), "0.20", "1.27", {}, {}, "1.15", QStringLiteral("кг")},
};

} // namespace

TEST(DeliveryNote, AShopsLinesOfTheDayWithTheirAmountsAndTotals) {
    WorkDir dir;
    storeProducts(products);
    storeOrderLines({
        {QStringLiteral("Ромашка"), QStringLiteral("Хлеб белый"), 12, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Батон"), 0, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Пряник"), 5, day}, // not a product
        {QStringLiteral("Берёзка"), QStringLiteral("Хлеб белый"), 3, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Сушки"), 9, day - 1},
    });
    const PreviewSeen seen = printNote(dir, ShopScope::OneShop, QStringLiteral("Ромашка"));
    ASSERT_EQ(seen.calls, 1);
    ASSERT_EQ(seen.pages, 1);
    EXPECT_EQ(seen.title, QStringLiteral("Накладная № 0042 от 05.03.2026"));
    const auto words = pdfWords(seen.pdf);

    // By product name, numbered; a quantity of 0 and a missing product print blank.
    EXPECT_EQ(leftLineOf(words, QStringLiteral("Батон")),
              QStringList({"1", "Батон", "0.40", "в/с", "шт", "1.60"}));
    EXPECT_EQ(leftLineOf(words, QStringLiteral("Пряник")), QStringList({"2", "Пряник", "5"}));
    EXPECT_EQ(leftLineOf(words, QStringLiteral("Хлеб")),
              QStringList({"3", "Хлеб", "белый", "0.70", "1с", "шт", "12", "4.40", "52.80"}));
    EXPECT_EQ(findWord(words, QStringLiteral("Берёзка")), nullptr) << "another shop";
    EXPECT_EQ(findWord(words, QStringLiteral("Сушки")), nullptr) << "another day";

    // Totals: 52.80 with 4.80 VAT (4.40 with VAT, 4.00 without, times 12).
    EXPECT_EQ(leftLineOf(words, QStringLiteral("ИТОГО")), QStringList({"ИТОГО", ":", "52.80"}));
    EXPECT_EQ(leftLineOf(words, QStringLiteral("том")),
              QStringList({"В", "том", "числе", "НДС", "10%", "4.80"}));

    // Both copies, 150 mm apart in the tables; the amount right justified in its column.
    std::vector<double> rightEdges;
    for (const PdfWord& w : words)
        if (w.text == QStringLiteral("52.80"))
            rightEdges.push_back(w.xMax);
    std::sort(rightEdges.begin(), rightEdges.end());
    ASSERT_EQ(rightEdges.size(), 4u) << "the line and the total, twice";
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(rightEdges[std::size_t(i)], 5 + 133 + (i < 2 ? 0 : 150), 1.0) << i;

    // The heading: the number, the date and the shop the note was started with.
    const QString text = pdfLayoutText(seen.pdf);
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("НАКЛАДНАЯ №\\s+0042\\s+от\\s+"
                                                           "5\\.03\\.2026"))),
              2)
        << text.toStdString();
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Кому :\\s+Ромашка"))), 2);
    const PdfWord* number = findWord(words, QStringLiteral("0042"));
    ASSERT_NE(number, nullptr);
    EXPECT_NEAR(number->xMin, 5 + 90, 1.0);
    EXPECT_NEAR(number->yMin, 10 + 14, 1.0);
    const PdfWord* first = findWord(words, QStringLiteral("Батон"));
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->yMin, 45 + 12) << "under the column titles";
}

// The note names the rate of the VAT it holds when its goods share one; a note of goods
// at several rates gives their VAT part without one.
TEST(DeliveryNote, TheVatLineNamesTheRateOfItsGoods) {
    WorkDir dir;
    std::vector<Product> withCake = products;
    withCake.push_back(
        {QStringLiteral("Торт"), "1.00", "2.75", {}, {}, "2.25", QStringLiteral("шт"), 22});
    storeProducts(withCake);
    storeOrderLines({
        {QStringLiteral("Ромашка"), QStringLiteral("Торт"), 3, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Пряник"), 5, day}, // not a product
        {QStringLiteral("Берёзка"), QStringLiteral("Торт"), 2, day},
        {QStringLiteral("Берёзка"), QStringLiteral("Батон"), 10, day},
    });
    // 3 at 2.75 is 8.25, of which 1.50 VAT; 2 cakes and 10 loaves: 5.50 + 16.00, VAT 1.00
    // + 1.50.
    const PreviewSeen one = printNote(dir, ShopScope::OneShop, QStringLiteral("Ромашка"));
    ASSERT_EQ(one.calls, 1);
    EXPECT_EQ(leftLineOf(pdfWords(one.pdf), QStringLiteral("том")),
              QStringList({"В", "том", "числе", "НДС", "22%", "1.50"}));
    const PreviewSeen other = printNote(dir, ShopScope::OneShop, QStringLiteral("Берёзка"));
    ASSERT_EQ(other.calls, 1);
    EXPECT_EQ(leftLineOf(pdfWords(other.pdf), QStringLiteral("том")),
              QStringList({"В", "том", "числе", "НДС", "2.50"}));
}

TEST(DeliveryNote, EveryShopOfTheDayOnANoteNumberedByItsPage) {
    WorkDir dir;
    storeProducts(products);
    storeOrderLines({
        {QStringLiteral("Ромашка"), QStringLiteral("Хлеб белый"), 12, day},
        {QStringLiteral("Берёзка"), QStringLiteral("Батон"), 7, day},
        {QStringLiteral("Вишня"), QStringLiteral("Сушки"), 2, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Батон"), 1, day + 1},
    });
    const PreviewSeen seen = printNote(dir, ShopScope::AllShops);
    ASSERT_EQ(seen.pages, 3);
    const auto words = pdfWords(seen.pdf);
    const QStringList pages = pdfPagesText(seen.pdf);
    struct Expected {
        const char* shop;
        const char* product;
        const char* total;
    };
    // In shop order, each its own page, line number 1 and totals of its own.
    const Expected notes[] = {
        {"Берёзка", "Батон", "11.20"},
        {"Вишня", "Сушки", "2.54"},
        {"Ромашка", "Хлеб", "52.80"},
    };
    for (int p = 1; p <= 3; ++p) {
        const Expected& e = notes[p - 1];
        SCOPED_TRACE(e.shop);
        const QString& page = pages[p - 1];
        EXPECT_EQ(
            page.count(QRegularExpression(QStringLiteral("НАКЛАДНАЯ №\\s+0042%1\\s+от").arg(p))), 2)
            << page.toStdString();
        EXPECT_EQ(page.count(
                      QRegularExpression(QStringLiteral("Кому :\\s+") + QString::fromUtf8(e.shop))),
                  2);
        const QStringList line = leftLineOf(words, QString::fromUtf8(e.product), p);
        ASSERT_FALSE(line.isEmpty());
        EXPECT_EQ(line.front(), QStringLiteral("1"));
        EXPECT_EQ(leftLineOf(words, QStringLiteral("ИТОГО"), p),
                  QStringList({"ИТОГО", ":", QString::fromUtf8(e.total)}));
    }
    // The number and the page number end where the number's column ends.
    const PdfWord* number = findWord(words, QStringLiteral("00422"), 2);
    ASSERT_NE(number, nullptr);
    EXPECT_NEAR(number->xMax, 5 + 104, 1.0);
}

TEST(DeliveryNote, ALongNoteContinuesUnderTheHeadingWithoutTheTitles) {
    WorkDir dir;
    std::vector<Product> many;
    std::vector<OrderLine> lines;
    for (int i = 0; i < 30; ++i) {
        const QString name = QStringLiteral("Изделие%1").arg(i, 2, 10, QLatin1Char('0'));
        many.push_back({name, "0.50", "1.00", {}, {}, "0.90"});
        lines.push_back({QStringLiteral("Ромашка"), name, 1, day});
    }
    lines.push_back({QStringLiteral("Сирень"), QStringLiteral("Изделие00"), 4, day});
    storeProducts(many);
    storeOrderLines(lines);
    const PreviewSeen seen = printNote(dir, ShopScope::AllShops);
    ASSERT_EQ(seen.pages, 3);
    const QStringList pages = pdfPagesText(seen.pdf);
    const auto words = pdfWords(seen.pdf);
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(pages[p - 1].count(QStringLiteral("0042%1").arg(p)), 2) << p;
    EXPECT_EQ(pages[0].count(QStringLiteral("Наименование изделия")), 2);
    EXPECT_EQ(pages[1].count(QStringLiteral("Наименование изделия")), 0) << "titles once a shop";
    EXPECT_EQ(pages[1].count(QRegularExpression(QStringLiteral("Кому :\\s+Ромашка"))), 2);
    EXPECT_EQ(leftLineOf(words, QStringLiteral("ИТОГО"), 2), QStringList({"ИТОГО", ":", "30.00"}));
    EXPECT_EQ(leftLineOf(words, QStringLiteral("Изделие29"), 2).front(), QStringLiteral("30"));
    // The continuation starts at the top of the body, and nothing is below the paper.
    const PdfWord* next = findWord(words, QStringLiteral("Изделие23"), 2);
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->yMin, 45 + 1, 1.0);
    for (const PdfWord& w : words)
        EXPECT_LE(w.yMax, 200.5) << w.text.toStdString();
    EXPECT_EQ(leftLineOf(words, QStringLiteral("ИТОГО"), 3), QStringList({"ИТОГО", ":", "4.00"}));
}

TEST(DeliveryNote, AShopTotalOfThousandsPrintsInFull) {
    WorkDir dir;
    storeProducts(products);
    storeOrderLines({{QStringLiteral("Ромашка"), QStringLiteral("Сушки"), 9721, day}});
    const PreviewSeen seen = printNote(dir, ShopScope::OneShop, QStringLiteral("Ромашка"));
    const auto words = pdfWords(seen.pdf);
    EXPECT_EQ(leftLineOf(words, QStringLiteral("Сушки")),
              QStringList({"1", "Сушки", "0.20", "кг", "9,721", "1.27", "12,345.67"}));
    EXPECT_EQ(leftLineOf(words, QStringLiteral("ИТОГО")), QStringList({"ИТОГО", ":", "12,345.67"}));
    EXPECT_EQ(leftLineOf(words, QStringLiteral("том")).back(), QStringLiteral("1,166.52"));
    EXPECT_FALSE(pdfLayoutText(seen.pdf).contains(QLatin1Char('#')));
}

TEST(DeliveryNote, NoLineForTheShopAndDayShowsNoPreview) {
    WorkDir dir;
    storeProducts(products);
    storeOrderLines({
        {QStringLiteral("Берёзка"), QStringLiteral("Батон"), 7, day},
        {QStringLiteral("Ромашка"), QStringLiteral("Батон"), 7, day - 1},
    });
    EXPECT_EQ(printNote(dir, ShopScope::OneShop, QStringLiteral("Ромашка")).calls, 0);
    storeOrderLines({});
    EXPECT_EQ(useCount(Table::Prais), 0);
    EXPECT_EQ(useCount(Table::Lurm), 0);
}
