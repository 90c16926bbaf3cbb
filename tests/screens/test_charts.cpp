// The charts window over real tables, as the menu opens it: the five largest products
// charted at first, a product added from the list, the shops of a region as bars, the
// day and quantity of a point under the mouse, the chart printed through the preview and
// saved as PNG and PDF (read back: its title and axis labels are text).

#include "data/places.h"
#include "demo_bakery.h"
#include "pdf_words.h"
#include "preview/print_preview.h"
#include "preview/printing.h"
#include "screen_fixtures.h"
#include "screens/charts.h"

#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>

using namespace lurm;
using namespace lurm::test;

namespace {

const QDate monday(2027, 1, 4);

struct ChartsTest : ::testing::Test {
    WorkDir dir;
    Frame frame;
    ChartsWindow* charts = nullptr;

    ChartsTest() {
        for (int i = 1; i <= 8; ++i)
            seed(Table::Lurm, [&](Record& r) {
                r.setNumber(LUR::N, i);
                r.setText(LUR::LURM, QStringLiteral("Изделие %1").arg(i));
            });
        seed(Table::Region, [&](Record& r) { r.setText(REG::REGION, qs("Центр")); });
        seed(Table::Region, [&](Record& r) { r.setText(REG::REGION, qs("Север")); });
        seedShop("Весна", "Центр");
        seedShop("Заря", "Центр");
        seedShop("Луч", "Север");
        // Изделие i is ordered i a day by each shop, for two weeks.
        withTable(Table::Prais, [&] {
            for (int d = 0; d < 14; ++d)
                for (const char* shop : {"Весна", "Заря", "Луч"})
                    for (int i = 1; i <= 8; ++i) {
                        Record r(Table::Prais);
                        r.setNumber(PRA::DATA, monday.addDays(d).toJulianDay());
                        r.setText(PRA::MAGAZIN, qs(shop));
                        r.setText(PRA::REGION,
                                  qs(QString::fromUtf8(shop) == qs("Луч") ? "Север" : "Центр"));
                        r.setText(PRA::LURM, QStringLiteral("Изделие %1").arg(i));
                        r.setDecimal(PRA::SHTUK, Decimal(i));
                        ASSERT_EQ(Store::instance().add(r), 0);
                    }
        });
    }

    void open() {
        Parameters window;
        window.dn = monday.toJulianDay();
        window.dk = monday.addDays(13).toJulianDay();
        QCoro::waitFor(loadProductPlaces(window));
        startScreen([window] { return runCharts(window); });
        ASSERT_TRUE(eventually([&] { return (charts = child<ChartsWindow>()) != nullptr; }));
    }

    QStringList seriesNames() const {
        QStringList names;
        for (QAbstractSeries* s : charts->chartView()->chart()->series())
            names << s->name();
        return names;
    }

    QString savedPdf(QPushButton* button) {
        const QString pdf = dir.file(QStringLiteral("chart.pdf"));
        QFile::remove(pdf);
        scriptPdfFileName(pdf);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(eventually([&] { return QFileInfo(pdf).size() > 0; }));
        return pdf;
    }
};

TEST_F(ChartsTest, ProductsByDayStartWithTheFiveLargestAndFollowTheChoice) {
    open();
    // In the order of their places.
    EXPECT_EQ(seriesNames(), QStringList({qs("Изделие 4"), qs("Изделие 5"), qs("Изделие 6"),
                                          qs("Изделие 7"), qs("Изделие 8")}));
    const ChartContent& shown = charts->content();
    ASSERT_EQ(shown.lines.back().points.size(), 14U);
    EXPECT_EQ(shown.lines.back().points.front().quantity.toDouble(), 24); // 8 by 3 shops

    // Ticking Изделие 1 in the list adds its line; by week there are two points.
    QListWidget* products = charts->productChoice();
    QListWidgetItem* first = products->findItems(qs("Изделие 1"), Qt::MatchExactly).front();
    const QRect box = products->visualItemRect(first);
    QTest::mouseClick(products->viewport(), Qt::LeftButton, {},
                      QPoint(box.left() + box.height() / 2, box.center().y()));
    ASSERT_TRUE(eventually([&] { return seriesNames().contains(qs("Изделие 1")); }));
    charts->kindChoice()->setCurrentIndex(ChartsWindow::ProductsByWeek);
    EXPECT_EQ(charts->content().lines.front().product, qs("Изделие 1"));
    ASSERT_EQ(charts->content().lines.front().points.size(), 2U);
    EXPECT_EQ(charts->content().lines.front().points[1].quantity.toDouble(), 21); // 1 × 3 × 7

    // The mouse on a point of a line says its day and quantity.
    auto* line = qobject_cast<QLineSeries*>(charts->chartView()->chart()->series().front());
    QChart* chart = charts->chartView()->chart();
    const QPointF point = line->at(1);
    const QPoint at =
        charts->chartView()->mapFromScene(chart->mapToScene(chart->mapToPosition(point, line)));
    QTest::mouseMove(charts->chartView()->viewport(), at);
    ASSERT_TRUE(eventually([&] { return !charts->lastPointText().isEmpty(); }));
    EXPECT_EQ(charts->lastPointText(), qs("Изделие 1\n11.01.27: 21"));
}

TEST_F(ChartsTest, ShopsOfARegionAsBarsLargestFirst) {
    open();
    charts->kindChoice()->setCurrentIndex(ChartsWindow::ShopsByWeek);
    EXPECT_FALSE(charts->productChoice()->isVisible());
    QComboBox* regions = charts->regionChoice();
    ASSERT_EQ(regions->count(), 3);                 // every region, Север, Центр
    EXPECT_EQ(regions->currentText(), qs("Север")); // the first region at first
    regions->setCurrentIndex(regions->findText(qs("Центр")));
    const ChartContent& shown = charts->content();
    ASSERT_EQ(shown.bars.size(), 2U);
    EXPECT_EQ(shown.bars[0].perWeek.toDouble(), 36 * 7); // 1 + ... + 8 a day
    EXPECT_TRUE(shown.title.contains(qs("Центр")));
}

TEST_F(ChartsTest, PrintedThroughThePreviewAndSavedAsPngAndPdf) {
    open();
    QTest::mouseClick(charts->printButton(), Qt::LeftButton);
    PreviewWindow* preview = nullptr;
    ASSERT_TRUE(eventually([&] { return (preview = child<PreviewWindow>()) != nullptr; }));
    EXPECT_EQ(preview->totalPages(), 1);
    preview->exitAction()->trigger();
    ASSERT_TRUE(eventually([] { return child<PreviewWindow>() == nullptr; }));

    const QString pdf = savedPdf(charts->pdfButton());
    EXPECT_EQ(pdfPageSize(pdf), qs("842 x 595 pts (A4)")); // landscape
    const QString text = pdfLayoutText(pdf);
    for (const char* word : {"Изделия по дням", "04.01.2027", "Штук", "День", "Изделие 8", "05.01"})
        EXPECT_TRUE(text.contains(qs(word))) << word << "\n" << text.toStdString();

    const QString png = dir.file(QStringLiteral("chart.png"));
    scriptPdfFileName(png);
    QTest::mouseClick(charts->pngButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return QFileInfo(png).size() > 0; }));
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(1600, 1000));
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            drawn += image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_GT(drawn, 1000) << "the chart is drawn";
}

} // namespace

namespace {

// The demo bakery's week, each chart in turn. With LURM_SCREENSHOT set to a folder, the
// charts are saved there as pictures (docs/charts_*.png).
TEST(ChartsLook, EachChartOfTheDemoBakery) {
    WorkDir dir;
    Frame frame;
    const QDate lastDay = QDate::currentDate();
    ASSERT_EQ(generate::writeDemoBakery(dir.path(), lastDay), 0);
    Parameters window;
    window.dn = lastDay.addDays(-6).toJulianDay();
    window.dk = lastDay.toJulianDay();
    QCoro::waitFor(loadProductPlaces(window));
    startScreen([window] { return runCharts(window); });
    ChartsWindow* charts = nullptr;
    ASSERT_TRUE(eventually([&] { return (charts = child<ChartsWindow>()) != nullptr; }));
    outerWindow(charts)->resize(1200, 700);
    const char* names[] = {"charts_products_by_day.png", "charts_products_by_week.png",
                           "charts_shops_by_week.png", "charts_returns_by_week.png"};
    for (int kind : {ChartsWindow::ProductsByDay, ChartsWindow::ProductsByWeek,
                     ChartsWindow::ShopsByWeek, ChartsWindow::ReturnsByWeek}) {
        charts->kindChoice()->setCurrentIndex(kind);
        settle();
        const ChartContent& shown = charts->content();
        if (kind == ChartsWindow::ReturnsByWeek)
            EXPECT_EQ(shown.lines.size(), 3U); // ordered, returned, net
        else if (kind == ChartsWindow::ShopsByWeek)
            EXPECT_GT(shown.bars.size(), 3U); // the shops of the first region
        else
            EXPECT_EQ(shown.lines.size(), 5U);
        const QString folder = qEnvironmentVariable("LURM_SCREENSHOT");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(outerWindow(charts)->grab().save(QDir(folder).filePath(qs(names[kind]))));
        }
    }
}

} // namespace
