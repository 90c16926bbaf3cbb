// The report engine: texts, lines, page breaks, groups and totals, checked in the PDF
// it writes and in the page pictures themselves.

#include "pdf_words.h"
#include "reports/engine/report.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

using namespace lurm;
using namespace lurm::reports;
using lurm::test::findWord;
using lurm::test::pdfPagesText;
using lurm::test::pdfWords;

namespace {

QString pdfOf(const Report& report, const QTemporaryDir& dir) {
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    EXPECT_TRUE(writePdf(file, report.pages(), report.layout().page.paper,
                         report.layout().page.orientation));
    return file;
}

Value text(const QString& s) {
    return Value(s);
}

// An order line of `shop` with `amount` as its computed value 0.
ReportRow line(const QString& shop, Decimal amount = {}) {
    ReportRow row(Table::Prais);
    row.record.setText(PRA::MAGAZIN, shop);
    row.setValue(0, amount);
    return row;
}

const ReportRow anyRow(Table::Prais);

} // namespace

TEST(ReportEngine, TextsComeOutAtTheirMillimetres) {
    ReportLayout layout;
    layout.page.left = 10;
    Band header;
    header.top = 5;
    header.height = 40;
    header.texts.push_back(label(20, 10, QStringLiteral("Заголовок")).font(12, true));
    header.texts.push_back(field(
                               100, 20,
                               [](const ReportRow&) { return text(QStringLiteral("Справа")); },
                               QStringLiteral("@s10"))
                               .wide(40)
                               .right());
    header.texts.push_back(label(50, 30, QStringLiteral("Середина")).wide(60).centred());
    header.texts.push_back(label(150, 0, QStringLiteral("Вверх")).wide(7).high(35).upwards());
    layout.pageHeader = header;
    layout.detail.height = 5;
    layout.detail.texts.push_back(field(2, 0, computedValue(0), QStringLiteral("@n4.2")));

    Report report(layout);
    report.printDetail(line({}, Decimal::fromUnits(125, 2)));
    report.finish();
    ASSERT_EQ(report.pageCount(), 1);
    QTemporaryDir dir;
    const auto words = pdfWords(pdfOf(report, dir));

    struct Case {
        const char* word;
        int edge;
        double expected;
    };
    enum Edge { Left, Top, Right, Bottom, MiddleX };
    auto edge = [](const lurm::test::PdfWord& w, int e) {
        switch (e) {
        case Left:
            return w.xMin;
        case Top:
            return w.yMin;
        case Right:
            return w.xMax;
        case Bottom:
            return w.yMax;
        default:
            return (w.xMin + w.xMax) / 2;
        }
    };
    const Case cases[] = {
        {"Заголовок", Left, 30}, {"Заголовок", Top, 15},    {"Справа", Right, 150},
        {"Справа", Top, 25},     {"Середина", MiddleX, 90}, {"Вверх", Left, 160},
        {"Вверх", Bottom, 40},   {"1.25", Left, 12},        {"1.25", Top, 45},
    };
    for (const Case& c : cases) {
        const auto* w = findWord(words, QString::fromUtf8(c.word));
        ASSERT_NE(w, nullptr) << c.word;
        EXPECT_NEAR(edge(*w, c.edge), c.expected, 1.0) << c.word << " edge " << c.edge;
    }
}

TEST(ReportEngine, LinesAreDrawnWhereTheyAreGiven) {
    ReportLayout layout;
    layout.page.left = 10;
    Band form;
    form.top = 25;
    form.lines = {hline(0, 188, 40), vline(0, 40, 220), vline(188, 40, 220)};
    layout.pageForm = form;
    layout.detail.height = 5;
    Report report(layout);
    report.printDetail(anyRow);
    report.finish();
    ASSERT_EQ(report.pageCount(), 1);

    const double pxPerMm = 10;
    QImage image(2100, 2970, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(painter, report.pages().front(), QPointF(0, 0), pxPerMm);
    painter.end();
    auto dark = [&](double xMm, double yMm) {
        return qGray(image.pixel(int(xMm * pxPerMm), int(yMm * pxPerMm))) < 128;
    };
    // The horizontal line at 65 mm of the page, from 10 to 198 mm.
    EXPECT_TRUE(dark(100, 65));
    EXPECT_FALSE(dark(100, 64));
    EXPECT_FALSE(dark(100, 66));
    EXPECT_FALSE(dark(200, 65));
    // The vertical lines at 10 and 198 mm, from 65 to 245 mm.
    EXPECT_TRUE(dark(10, 150));
    EXPECT_TRUE(dark(198, 150));
    EXPECT_FALSE(dark(11, 150));
    EXPECT_FALSE(dark(10, 247));
}

TEST(ReportEngine, FullBodyStartsAPageUnderARepeatedHeader) {
    ReportLayout layout;
    const int pageTotal = layout.addTotal(TotalDef::pageNumber());
    const int countTotal = layout.addTotal(TotalDef::count());
    Band header;
    header.top = 10;
    header.height = 25;
    header.texts = {label(0, 0, QStringLiteral("Шапка")),
                    totalField(30, 0, pageTotal, QStringLiteral("@n3"))};
    layout.pageHeader = header;
    Band footer;
    footer.top = 95;
    footer.height = 10;
    footer.texts = {label(0, 2, QStringLiteral("Подвал"))};
    layout.pageFooter = footer;
    layout.detail.height = 10; // 35..95 holds six details
    layout.detail.texts = {totalField(0, 0, countTotal, QStringLiteral("@n3"))};

    Report report(layout);
    for (int i = 0; i < 20; ++i)
        report.printDetail(anyRow);
    report.finish();
    ASSERT_EQ(report.pageCount(), 4);

    QTemporaryDir dir;
    const QString pdf = pdfOf(report, dir);
    const QStringList pages = pdfPagesText(pdf);
    ASSERT_EQ(pages.size(), 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Шапка"))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Подвал"))) << p;
    }
    const auto words = pdfWords(pdf);
    // Details 7 and 19 open pages 2 and 4, right under the header.
    const auto* seventh = findWord(words, QStringLiteral("7"), 2);
    ASSERT_NE(seventh, nullptr);
    EXPECT_NEAR(seventh->yMin, 35, 1.0);
    EXPECT_NE(findWord(words, QStringLiteral("20"), 4), nullptr);
    EXPECT_EQ(findWord(words, QStringLiteral("7"), 1), nullptr);
    // The page number in the header: 4 on page 4.
    const auto* pageNo = findWord(words, QStringLiteral("4"), 4);
    ASSERT_NE(pageNo, nullptr);
    EXPECT_NEAR(pageNo->yMin, 10, 1.0);
}

TEST(ReportEngine, GroupsCloseWithTheirTotalsAndMayStartNewPages) {
    const std::vector<ReportRow> lines = {
        line(QStringLiteral("Ромашка"), Decimal::fromUnits(150, 2)),
        line(QStringLiteral("Ромашка"), Decimal::fromUnits(225, 2)),
        line(QStringLiteral("Берёзка"), Decimal::fromUnits(400, 2))};

    ReportLayout layout;
    const int count = layout.addTotal(TotalDef::count(0));
    const int shopSum =
        layout.addTotal(TotalDef::sum([](const ReportRow& r) { return r.value(0); }, 0));
    const int grandSum =
        layout.addTotal(TotalDef::sum([](const ReportRow& r) { return r.value(0); }));
    Band header;
    header.top = 10;
    header.height = 20;
    header.texts = {label(0, 0, QStringLiteral("Кому:")),
                    field(20, 0, recordField(PRA::MAGAZIN), QStringLiteral("@s20"))};
    layout.pageHeader = header;

    Group shop;
    shop.breakValue = [](const ReportRow& r) { return r.record.text(PRA::MAGAZIN); };
    shop.header.height = 10;
    shop.header.texts = {label(0, 0, QStringLiteral("Наименование"))};
    shop.footer.height = 10;
    shop.footer.texts = {label(0, 0, QStringLiteral("ИТОГО:")),
                         totalField(40, 0, shopSum, QStringLiteral("@n7.2b")).wide(20).right(),
                         totalField(80, 0, grandSum, QStringLiteral("@n7.2b"))};
    shop.newPageAfterFooter = true;
    layout.groups.push_back(shop);
    layout.detail.height = 6;
    layout.detail.texts = {totalField(0, 0, count, QStringLiteral("@s2")),
                           field(10, 0, computedValue(0), QStringLiteral("@n4.2"))};

    Report report(layout);
    for (const ReportRow& r : lines)
        report.printDetail(r);
    report.finish();
    ASSERT_EQ(report.pageCount(), 2) << "no empty page after the last footer";

    QTemporaryDir dir;
    const QString pdf = pdfOf(report, dir);
    const QStringList pages = pdfPagesText(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Кому:\\s+Ромашка"))))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("Кому:\\s+Берёзка"))))
        << pages[1].toStdString();
    for (const QString& page : pages)
        EXPECT_EQ(page.count(QStringLiteral("Наименование")), 1);

    const auto words = pdfWords(pdf);
    auto at = [&](const char* s, int page) { return findWord(words, QString::fromUtf8(s), page); };
    EXPECT_NE(at("3.75", 1), nullptr);
    EXPECT_NE(at("2", 1), nullptr) << "second line of the first shop";
    EXPECT_NE(at("4.00", 2), nullptr);
    EXPECT_NE(at("7.75", 2), nullptr) << "the grand total runs over the whole report";
    EXPECT_EQ(at("2", 2), nullptr) << "the count restarts with the shop";
    const auto* shopTotal = at("3.75", 1);
    ASSERT_NE(shopTotal, nullptr);
    EXPECT_NEAR(shopTotal->xMax, 10 + 60, 1.0) << "right justified in its box";
}

TEST(ReportEngine, NothingPrintedMeansNoPage) {
    ReportLayout layout;
    layout.pageHeader = Band{5, 20, {label(0, 0, QStringLiteral("Шапка"))}, {}};
    Report report(layout);
    report.finish();
    EXPECT_EQ(report.pageCount(), 0);
}

TEST(ReportEngine, LandscapePagesAreWiderThanHigh) {
    ReportLayout layout;
    layout.page.orientation = QPageLayout::Landscape;
    layout.page.left = 5;
    layout.detail.height = 5;
    layout.detail.texts = {label(280, 0, QStringLiteral("Край"))};
    Report report(layout);
    report.printDetail(anyRow);
    report.finish();
    EXPECT_NEAR(report.paperMm().width(), 297, 0.5);
    QTemporaryDir dir;
    const QString pdf = pdfOf(report, dir);
    EXPECT_TRUE(lurm::test::pdfPageSize(pdf).startsWith(QStringLiteral("842 x 595")))
        << lurm::test::pdfPageSize(pdf).toStdString();
    const auto words = pdfWords(pdf);
    const auto* w = findWord(words, QStringLiteral("Край"));
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->xMin, 285, 1.0);
}

namespace {

// A page of `report` drawn at `pxPerMm`, and whether a point of it (mm from the paper's
// top left corner) is dark.
struct PageImage {
    QImage image;
    double pxPerMm;
    PageImage(const Report& report, int page, double scale = 10) : pxPerMm(scale) {
        const QSizeF paper = report.paperMm();
        image =
            QImage(int(paper.width() * scale), int(paper.height() * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        drawPage(painter, report.pages()[std::size_t(page)], QPointF(0, 0), scale);
    }
    bool dark(double xMm, double yMm) const {
        return qGray(image.pixel(int(xMm * pxPerMm), int(yMm * pxPerMm))) < 128;
    }
};

// The shops' order lines: a page header naming the shop of its row, a group per shop
// with a 12 mm header, 6 mm details and a 42 mm footer with the shop's name and sum.
ReportLayout shopNotes(bool newPageAfterFooter) {
    ReportLayout layout;
    const int sum =
        layout.addTotal(TotalDef::sum([](const ReportRow& r) { return r.value(0); }, 0));
    Band header;
    header.top = 10;
    header.height = 20;
    header.texts = {label(0, 0, QStringLiteral("Кому:")),
                    field(20, 0, recordField(PRA::MAGAZIN), QStringLiteral("@s20"))};
    layout.pageHeader = header;
    layout.page.bodyBottom = 180;
    Group shop;
    shop.breakValue = [](const ReportRow& r) { return r.record.text(PRA::MAGAZIN); };
    shop.header.height = 12;
    shop.header.texts = {label(0, 0, QStringLiteral("Наименование"))};
    shop.footer.height = 42;
    shop.footer.texts = {label(0, 0, QStringLiteral("ИТОГО")),
                         field(20, 0, recordField(PRA::MAGAZIN), QStringLiteral("@s20")),
                         totalField(80, 0, sum, QStringLiteral("@n9.2"))};
    shop.newPageAfterFooter = newPageAfterFooter;
    layout.groups.push_back(shop);
    layout.detail.height = 6;
    layout.detail.texts = {field(10, 0, computedValue(0), QStringLiteral("@n4.2"))};
    return layout;
}

} // namespace

// 20 lines of one shop leave no room for its footer: the footer begins page 2 with the
// last line, and that page is the closing shop's: its header, the line, the footer's
// name and its sum.
TEST(ReportEngine, AFooterThatSpillsOverTakesTheLastLineAlong) {
    for (const bool newPage : {false, true}) {
        SCOPED_TRACE(newPage);
        Report report(shopNotes(newPage));
        for (int i = 0; i < 20; ++i)
            report.printDetail(line(QStringLiteral("Ромашка"), Decimal::fromUnits(100 + i, 2)));
        report.printDetail(line(QStringLiteral("Берёзка"), Decimal::fromUnits(700, 2)));
        report.finish();
        ASSERT_EQ(report.pageCount(), newPage ? 3 : 2);

        QTemporaryDir dir;
        const QString pdf = pdfOf(report, dir);
        const QStringList pages = pdfPagesText(pdf);
        const auto words = pdfWords(pdf);
        const QRegularExpression closing(QStringLiteral("Кому:\\s+Ромашка"));
        EXPECT_TRUE(pages[0].contains(closing));
        EXPECT_NE(findWord(words, QStringLiteral("1.18"), 1), nullptr);
        EXPECT_EQ(findWord(words, QStringLiteral("1.19"), 1), nullptr) << "moved on";
        EXPECT_TRUE(pages[1].contains(closing)) << pages[1].toStdString();
        const auto* last = findWord(words, QStringLiteral("1.19"), 2);
        ASSERT_NE(last, nullptr);
        EXPECT_NEAR(last->yMin, 30, 1.0) << "at the top of the body of page 2";
        EXPECT_TRUE(
            pages[1].contains(QRegularExpression(QStringLiteral("ИТОГО\\s+Ромашка\\s+21.90"))))
            << pages[1].toStdString();
        const auto* total = findWord(words, QStringLiteral("ИТОГО"), 2);
        ASSERT_NE(total, nullptr);
        EXPECT_NEAR(total->yMin, 36, 1.0) << "under the line";
        // The next shop follows under the footer, or on a page of its own.
        const QString& next = pages[newPage ? 2 : 1];
        EXPECT_TRUE(next.contains(QRegularExpression(QStringLiteral("ИТОГО\\s+Берёзка\\s+7.00"))));
        if (newPage) {
            EXPECT_TRUE(next.contains(QRegularExpression(QStringLiteral("Кому:\\s+Берёзка"))));
        }
    }
}

// Pages handed to a sink as they are finished are the pages a report keeps, bands moved
// along with a footer included, and none is kept: the first page is handed over while the
// rest are still to be printed.
TEST(ReportEngine, ASinkTakesEveryPageAsItIsFinishedAndNoneIsKept) {
    auto printShops = [](Report& report, int& printed) {
        // 20 lines leave no room for the footer, which takes the last line along.
        for (const int count : {20, 3, 20, 9}) {
            const QString shop = QStringLiteral("Магазин %1").arg(count);
            for (int i = 0; i < count; ++i, ++printed)
                report.printDetail(line(shop, Decimal::fromUnits(100 + i, 2)));
        }
        report.finish();
    };
    auto pixels = [](const Report& report, const Page& page) {
        const QSizeF paper = report.paperMm();
        QImage image(int(paper.width() * 4), int(paper.height() * 4), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        drawPage(painter, page, QPointF(0, 0), 4);
        return image;
    };

    Report kept(shopNotes(false));
    int printed = 0;
    printShops(kept, printed);

    Report streamed(shopNotes(false));
    std::vector<QImage> handed;
    std::vector<int> printedWhenHanded;
    int linesPrinted = 0;
    streamed.setPageSink([&](const Page& page) {
        handed.push_back(pixels(streamed, page));
        printedWhenHanded.push_back(linesPrinted);
        return true;
    });
    std::vector<int> counted;
    int completed = 0;
    QObject::connect(&streamed, &Report::pageAdded, [&](int count) { counted.push_back(count); });
    QObject::connect(&streamed, &Report::completed, [&] { ++completed; });
    printShops(streamed, linesPrinted);

    ASSERT_GE(kept.pageCount(), 4);
    EXPECT_EQ(streamed.pageCount(), kept.pageCount());
    EXPECT_TRUE(streamed.pages().empty()) << "the pages went to the sink";
    ASSERT_EQ(handed.size(), kept.pages().size());
    for (std::size_t i = 0; i < handed.size(); ++i)
        EXPECT_TRUE(handed[i] == pixels(kept, kept.pages()[i])) << "page " << i + 1;
    EXPECT_LT(printedWhenHanded.front(), 23) << "the first page waited for later lines";
    std::vector<int> expected(handed.size());
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(streamed.sinkFailed());
}

// A shop whose header and one line end page 1 with no room for the footer: the header
// goes along with the line, rather than stand alone under the shop before.
TEST(ReportEngine, AHeaderGoesAlongWithTheOnlyLineItWouldBeLeftWithout) {
    Report report(shopNotes(false));
    for (int i = 0; i < 7; ++i) // 12 + 7 x 6 + 42 = 96 mm of the 150 of the body
        report.printDetail(line(QStringLiteral("Берёзка"), Decimal::fromUnits(100, 2)));
    report.printDetail(line(QStringLiteral("Ромашка"), Decimal::fromUnits(250, 2)));
    report.finish();
    ASSERT_EQ(report.pageCount(), 2);

    QTemporaryDir dir;
    const QString pdf = pdfOf(report, dir);
    const QStringList pages = pdfPagesText(pdf);
    EXPECT_EQ(pages[0].count(QStringLiteral("Наименование")), 1) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("ИТОГО\\s+Берёзка\\s+7.00"))));
    const auto words = pdfWords(pdf);
    const auto* header = findWord(words, QStringLiteral("Наименование"), 2);
    ASSERT_NE(header, nullptr);
    EXPECT_NEAR(header->yMin, 30, 1.0) << "at the top of the body of page 2";
    const auto* moved = findWord(words, QStringLiteral("2.50"), 2);
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->yMin, 42, 1.0);
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("ИТОГО\\s+Ромашка\\s+2.50"))));
}

// A footer placed below the paper's edge, or a body asked to reach below it, still
// keeps every row on the sheet: the body ends 10 mm above the edge.
TEST(ReportEngine, EveryRowLandsOnThePaper) {
    struct Case {
        const char* what;
        QPageLayout::Orientation orientation;
        std::optional<double> footerTop, bodyBottom;
        double paperHeight;
    };
    const Case cases[] = {
        {"footer below a landscape sheet", QPageLayout::Landscape, 270, {}, 210},
        {"body asked to reach below the sheet", QPageLayout::Portrait, {}, 400, 297},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportLayout layout;
        layout.page.orientation = c.orientation;
        layout.page.bodyBottom = c.bodyBottom;
        if (c.footerTop)
            layout.pageFooter = Band{*c.footerTop, 2, {}, {}};
        const int count = layout.addTotal(TotalDef::count());
        layout.detail.height = 5;
        layout.detail.texts = {totalField(0, 0, count, QStringLiteral("@n3"))};
        Report report(layout);
        for (int i = 0; i < 100; ++i)
            report.printDetail(anyRow);
        report.finish();

        QTemporaryDir dir;
        const auto words = pdfWords(pdfOf(report, dir));
        std::vector<int> seen;
        for (const auto& w : words) {
            seen.push_back(w.text.toInt());
            EXPECT_LE(w.yMax, c.paperHeight - 10 + 0.5) << w.text.toStdString();
        }
        ASSERT_EQ(seen.size(), 100u);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(seen[std::size_t(i)], i + 1);
    }
}

// Breaks compare as the keys do: names that differ only in letter case (Latin or
// Cyrillic) or trailing blanks make one group.
TEST(ReportEngine, GroupBreaksIgnoreLetterCaseAndTrailingBlanks) {
    struct Case {
        std::vector<const char*> shops;
        int groups;
    };
    const Case cases[] = {
        {{"Ромашка", "РОМАШКА", "ромашка  "}, 1},
        {{"Ёлочка", "ёлочка"}, 1},
        {{"Lavka Nord", "LAVKA nord", "lavka NORD "}, 1},
        {{"Ромашка", "Ромашки", "ромашки"}, 2},
        {{"Ромашка", " Ромашка"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shops.front());
        ReportLayout layout;
        Group shop;
        shop.breakValue = [](const ReportRow& r) { return r.record.text(PRA::MAGAZIN); };
        shop.header.height = 6;
        shop.header.texts = {label(0, 0, QStringLiteral("Магазин"))};
        layout.groups.push_back(shop);
        layout.detail.height = 6;
        Report report(layout);
        for (const char* name : c.shops)
            report.printDetail(line(QString::fromUtf8(name)));
        report.finish();
        QTemporaryDir dir;
        EXPECT_EQ(pdfPagesText(pdfOf(report, dir)).join(QString()).count(QStringLiteral("Магазин")),
                  c.groups);
    }
}

// The grid of a table drawn band by band: column lines over each band's height, boxes,
// a diagonal across the first cell, and the whole band again 150 mm to the right.
TEST(ReportEngine, GridsAndCopiesAreDrawnWithEveryBand) {
    ReportLayout layout;
    layout.page.orientation = QPageLayout::Landscape;
    layout.page.left = 5;
    Band header;
    header.top = 10;
    header.height = 20;
    header.addBox(0, 4, 134, 20);
    header.lines.push_back(line(0, 4, 40, 20));
    header.texts = {label(60, 0, QStringLiteral("Накладная"))};
    header.copyOffsets = {150};
    layout.pageHeader = header;
    layout.detail.height = 6;
    layout.detail.columnLines = {0, 8, 62, 134};
    layout.detail.lines = {hline(0, 134, 6)};
    layout.detail.texts = {field(10, 1, recordField(PRA::MAGAZIN), QStringLiteral("@s20"))};
    layout.detail.copyOffsets = {150};
    Report report(layout);
    for (const char* shop : {"Первый", "Второй", "Третий"})
        report.printDetail(line(QString::fromUtf8(shop)));
    report.finish();
    ASSERT_EQ(report.pageCount(), 1);

    const PageImage page(report, 0);
    for (const double copy : {0.0, 150.0}) {
        SCOPED_TRACE(copy);
        const double x0 = 5 + copy;
        // Column lines through each of the three rows (30..48 mm), and not below them.
        for (const double column : {0.0, 8.0, 62.0, 134.0}) {
            for (const double y : {31.0, 39.0, 47.0})
                EXPECT_TRUE(page.dark(x0 + column, y)) << column << " at " << y;
            EXPECT_FALSE(page.dark(x0 + column, 50)) << column;
        }
        EXPECT_FALSE(page.dark(x0 + 30, 33)) << "no line inside a row";
        EXPECT_TRUE(page.dark(x0 + 30, 36)) << "the line under the first row";
        // The box of the header, 14..30 mm, and its diagonal from (0, 14) to (40, 30).
        EXPECT_TRUE(page.dark(x0 + 100, 14));
        EXPECT_TRUE(page.dark(x0 + 100, 30));
        EXPECT_TRUE(page.dark(x0 + 134, 20));
        EXPECT_TRUE(page.dark(x0 + 20, 22));
        EXPECT_FALSE(page.dark(x0 + 20, 26));
        EXPECT_FALSE(page.dark(x0 + 30, 19));
    }
    EXPECT_FALSE(page.dark(5 + 142, 40)) << "nothing between the copies";

    QTemporaryDir dir;
    const auto words = pdfWords(pdfOf(report, dir));
    for (const char* text : {"Накладная", "Второй"}) {
        std::vector<double> xs;
        for (const auto& w : words)
            if (w.text == QString::fromUtf8(text))
                xs.push_back(w.xMin);
        ASSERT_EQ(xs.size(), 2u) << text;
        EXPECT_NEAR(xs[1] - xs[0], 150, 0.5) << text;
    }
}

// A field followed by the page number: the document number of the run's input with the
// number of each page after it, right justified in its box.
TEST(ReportEngine, APageNumberFollowsAFieldInTheHeader) {
    ReportLayout layout;
    const int page = layout.addTotal(TotalDef::pageNumber());
    Band header;
    header.top = 10;
    header.height = 20;
    header.texts = {
        field(
            40, 4, [](const ReportRow& r) { return Value(r.input().nomer); }, QStringLiteral("@s7"))
            .followedBy(page, QStringLiteral("@n2"))
            .wide(30)
            .right(),
        field(
            100, 4, [](const ReportRow& r) { return Value(r.input().nomer); },
            QStringLiteral("@s7"))
            .followedBy(page, QStringLiteral("@n3")),
    };
    layout.pageHeader = header;
    Group shop;
    shop.breakValue = [](const ReportRow& r) { return r.record.text(PRA::MAGAZIN); };
    shop.newPageAfterFooter = true;
    layout.groups.push_back(shop);
    layout.detail.height = 6;
    ReportInput input;
    input.nomer = QStringLiteral("0042");
    auto shared = std::make_shared<const ReportInput>(input);
    Report report(layout);
    for (const char* shop : {"Первый", "Второй", "Третий"}) {
        ReportRow row(Table::Prais, shared);
        row.record.setText(PRA::MAGAZIN, QString::fromUtf8(shop));
        report.printDetail(row);
    }
    report.finish();
    ASSERT_EQ(report.pageCount(), 3);

    QTemporaryDir dir;
    const auto words = pdfWords(pdfOf(report, dir));
    for (int p = 1; p <= 3; ++p) {
        std::vector<lurm::test::PdfWord> numbers;
        for (const auto& w : words)
            if (w.page == p && w.text == QStringLiteral("0042%1").arg(p))
                numbers.push_back(w);
        ASSERT_EQ(numbers.size(), 2u) << p;
        EXPECT_NEAR(numbers[0].xMax, 10 + 70, 1.0) << "right justified in its box";
        EXPECT_NEAR(numbers[0].yMin, 14, 1.0);
        EXPECT_NEAR(numbers[1].xMin, 10 + 100, 1.0) << "left justified";
    }
}
