#include "reports/pdf_file.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace lurm {

bool setUpPage(QPagedPaintDevice& device, const reports::Report& report) {
    const auto& page = report.layout().page;
    // A whole layout with margins below the printer's minimum is refused as a whole,
    // paper and orientation too: set each on its own, the margins as small as allowed.
    device.setPageSize(QPageSize(page.paper));
    device.setPageOrientation(page.orientation);
    device.setPageMargins(device.pageLayout().minimumMargins(), device.pageLayout().units());
    const QPageLayout taken = device.pageLayout();
    return taken.pageSize().isEquivalentTo(QPageSize(page.paper)) &&
           taken.orientation() == page.orientation;
}

bool drawPages(QPagedPaintDevice& device, const reports::PageList& pages) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The painter's origin is the corner of the printable area; the pages are drawn
    // from the corner of the paper, so every position stays where it is on the sheet.
    const double resolution = device.logicalDpiX();
    const QRect paint = device.pageLayout().paintRectPixels(int(resolution));
    const QPointF origin(-paint.left(), -paint.top());
    const double pixelsPerMm = resolution / 25.4;
    bool ok = true;
    for (std::size_t i = 0; i < pages.size() && ok; ++i) {
        if (i > 0)
            ok = device.newPage();
        if (ok)
            reports::drawPage(painter, pages[i], origin, pixelsPerMm);
    }
    return painter.end() && ok;
}

QByteArray reportPdf(const reports::Report& report) {
    QByteArray pdf;
    QBuffer device(&pdf);
    if (!device.open(QIODevice::WriteOnly))
        return {};
    bool drawn = false;
    {
        QPdfWriter writer(&device);
        writer.setCreator(QStringLiteral("lurm"));
        writer.setTitle(report.layout().title);
        drawn = setUpPage(writer, report) && drawPages(writer, report.pages());
    }
    return drawn ? pdf : QByteArray();
}

bool writeReportPdf(const QString& fileName, const reports::Report& report) {
    const QByteArray pdf = reportPdf(report);
    if (pdf.isEmpty())
        return false;
    // Written beside the file and put in its place at the end: a failed write leaves no
    // half a document under the name.
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size() && file.commit();
}

QString pdfFileName(const reports::Report& report) {
    QString name =
        report.layout().title.isEmpty() ? report.layout().module.toLower() : report.layout().title;
    // A title may hold what a file name cannot ("Накладная № 12 от 01/02/26").
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('-');
    return name + QStringLiteral(".pdf");
}

} // namespace lurm
