// The raw-material request and its continuation, read back from the PDF they print: one
// row per recipe with the day's quantity, its weight and the amount of every raw
// material, the totals, and which raw materials each of the two documents shows.

#include "data/open.h"
#include "pdf_words.h"
#include "report_fixtures.h"
#include "reports/raw_material_request.h"
#include "text/dates.h"
#include "work_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <tuple>

using namespace lurm;
using namespace lurm::test;

namespace {

const std::int64_t day = dates::dayNumber(QDate(2026, 3, 5));
constexpr double requestLeft = 11; // the layouts' x = 0 on the paper
constexpr double continuationLeft = 17.5;

struct Recipe {
    QString product;
    const char* weight;
    std::map<int, const char*> perPiece; // raw-material place -> amount for one piece
};

// Creates RECEPT and stores `recipes` in it; the table is closed again afterwards.
void storeRecipes(const std::vector<Recipe>& recipes) {
    Store& store = Store::instance();
    EXPECT_EQ(store.create(Table::Recept), 0);
    EXPECT_EQ(store.open(Table::Recept), 0);
    Record r(Table::Recept);
    for (const Recipe& recipe : recipes) {
        r.clear();
        r.setText(REC::LURM, recipe.product);
        r.setDecimal(REC::VES, *Decimal::parse(QString::fromLatin1(recipe.weight)));
        for (const auto& [place, amount] : recipe.perPiece)
            r.setDecimal(REC::RASST, *Decimal::parse(QString::fromLatin1(amount)), place);
        EXPECT_EQ(store.add(r), 0);
    }
    std::ignore = store.close(Table::Recept);
}

// The processing window's places and the day's totals by place.
Parameters window(const std::map<int, std::pair<const char*, int>>& products) {
    Parameters w;
    w.data = day;
    for (const auto& [place, product] : products) {
        w.izd[std::size_t(place)] = QString::fromUtf8(product.first);
        w.kol[std::size_t(place)] = Decimal(product.second);
    }
    for (int j = 1; j <= placeCount; ++j)
        w.syr[std::size_t(j)] = QStringLiteral("Сырье%1").arg(j);
    w.syr[3] = QStringLiteral("Мука");
    w.syr[5] = QStringLiteral("Мак");
    w.syr[14] = QStringLiteral("Изюм");
    w.syr[15] = QStringLiteral("Корица");
    return w;
}

PreviewSeen print(const WorkDir& dir, RequestPart part, const Parameters& w) {
    ReportJob job = rawMaterialRequestJob(part, reports::ReportInput{w});
    return renderedToPdf(std::move(job), dir.file(QStringLiteral("request.pdf")));
}

// The words of the row of `first` (those level with it, whatever their size), left to
// right, each with its right edge.
struct Cell {
    QString text;
    double right;
};
std::vector<Cell> rowOf(const std::vector<PdfWord>& words, const QString& first) {
    const PdfWord* start = findWord(words, first);
    if (!start)
        return {};
    std::vector<PdfWord> row;
    for (const PdfWord& w : words)
        if (std::abs(w.yMin + w.yMax - start->yMin - start->yMax) < 1.6 && w.yMax - w.yMin < 5)
            row.push_back(w);
    std::sort(row.begin(), row.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    std::vector<Cell> cells;
    for (const PdfWord& w : row)
        cells.push_back({w.text, w.xMax});
    return cells;
}

QStringList textsOf(const std::vector<Cell>& cells) {
    QStringList texts;
    for (const Cell& c : cells)
        texts << c.text;
    return texts;
}

// Expects `cells` to be `expected`, the numbers among them ending at the given right
// edges (mm from the layout's left) where one is given.
void expectRow(const std::vector<Cell>& cells,
               const std::vector<std::pair<const char*, double>>& expected, double left) {
    ASSERT_EQ(cells.size(), expected.size()) << textsOf(cells).join(QLatin1Char('|')).toStdString();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].text, QString::fromUtf8(expected[i].first));
        if (expected[i].second > 0) {
            EXPECT_NEAR(cells[i].right, left + expected[i].second, 1.0) << expected[i].first;
        }
    }
}

// The right edge of the numbers in the column of raw-material place `j`: 1 mm inside it.
double requestColumn(int j) {
    return 93 + 13 * j - 1;
}
double continuationColumn(int j) {
    return 54 + 13 * (j - 14) - 1;
}

const std::vector<Recipe> recipes = {
    {QStringLiteral("Батон"), "0.70", {{3, "0.4500"}, {14, "0.1000"}, {15, "0.2000"}}},
    {QStringLiteral("Ватрушка"), "0.10", {{3, "0.3000"}, {15, "0.5000"}}}, // at no place
    {QStringLiteral("Сушки"), "0.20", {{5, "0.0125"}}},
    {QStringLiteral("Хлеб"), "0.50", {{3, "0.5000"}, {5, "0.0100"}}},
};

} // namespace

TEST(RawMaterialRequest, TheDaysQuantitiesTimesTheRecipesPlaces1To14) {
    WorkDir dir;
    storeRecipes(recipes);
    const Parameters w = window({{1, {"Батон", 120}}, {2, {"Сушки", 3}}, {4, {"Хлеб", 1}}});
    const PreviewSeen seen = print(dir, RequestPart::Request, w);
    ASSERT_EQ(seen.pages, 1);
    EXPECT_EQ(seen.title, QStringLiteral("Заявка на сырье на 05.03.2026"));
    const auto words = pdfWords(seen.pdf);
    const double left = requestLeft;

    // 0.4500 x 120 = 54.00 shown as 54.0; 0.70 kg a piece makes 84.0 kg.
    expectRow(rowOf(words, QStringLiteral("Батон")),
              {{"Батон", 0},
               {"0.70", 0},
               {"кГ", 0},
               {"120", 78},
               {"84.0", 92},
               {"54.0", requestColumn(3)},
               {"12.0", requestColumn(14)}},
              left);
    // A recipe whose product is at no place shows none of the row before's numbers.
    expectRow(rowOf(words, QStringLiteral("Ватрушка")), {{"Ватрушка", 0}, {"0.10", 0}, {"кГ", 0}},
              left);
    // 0.0125 x 3 is stored as 0.04 and 0.0100 x 1 as 0.01: each shows blank at one
    // decimal, their total of 0.05 as 0.1.
    expectRow(rowOf(words, QStringLiteral("Сушки")),
              {{"Сушки", 0}, {"0.20", 0}, {"кГ", 0}, {"3", 78}, {"0.6", 92}}, left);
    expectRow(rowOf(words, QStringLiteral("Хлеб")),
              {{"Хлеб", 0}, {"0.50", 0}, {"кГ", 0}, {"1", 78}, {"0.5", 92}, {"0.5", 0}}, left);
    expectRow(rowOf(words, QStringLiteral("ИТОГО")),
              {{"ИТОГО", 0},
               {":", 0},
               {"124", 78},
               {"85.1", 92},
               {"54.5", requestColumn(3)},
               {"0.1", requestColumn(5)},
               {"12.0", requestColumn(14)}},
              left);

    // The raw materials' names turned in their columns, places 1 to 14 only.
    for (const auto& [name, j] : {std::pair{"Мука", 3}, {"Изюм", 14}}) {
        const PdfWord* title = findWord(words, QString::fromUtf8(name));
        ASSERT_NE(title, nullptr) << name;
        EXPECT_GT(title->yMax - title->yMin, title->xMax - title->xMin) << "reads upwards";
        EXPECT_GE(title->xMin, left + 93 + 13 * (j - 1));
        EXPECT_LE(title->xMax, left + 93 + 13 * j);
        EXPECT_NEAR(title->yMax, 5 + 57, 1.0);
    }
    EXPECT_EQ(findWord(words, QStringLiteral("Корица")), nullptr);
    EXPECT_EQ(findWord(words, QStringLiteral("24.0")), nullptr);
    EXPECT_NE(findWord(words, QStringLiteral("количество")), nullptr);
}

TEST(RawMaterialRequest, TheContinuationShowsPlaces15To30) {
    WorkDir dir;
    storeRecipes(recipes);
    const Parameters w = window({{1, {"Батон", 120}}, {2, {"Сушки", 3}}, {4, {"Хлеб", 1}}});
    const PreviewSeen seen = print(dir, RequestPart::Continuation, w);
    ASSERT_EQ(seen.pages, 1);
    const auto words = pdfWords(seen.pdf);
    const double left = continuationLeft;
    expectRow(rowOf(words, QStringLiteral("Батон")),
              {{"Батон", 0}, {"24.0", continuationColumn(15)}}, left);
    expectRow(rowOf(words, QStringLiteral("Ватрушка")), {{"Ватрушка", 0}}, left);
    expectRow(rowOf(words, QStringLiteral("ИТОГО")),
              {{"ИТОГО", 0}, {":", 0}, {"24.0", continuationColumn(15)}}, left);
    EXPECT_NE(findWord(words, QStringLiteral("Корица")), nullptr);
    EXPECT_NE(findWord(words, QStringLiteral("Сырье30")), nullptr);
    for (const char* absent : {"Изюм", "Мука", "0.70", "кГ", "120", "количество"})
        EXPECT_EQ(findWord(words, QString::fromUtf8(absent)), nullptr) << absent;
}

TEST(RawMaterialRequest, ADayWithoutLinesPrintsEveryRecipeWithBlankNumbers) {
    WorkDir dir;
    storeRecipes(recipes);
    const Parameters w = window({{1, {"Батон", 0}}, {2, {"Сушки", 0}}, {4, {"Хлеб", 0}}});
    const PreviewSeen seen = print(dir, RequestPart::Request, w);
    const auto words = pdfWords(seen.pdf);
    for (const Recipe& r : recipes)
        expectRow(rowOf(words, r.product),
                  {{r.product.toUtf8().constData(), 0}, {r.weight, 0}, {"кГ", 0}}, requestLeft);
    expectRow(rowOf(words, QStringLiteral("ИТОГО")), {{"ИТОГО", 0}, {":", 0}}, requestLeft);
}

// A big day's flour, pieces and weight print in full, none of them as '#'.
TEST(RawMaterialRequest, ThousandsPrintInFull) {
    WorkDir dir;
    storeRecipes(recipes);
    const Parameters w = window({{1, {"Батон", 98765}}, {4, {"Хлеб", 12000}}});
    const PreviewSeen seen = print(dir, RequestPart::Request, w);
    const auto words = pdfWords(seen.pdf);
    expectRow(rowOf(words, QStringLiteral("Батон")),
              {{"Батон", 0},
               {"0.70", 0},
               {"кГ", 0},
               {"98765", 78},
               {"69135.5", 92},
               {"44444.3", requestColumn(3)},
               {"9876.5", requestColumn(14)}},
              requestLeft);
    expectRow(rowOf(words, QStringLiteral("ИТОГО")),
              {{"ИТОГО", 0},
               {":", 0},
               {"110765", 78},
               {"75135.5", 92},
               {"50444.3", requestColumn(3)},
               {"120.0", requestColumn(5)},
               {"9876.5", requestColumn(14)}},
              requestLeft);
    EXPECT_FALSE(pdfLayoutText(seen.pdf).contains(QLatin1Char('#')));
}

TEST(RawMaterialRequest, NoRecipeShowsNoPreview) {
    WorkDir dir;
    storeRecipes({});
    const Parameters w = window({{1, {"Батон", 10}}});
    EXPECT_EQ(print(dir, RequestPart::Request, w).calls, 0);
    EXPECT_EQ(print(dir, RequestPart::Continuation, w).calls, 0);
    EXPECT_EQ(useCount(Table::Recept), 0);
}
