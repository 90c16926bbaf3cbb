#include "reports/raw_material_request.h"

#include "data/record.h"
#include "reports/day_lines.h"

namespace lurm {

using namespace reports;

int firstPlace(RequestPart part) {
    return part == RequestPart::Request ? 1 : 15;
}

int lastPlace(RequestPart part) {
    return part == RequestPart::Request ? 14 : placeCount;
}

namespace {

// The sizes of the table, as far as both documents share them.
constexpr double titleTop = 21;    // the line above the column titles
constexpr double titleBottom = 58; // the line under them
constexpr double rowHeight = 3;
constexpr double columnWidth = 13; // a raw material's column
constexpr double rowFont = 7;

// The numbers are shown wide enough for whatever the recipes and the day's totals can
// give (up to 9.9999 of a raw material for each of 9,999,999 pieces, thirty products a
// day), so that no amount and no total prints as '#'. They are right justified 1 mm
// inside their column, where a number of the usual size takes the designed place.
const QString amountPicture = QStringLiteral("@n_11.1b");
const QString amountTotalPicture = QStringLiteral("@n_13.1b");
const QString quantityPicture = QStringLiteral("@n_7b");
const QString quantityTotalPicture = QStringLiteral("@n_9b");
const QString weightPicture = QStringLiteral("@n_10.1b");
const QString weightTotalPicture = QStringLiteral("@n_12.1b");

// How one of the two documents lays out its table.
struct Sheet {
    double firstCell;   // the right border of the first cell (product names)
    double firstAmount; // the left border of the first raw material's column
    const char* title;
    double titleX, titleY, dateX;
    double materialsX, materialsY; // "С Ы Р Ь Е" above the diagonal
    double productsX, productsY;   // "И З Д Е Л И Я" below it
};

Sheet sheetOf(RequestPart part) {
    if (part == RequestPart::Request)
        return {67, 93, "ЗАЯВКА  НА  СЫРЬЕ      на", 77, 15, 138, 42, 31, 10, 44};
    return {54, 54, "ПРОДОЛЖЕНИЕ  ЗАЯВКИ  НА  СЫРЬЕ      на", 59, 14, 154, 29, 27, 6, 44};
}

// Every vertical line of the table: the first cell, the quantity and weight columns of
// the request, and one column per raw material.
std::vector<double> columnBorders(RequestPart part) {
    const Sheet t = sheetOf(part);
    std::vector<double> borders = {0, t.firstCell};
    if (part == RequestPart::Request)
        borders.insert(borders.end(), {79, 93});
    for (int j = firstPlace(part); j <= lastPlace(part); ++j)
        borders.push_back(t.firstAmount + columnWidth * (j - firstPlace(part) + 1));
    return borders;
}

// The left border of the column of raw-material place `j`.
double columnOf(RequestPart part, int j) {
    return sheetOf(part).firstAmount + columnWidth * (j - firstPlace(part));
}

// A number right justified 1 mm inside the column from `from` to `to`.
TextItem inColumn(TextItem item, double from, double to) {
    item.x = from + 1;
    return std::move(item).wide(to - from - 2).right().size(rowFont);
}

// A title of the title row, turned to read upwards from the bottom of its cell.
TextItem turned(TextItem item) {
    item.y = titleTop + 1;
    return std::move(item).size(8).wide(7).high(titleBottom - titleTop - 2).upwards();
}

Band pageHeader(RequestPart part) {
    const Sheet t = sheetOf(part);
    const double right = columnBorders(part).back();
    Band band;
    band.top = 5;
    band.height = titleBottom;
    band.texts.push_back(label(t.titleX, t.titleY, QString::fromUtf8(t.title)).font(12, true));
    band.texts.push_back(field(t.dateX, t.titleY, inputDate(), QStringLiteral("@d6.")));
    band.texts.push_back(label(t.materialsX, t.materialsY, QStringLiteral("С Ы Р Ь Е")));
    band.texts.push_back(label(t.productsX, t.productsY, QStringLiteral("И З Д Е Л И Я")));
    if (part == RequestPart::Request) {
        band.texts.push_back(turned(label(68, 0, QStringLiteral("Общее количество"))));
        band.texts.push_back(turned(label(81, 0, QStringLiteral("Общий вес"))));
    }
    // The raw materials' names at the run's places.
    for (int j = firstPlace(part); j <= lastPlace(part); ++j)
        band.texts.push_back(turned(field(
            columnOf(part, j) + 1, 0,
            [j](const ReportRow& row) { return Value(row.input().syr[std::size_t(j)]); },
            QStringLiteral("@s20"))));
    band.lines = {hline(0, right, titleTop), hline(0, right, titleBottom),
                  line(0, titleTop, t.firstCell, titleBottom)};
    for (double x : columnBorders(part))
        band.lines.push_back(vline(x, titleTop, titleBottom));
    return band;
}

Band row(RequestPart part) {
    Band band;
    band.height = rowHeight;
    const double y = 0.2;
    band.texts.push_back(
        field(2, y, recordField(REC::LURM), QStringLiteral("@s25")).wide(48).size(rowFont));
    if (part == RequestPart::Request) {
        // The weight of a piece always has all four places, so its digits line up.
        band.texts.push_back(
            field(54, y, recordField(REC::VES), QStringLiteral("@n4.2b")).size(rowFont));
        band.texts.push_back(label(63, y, QStringLiteral("кГ")).size(rowFont));
        band.texts.push_back(
            inColumn(field(0, y, computedValue(RequestValue::Quantity), quantityPicture), 67, 79));
        band.texts.push_back(
            inColumn(field(0, y, computedValue(RequestValue::Weight), weightPicture), 79, 93));
    }
    for (int j = firstPlace(part); j <= lastPlace(part); ++j)
        band.texts.push_back(inColumn(field(0, y, computedValue(j), amountPicture),
                                      columnOf(part, j), columnOf(part, j) + columnWidth));
    band.columnLines = columnBorders(part);
    band.lines = {hline(0, band.columnLines.back(), rowHeight)};
    return band;
}

// The totals row under the last recipe. `totalOf(j)` is the total of raw-material place
// j; the request adds the totals of quantity and weight.
Band totalsRow(RequestPart part, const std::function<int(int)>& totalOf, int quantity, int weight) {
    Band band;
    band.height = 25;
    const double rowBottom = 5;
    const double y = 1.8; // on the line of the label's larger text
    band.texts.push_back(label(23, 1, QStringLiteral("ИТОГО :")));
    if (part == RequestPart::Request) {
        band.texts.push_back(inColumn(totalField(0, y, quantity, quantityTotalPicture), 67, 79));
        band.texts.push_back(inColumn(totalField(0, y, weight, weightTotalPicture), 79, 93));
    }
    for (int j = firstPlace(part); j <= lastPlace(part); ++j)
        band.texts.push_back(inColumn(totalField(0, y, totalOf(j), amountTotalPicture),
                                      columnOf(part, j), columnOf(part, j) + columnWidth));
    const std::vector<double> borders = columnBorders(part);
    for (double x : borders)
        band.lines.push_back(vline(x, 0, rowBottom));
    band.lines.push_back(hline(0, borders.back(), rowBottom));
    return band;
}

// Finds the recipe's product among the places and computes the row: the amount of every
// raw material of the document for the day's quantity, each rounded to two decimals as
// it is stored, and in the request the quantity and its weight, rounded to one. A
// recipe whose product is at no place keeps its numbers at zero (printed blank).
void computeRow(RequestPart part, ReportRow& row) {
    const ReportInput& input = row.input();
    const QString product = trimmedRight(row.record.text(REC::LURM));
    for (int k = 1; k <= placeCount; ++k) {
        const QString name = trimmedRight(input.izd[std::size_t(k)]);
        if (name.isEmpty() || name != product)
            continue;
        const Decimal quantity = input.kol[std::size_t(k)];
        for (int j = firstPlace(part); j <= lastPlace(part); ++j)
            row.setValue(j, (row.record.decimal(REC::RASST, j) * quantity).rounded(2));
        if (part == RequestPart::Request && !quantity.isZero()) {
            row.setValue(RequestValue::Quantity, quantity);
            row.setValue(RequestValue::Weight,
                         (row.record.decimal(REC::VES) * quantity).rounded(1));
        } else {
            row.setValue(RequestValue::Quantity, Decimal());
            row.setValue(RequestValue::Weight, Decimal());
        }
    }
}

} // namespace

ReportLayout rawMaterialRequestLayout(RequestPart part) {
    ReportLayout layout;
    const bool request = part == RequestPart::Request;
    layout.module = request ? QStringLiteral("LURM018") : QStringLiteral("LURM028");
    layout.name = QStringLiteral("P1$REPORT");
    layout.page.orientation = QPageLayout::Landscape;
    // The table in the middle of the sheet.
    layout.page.left = (297 - columnBorders(part).back()) / 2;
    std::vector<int> amounts(placeCount + 1, -1);
    for (int j = firstPlace(part); j <= lastPlace(part); ++j)
        amounts[std::size_t(j)] =
            layout.addTotal(TotalDef::sum([j](const ReportRow& r) { return r.value(j); }));
    const int quantity = request ? layout.addTotal(TotalDef::sum([](const ReportRow& r) {
        return r.value(RequestValue::Quantity);
    }))
                                 : -1;
    const int weight = request ? layout.addTotal(TotalDef::sum([](const ReportRow& r) {
        return r.value(RequestValue::Weight);
    }))
                               : -1;
    layout.pageHeader = pageHeader(part);
    // One group over the whole request, whose footer is the totals row after the last
    // recipe.
    Group whole;
    whole.footer = totalsRow(
        part, [&](int j) { return amounts[std::size_t(j)]; }, quantity, weight);
    layout.groups.push_back(std::move(whole));
    layout.detail = row(part);
    return layout;
}

ReportJob rawMaterialRequestJob(RequestPart part, ReportInput input) {
    ReportJob job;
    job.tables = {Table::Recept};
    job.scanned = Table::Recept;
    job.key = REC::LUR_KEY;
    job.estimate = Estimate::recordsInTable();
    job.perCycle = 25;
    const QString title = (part == RequestPart::Request ? QStringLiteral("Заявка на сырье на ")
                                                        : QStringLiteral("Продолжение заявки на "
                                                                         "сырье на ")) +
                          titleDate(input.data);
    job.input = std::move(input);
    job.layout = [part, title] {
        ReportLayout layout = rawMaterialRequestLayout(part);
        layout.title = title;
        return layout;
    };
    job.perRecord = [part](ReportRow& row) { computeRow(part, row); };
    return job;
}

} // namespace lurm
