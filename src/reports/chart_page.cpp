/*
 * Lays one drawing over a landscape page inside equal margins, and gives the size at which a
 * picture has that same shape.
 */
#include "reports/chart_page.h"

namespace lurm::reports {

namespace {

constexpr double marginMm = 10;

ReportLayout chartPageLayout(const QString& title) {
    ReportLayout layout;
    layout.module = QStringLiteral("LURM070");
    layout.name = QStringLiteral("P1$CHART");
    layout.title = title;
    layout.page.orientation = QPageLayout::Landscape;
    return layout;
}

// The page within its margins, in the page's units.
QRectF chartArea(QSizeF paperMm) {
    return QRectF(marginMm * unitsPerMm, marginMm * unitsPerMm,
                  (paperMm.width() - 2 * marginMm) * unitsPerMm,
                  (paperMm.height() - 2 * marginMm) * unitsPerMm);
}

} // namespace

// A report with no pages is built just to ask its paper size, so the picture keeps the printed
// proportions: A4 landscape leaves 277 by 190 mm, and a width of 554 gives a height of 380.
QSizeF chartPictureSize(double width) {
    const QRectF area = chartArea(Report(chartPageLayout({})).paperMm());
    return QSizeF(width, width * area.height() / area.width());
}

std::unique_ptr<Report> chartPageReport(const QString& title, Page::Drawing drawing) {
    auto report = std::make_unique<Report>(chartPageLayout(title));
    Page page;
    page.addDrawing(chartArea(report->paperMm()), std::move(drawing));
    report->addPage(std::move(page));
    report->finish();
    return report;
}

} // namespace lurm::reports
