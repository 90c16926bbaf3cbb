// The price list: every product in name order with its weight, price, grade and
// standard under the bakery's heading, read back from the PDF it prints.

#include "../screens/screen_fixtures.h"
#include "data/globals.h"
#include "data/open.h"
#include "engine/list_engine.h"
#include "pdf_words.h"
#include "preview/progress_window.h"
#include "preview/report_run.h"
#include "report_fixtures.h"
#include "reports/price_list.h"
#include "screens/products.h"
#include "shell/settings.h"
#include "text/dates.h"
#include "text/picture.h"
#include "work_dir.h"

#include <QProgressBar>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using namespace lurm;
using namespace lurm::test;

namespace {

QString todayText() {
    return format(*Picture::parse(u"@d6."), dates::today()).trimmed();
}

// Runs the price list as the products list starts it, with the preview writing the
// pages to `pdf`.
PreviewSeen printToPdf(const QString& pdf) {
    PreviewSeen seen;
    ReportJob job = priceListJob(dates::today());
    job.preview = recordingPreview(seen, pdf);
    QCoro::waitFor(runReport(std::move(job)));
    return seen;
}

const std::vector<Product> someProducts = {
    {QStringLiteral("Хлеб белый"), "0.70", "4.40", QStringLiteral("1с"),
     QStringLiteral("ГОСТ 26987-86")},
    {QStringLiteral("батон нарезной"), "0.40", "5.10", QStringLiteral("в/с"),
     QStringLiteral("ГОСТ 27844-88")},
    {QStringLiteral("Багет"), "0.25", "3.00", QStringLiteral("в/с"), {}},
    {QStringLiteral("хлеб Бородинский"), "0.80", "6.20", QStringLiteral("р/п"),
     QStringLiteral("ГОСТ 2077-84")},
    {QStringLiteral("Булка"), "0", "0", {}, {}},
};

} // namespace

TEST(PriceList, ListsEveryProductByNameIgnoringCaseUnderTheHeading) {
    WorkDir dir;
    storeProducts(someProducts);
    const PreviewSeen seen = printToPdf(dir.file(QStringLiteral("price.pdf")));
    ASSERT_EQ(seen.calls, 1);
    ASSERT_EQ(seen.pages, 1);

    const QString text = pdfLayoutText(seen.pdf);
    const SupplierRequisites s = supplier();
    for (const QString& expected :
         {QStringLiteral("ООО << КОРУН >>"), QStringLiteral("<< КОРУН - ЗНАЧИТ ЛУЧШЕЕ >>"),
          s.postcodeTown, s.street, QStringLiteral("тел/факс ") + s.phoneFax,
          QStringLiteral("ПРАЙС - ЛИСТ"), QStringLiteral("на хлебо - булочные изделия"),
          QStringLiteral("Наименование"), QStringLiteral("Стандарт"), todayText()}) {
        QString pattern = QRegularExpression::escape(expected);
        pattern.replace(QStringLiteral("\\ "), QStringLiteral("\\s+"));
        EXPECT_TRUE(text.contains(QRegularExpression(pattern))) << expected.toStdString();
    }

    // One line per product: its number, then the name, in the order of the name key.
    const QStringList expectedOrder = {QStringLiteral("Багет"), QStringLiteral("батон нарезной"),
                                       QStringLiteral("Булка"), QStringLiteral("Хлеб белый"),
                                       QStringLiteral("хлеб Бородинский")};
    QStringList lines;
    const QString body = text.mid(text.indexOf(QStringLiteral("Наименование")));
    for (const QString& line : body.split(QLatin1Char('\n')))
        if (line.contains(QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\S"))))
            lines << line.simplified();
    ASSERT_EQ(lines.size(), expectedOrder.size()) << text.toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(
            lines[i].startsWith(QString::number(i + 1) + QLatin1Char(' ') + expectedOrder[i]))
            << lines[i].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("1 Багет 0.25 3.00 в/с"));
    EXPECT_EQ(lines[3], QStringLiteral("4 Хлеб белый 0.70 4.40 1с ГОСТ 26987-86"));
    // Without weight and price both columns stay blank.
    EXPECT_EQ(lines[2], QStringLiteral("3 Булка"));
}

TEST(PriceList, ElementsStandWhereTheLayoutPutsThem) {
    WorkDir dir;
    storeProducts(someProducts);
    const PreviewSeen seen = printToPdf(dir.file(QStringLiteral("price.pdf")));
    const auto words = pdfWords(seen.pdf);
    // The layout's x = 0 lies 11 mm from the paper's left edge; the page header starts
    // 5 mm from the top, the details at 78 mm (under the 73 mm header).
    struct Expected {
        const char* word;
        double left, top;
    };
    const Expected cases[] = {
        {"ПРАЙС", 11 + 75, 5 + 33},     {"Наименование", 11 + 22, 5 + 65},
        {"Стандарт", 11 + 133, 5 + 65}, {"Багет", 11 + 17, 78},
        {"3.00", 11 + 96, 78},          {"0.25", 11 + 79, 78},
        {"батон", 11 + 17, 83},         {"ГОСТ", 11 + 121, 83},
    };
    for (const Expected& c : cases) {
        const PdfWord* w = findWord(words, QString::fromUtf8(c.word));
        ASSERT_NE(w, nullptr) << c.word;
        EXPECT_NEAR(w->xMin, c.left, 1.0) << c.word;
        EXPECT_NEAR(w->yMin, c.top, 1.0) << c.word;
    }
    const PdfWord* date = findWord(words, todayText());
    ASSERT_NE(date, nullptr);
    EXPECT_NEAR(date->yMin, 5 + 51, 1.0);
}

TEST(PriceList, PrintsTheDateItWasStartedWith) {
    WorkDir dir;
    storeProducts(someProducts);
    const std::int64_t day = dates::today() - 40;
    lastChoices().data = dates::today(); // what another window chose: not this run's date
    PreviewSeen seen;
    ReportJob job = priceListJob(day);
    job.preview = recordingPreview(seen, dir.file(QStringLiteral("price.pdf")));
    QCoro::waitFor(runReport(std::move(job)));
    const QString text = pdfLayoutText(seen.pdf);
    EXPECT_TRUE(text.contains(format(*Picture::parse(u"@d6."), day).trimmed()));
    EXPECT_FALSE(text.contains(todayText()));

    // Without products: no preview.
    WorkDir empty;
    storeProducts({});
    PreviewSeen none;
    ReportJob nothing = priceListJob(day);
    nothing.preview = recordingPreview(none);
    QCoro::waitFor(runReport(std::move(nothing)));
    EXPECT_EQ(none.calls, 0);
    EXPECT_EQ(useCount(Table::Lurm), 0);
}

// Started from the products list: today becomes the work date the next date dialog
// proposes, even when there is nothing to print.
TEST(PriceList, StartedFromTheProductsListItMakesTodayTheLastWorkDate) {
    WorkDir dir;
    storeProducts({});
    lastChoices().data = dates::today() - 40; // a day chosen in another window
    QCoro::waitFor(startPriceList());
    EXPECT_EQ(lastChoices().data, dates::today());
    EXPECT_EQ(useCount(Table::Lurm), 0);
}

// The products list writes the row the user highlights while the price list waits for
// its next slice: the price list still prints each product once, the ones it read.
TEST(PriceList, PrintsEveryProductOnceWhileTheProductsListIsClicked) {
    WorkDir dir;
    Frame frame;
    std::vector<Product> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(
            {QStringLiteral("Изделие%1").arg(i, 3, 10, QLatin1Char('0')), "0.50", "2.00"});
    storeProducts(many);
    auto list = runList(productsList());
    LayoutWindow* lw = waitForWindow(layout::productsList);
    ASSERT_NE(lw, nullptr);
    auto* table = lw->control<QTableView>(1);
    ASSERT_TRUE(eventually([&] { return table->model()->rowCount() > 3; }));

    PreviewSeen seen;
    ReportJob job = priceListJob(dates::today());
    job.preview = recordingPreview(seen, dir.file(QStringLiteral("price.pdf")));
    QCoro::Task<int> run = runReport(std::move(job));
    ProgressWindow* progress = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if ((progress = top->findChild<ProgressWindow*>()))
            break;
    ASSERT_NE(progress, nullptr);
    // A click on another row of the list at every step of the bar, right after a read.
    int clicks = 0;
    QObject::connect(progress->bar(), &QProgressBar::valueChanged, [&] {
        const QModelIndex index = table->model()->index(clicks++ % 3, 0);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    });
    QCoro::waitFor(std::move(run));
    EXPECT_GT(clicks, 50);
    EXPECT_EQ(highlighted(lw, 1),
              table->model()->index((clicks - 1) % 3, 1).data().toString().trimmed())
        << "the clicks reached the list";

    const auto words = pdfWords(seen.pdf);
    std::map<QString, int> printed;
    for (const PdfWord& w : words)
        if (w.text.startsWith(QStringLiteral("Изделие")))
            ++printed[w.text];
    ASSERT_EQ(printed.size(), many.size());
    for (const auto& [name, times] : printed)
        EXPECT_EQ(times, 1) << name.toStdString();
    click(lw, lastControl(lw));
    QCoro::waitFor(list);
}

TEST(PriceList, LongListsContinueUnderARepeatedHeading) {
    WorkDir dir;
    std::vector<Product> many;
    for (int i = 0; i < 70; ++i)
        many.push_back(
            {QStringLiteral("Изделие %1").arg(i, 3, 10, QLatin1Char('0')), "0.50", "2.00"});
    storeProducts(many);
    const PreviewSeen seen = printToPdf(dir.file(QStringLiteral("price.pdf")));
    ASSERT_EQ(seen.pages, 3); // 29 products a page
    const QStringList pages = pdfPagesText(seen.pdf);
    ASSERT_EQ(pages.size(), 3);
    for (const QString& page : pages)
        EXPECT_TRUE(page.contains(QStringLiteral("ПРАЙС - ЛИСТ")));
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("\\b30\\s+Изделие 029"))));
    EXPECT_TRUE(pages[2].contains(QRegularExpression(QStringLiteral("\\b70\\s+Изделие 069"))));
}
