#include "reports/period_totals_report.h"

#include "data/record.h"
#include "data/tables.h"
#include "reports/net_of_returns.h"

namespace lurm {

using namespace reports;

namespace {

constexpr int places = 30;
constexpr double tableWidth = 170;

// A period's totals run to millions of pieces and tonnes: pictures wide enough for them,
// so that no figure prints as '#'.
const QString quantityPicture = QStringLiteral("@n_7b");
const QString weightPicture = QStringLiteral("@n_11.2b");
const QString totalQuantityPicture = QStringLiteral("@n_9b");
const QString totalWeightPicture = QStringLiteral("@n_14.2b");

Decimal totalWeight(const ReportInput& input) {
    Decimal sum = Decimal::fromUnits(0, 2);
    for (int k = 1; k <= places; ++k)
        sum += periodTotalsWeight(input, k);
    return sum;
}

Band header() {
    Band band;
    // The body of the page starts 25 mm from the top; the period stands above it.
    band.top = 25;
    band.height = 193;
    band.texts = {
        label(29, -8, QStringLiteral("ИТОГО  за  период с")).wide(38),
        field(
            72, -8, [](const ReportRow& r) { return Value(DayNumber{r.input().dn}); },
            QStringLiteral("@d6."))
            .wide(23),
        label(101, -8, QStringLiteral("по")),
        field(
            110, -8, [](const ReportRow& r) { return Value(DayNumber{r.input().dk}); },
            QStringLiteral("@d6."))
            .wide(23),
        label(0, 3.2, QStringLiteral("Изделие")).wide(50).centred(),
        label(50, 3.2, QStringLiteral("Вес")).wide(15).centred(),
        label(65, 3.2, QStringLiteral("Отпущено")).wide(25).centred(),
        label(90, 3.2, QStringLiteral("Возврат")).wide(20).centred(),
        label(110, 3.2, QStringLiteral("Количество")).wide(24).centred(),
        label(134, 3.2, QStringLiteral("Общий вес (кГ)")).wide(36).centred(),
    };
    for (int k = 1; k <= places; ++k) {
        const double y = 4 + 5 * k + 0.9;
        band.texts.push_back(field(
                                 4, y + 0.2,
                                 [k](const ReportRow& r) { return Value(r.input().izd[k]); },
                                 QStringLiteral("@s25"))
                                 .size(7)
                                 .wide(34));
        // Weight and totals only on the rows of a product.
        band.texts.push_back(field(
                                 54, y,
                                 [k](const ReportRow& r) {
                                     return Value(trimmedRight(r.input().izd[k]).isEmpty()
                                                      ? Decimal()
                                                      : r.input().ves[k]);
                                 },
                                 QStringLiteral("@n4.2b"))
                                 .wide(7));
        band.texts.push_back(
            field(
                70, y, [k](const ReportRow& r) { return Value(r.input().kol[k]); }, quantityPicture)
                .wide(17)
                .right());
        band.texts.push_back(field(
                                 92, y,
                                 [k](const ReportRow& r) { return Value(r.input().returned[k]); },
                                 quantityPicture)
                                 .wide(16)
                                 .right());
        band.texts.push_back(
            field(
                114, y, [k](const ReportRow& r) { return Value(netQuantity(r.input(), k)); },
                quantityPicture)
                .wide(17)
                .right());
        band.texts.push_back(
            field(
                136, y, [k](const ReportRow& r) { return Value(periodTotalsWeight(r.input(), k)); },
                weightPicture)
                .wide(32)
                .right());
    }
    band.texts.push_back(label(16, 161, QStringLiteral("В  С  Е  Г  О")).font(10, true));
    const auto total = [](Decimal (*of)(const ReportInput&)) {
        return [of](const ReportRow& r) { return Value(of(r.input())); };
    };
    band.texts.push_back(
        field(66, 161.6, total(totalOfPlaces), totalQuantityPicture).wide(21).right());
    band.texts.push_back(
        field(91, 161.6, total(totalReturned), totalQuantityPicture).wide(17).right());
    band.texts.push_back(field(112, 161.6, total(totalNet), totalQuantityPicture).wide(19).right());
    band.texts.push_back(
        field(136, 161.6, total(totalWeight), totalWeightPicture).wide(32).right());
    // The grid: a rule every 5 mm from the titles to the last row, and the totals' box.
    // The quantities of every row end at one edge, so that the column reads straight.
    for (double x : {0.0, 50.0, 65.0, 90.0, 110.0, 134.0, 170.0})
        band.lines.push_back(vline(x, 2, 168));
    band.lines.push_back(hline(0, tableWidth, 2));
    for (int k = 0; k < places; ++k)
        band.lines.push_back(hline(0, tableWidth, 8 + 5 * k));
    band.lines.push_back(hline(0, tableWidth, 159));
    band.lines.push_back(hline(0, tableWidth, 168));
    return band;
}

} // namespace

Decimal periodTotalsWeight(const ReportInput& input, int k) {
    // What the shops kept weighs: the delivery less its returns.
    return (netQuantity(input, k) * input.ves[k]).rounded(2);
}

ReportLayout periodTotalsLayout() {
    ReportLayout layout;
    layout.module = QStringLiteral("LURM051");
    layout.name = QStringLiteral("P1$REPORT");
    layout.title = QStringLiteral("Итоги за период");
    layout.fontPoints = 8;
    layout.page.orientation = QPageLayout::Portrait;
    layout.page.left = 25;
    // The whole report is the page header. The products print nothing of their own:
    // their detail takes no room, so that any number of them fits under the one page
    // and none begins a page that would print the totals again.
    layout.pageHeader = header();
    layout.detail = Band{};
    return layout;
}

ReportJob periodTotalsJob(ReportInput input) {
    ReportJob job;
    job.tables = {Table::Lurm};
    job.scanned = Table::Lurm;
    job.key = -1; // storage order
    // Every product record is as long as the next: counting records shows the same
    // progress as counting their bytes against the file's.
    job.estimate = Estimate::recordsInTable();
    job.perCycle = 1000;
    job.input = std::move(input);
    job.layout = [] { return periodTotalsLayout(); };
    return job;
}

} // namespace lurm
