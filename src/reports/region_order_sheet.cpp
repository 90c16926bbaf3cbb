#include "reports/region_order_sheet.h"

#include "data/record.h"

namespace lurm {

using namespace reports;

namespace {

constexpr int places = 30;
constexpr double firstColumn = 35; // the right edge of the shop names
constexpr double columnWidth = 7;
constexpr double tableRight = firstColumn + places * columnWidth; // 245

// The left edge of the cell of place k (1..30), where its quantity stands right
// justified in 5 mm.
double cellX(int k) {
    return firstColumn + 1 + columnWidth * (k - 1);
}

std::vector<double> columnBorders() {
    std::vector<double> borders = {0, firstColumn};
    for (int k = 1; k <= places; ++k)
        borders.push_back(firstColumn + columnWidth * k);
    return borders;
}

// A quantity of an order holds up to 99,999 pieces and a region's total more: the
// pictures leave room for them, so that no figure prints as '#'.
const QString cellPicture = QStringLiteral("@n5b");
const QString totalPicture = QStringLiteral("@n9b");

// A figure of place k right justified in its cell where it was designed to stand; one
// too wide for the narrow cell is printed smaller, clear of the cell's left border.
TextItem inCell(TextItem item, int k) {
    item.x = cellX(k) - 0.5;
    return std::move(item).size(7).wide(5.5).right().fitting();
}

Band pageHeader() {
    Band band;
    band.top = 10;
    band.height = 50;
    band.texts = {
        label(29, 6, QStringLiteral("ЗАЯВКА   на")).font(14, true).wide(38).centred(),
        field(
            70, 7, [](const ReportRow& row) { return Value(DayNumber{row.input().data}); },
            QStringLiteral("@d6.")),
        field(
            94, 6, [](const ReportRow& row) { return Value(row.input().reg); },
            QStringLiteral("@s20"))
            .font(14, true),
        label(208, 3, QStringLiteral("\"УТВЕРЖДАЮ\"")),
        label(188, 8, QStringLiteral("Руководитель")),
        label(17, 17, QStringLiteral("Изделия")),
        label(4, 38, QStringLiteral("Магазины")),
    };
    // The product titles, turned to read upwards, each in the middle of its column.
    for (int k = 1; k <= places; ++k)
        band.texts.push_back(field(
                                 cellX(k) + 0.8, 14,
                                 [k](const ReportRow& row) { return Value(row.input().izd[k]); },
                                 QStringLiteral("@s25"))
                                 .size(7)
                                 .wide(5)
                                 .high(35)
                                 .upwards());
    band.lines = {hline(0, tableRight, 13), hline(0, tableRight, 50), line(0, 13, firstColumn, 50)};
    for (double x : columnBorders())
        band.lines.push_back(vline(x, 13, 50));
    // The manager's signature under the approval mark.
    band.lines.push_back(hline(212, 245, 12));
    return band;
}

Band shopRow() {
    Band band;
    band.height = 3.5;
    // A name of wide letters is printed smaller rather than over the first column.
    band.texts.push_back(field(3, 0.3, recordField(NEZ::MAGAZIN), QStringLiteral("@s20"))
                             .size(7)
                             .wide(31)
                             .fitting());
    for (int k = 1; k <= places; ++k)
        band.texts.push_back(inCell(field(0, 0.3, recordField(NEZ::SHTUK, k), cellPicture), k));
    band.columnLines = columnBorders();
    band.lines = {hline(0, tableRight, band.height)};
    return band;
}

Band totals(const std::array<int, places + 1>& ordered, const std::array<int, places + 1>& packed) {
    Band band;
    band.height = 22;
    band.texts = {
        label(10, 0.5, QStringLiteral("ИТОГО")).size(7),
        label(2, 6.5, QStringLiteral("Из них в упаковке:")).size(7),
        label(20, 13, QStringLiteral("Тару в количестве __________ принял")),
        label(102, 13, QStringLiteral("Тару в количестве __________ возвратил")),
    };
    for (int k = 1; k <= places; ++k) {
        band.texts.push_back(inCell(totalField(0, 0.5, ordered[k], totalPicture), k));
        band.texts.push_back(inCell(totalField(0, 6.5, packed[k], totalPicture), k));
    }
    band.lines = {hline(0, tableRight, 5.5), hline(0, tableRight, 11)};
    for (double x : columnBorders())
        band.lines.push_back(vline(x, 0, 11));
    return band;
}

// The part of each place's quantity that goes packed: all of it for a packed shop.
void computeRow(ReportRow& row) {
    if (row.record.number(NEZ::UPAKOVKA) != 1)
        return;
    for (int k = 1; k <= places; ++k)
        row.setValue(k, row.record.decimal(NEZ::SHTUK, k));
}

} // namespace

ReportLayout regionOrderSheetLayout() {
    ReportLayout layout;
    layout.module = QStringLiteral("LURM024");
    layout.name = QStringLiteral("P1$REPORT");
    layout.title = QStringLiteral("Заявка района");
    layout.page.orientation = QPageLayout::Landscape;
    layout.page.left = 26; // the 245 mm of the table in the middle of the sheet
    std::array<int, places + 1> ordered{}, packed{};
    for (int k = 1; k <= places; ++k) {
        ordered[k] = layout.addTotal(
            TotalDef::sum([k](const ReportRow& r) { return r.record.decimal(NEZ::SHTUK, k); }));
        packed[k] = layout.addTotal(TotalDef::sum([k](const ReportRow& r) { return r.value(k); }));
    }
    layout.pageHeader = pageHeader();
    layout.pageFooter = Band{200, 2, {}, {}};
    // One group over the whole sheet, whose footer is the totals after the last shop.
    Group all;
    all.breakValue = [](const ReportRow&) { return QString(); };
    all.footer = totals(ordered, packed);
    layout.groups.push_back(std::move(all));
    layout.detail = shopRow();
    return layout;
}

ReportJob regionOrderSheetJob(ReportInput input) {
    ReportJob job;
    job.tables = {Table::Nezaj};
    job.scanned = Table::Nezaj;
    job.key = NEZ::MAG_KEY;
    job.filter = QStringLiteral("NEZ:region=reg and NEZ:data=data");
    job.estimate = Estimate::fixed(500);
    job.perCycle = 25;
    job.input = std::move(input);
    job.layout = [] { return regionOrderSheetLayout(); };
    job.perRecord = computeRow;
    return job;
}

} // namespace lurm
