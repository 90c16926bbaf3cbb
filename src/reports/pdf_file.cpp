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

namespace {

// A painter on a paged device, set up to draw pages from the corner of the sheet, that
// starts a new sheet for every page after the first.
class SheetPainter {
public:
    bool begin(QPagedPaintDevice& device) {
        if (!m_painter.begin(&device))
            return false;
        m_device = &device;
        // The painter's origin is the corner of the printable area; the pages are drawn
        // from the corner of the paper, so every position stays where it is on the sheet.
        const double resolution = device.logicalDpiX();
        const QRect paint = device.pageLayout().paintRectPixels(int(resolution));
        m_origin = QPointF(-paint.left(), -paint.top());
        m_pixelsPerMm = resolution / 25.4;
        return true;
    }
    bool draw(const reports::Page& page) {
        if (!m_device || (m_sheets > 0 && !m_device->newPage()))
            return false;
        ++m_sheets;
        reports::drawPage(m_painter, page, m_origin, m_pixelsPerMm);
        return true;
    }
    bool end() { return m_painter.isActive() && m_painter.end(); }

private:
    QPainter m_painter;
    QPagedPaintDevice* m_device = nullptr;
    QPointF m_origin;
    double m_pixelsPerMm = 1;
    int m_sheets = 0;
};

} // namespace

bool drawPages(QPagedPaintDevice& device, const reports::PageList& pages) {
    SheetPainter painter;
    if (!painter.begin(device))
        return false;
    bool ok = true;
    for (auto page = pages.begin(); page != pages.end() && ok; ++page)
        ok = painter.draw(*page);
    return painter.end() && ok;
}

struct PdfPageWriter::Writing {
    explicit Writing(const QString& fileName) : file(fileName) {}
    QSaveFile file;
    std::unique_ptr<QPdfWriter> writer;
    SheetPainter painter;
    bool failed = false;
};

PdfPageWriter::PdfPageWriter(const QString& fileName)
    : m_writing(std::make_unique<Writing>(fileName)) {}

PdfPageWriter::~PdfPageWriter() {
    cancel();
}

bool PdfPageWriter::begin(const reports::Report& report) {
    Writing& w = *m_writing;
    if (w.writer || !w.file.open(QIODevice::WriteOnly)) {
        w.failed = true;
        return false;
    }
    w.writer = std::make_unique<QPdfWriter>(&w.file);
    w.writer->setCreator(QStringLiteral("lurm"));
    w.writer->setTitle(report.layout().title);
    if (!setUpPage(*w.writer, report) || !w.painter.begin(*w.writer))
        w.failed = true;
    return !w.failed;
}

bool PdfPageWriter::add(const reports::Page& page) {
    Writing& w = *m_writing;
    if (!w.failed && !w.painter.draw(page))
        w.failed = true;
    return !w.failed;
}

bool PdfPageWriter::commit() {
    Writing& w = *m_writing;
    if (!w.writer)
        return false;
    // The writer finishes the document when its painter ends.
    const bool ended = w.painter.end();
    w.writer.reset();
    if (w.failed || !ended) {
        w.file.cancelWriting();
        return false;
    }
    return w.file.commit();
}

void PdfPageWriter::cancel() {
    Writing& w = *m_writing;
    if (!w.writer)
        return;
    w.painter.end();
    w.writer.reset();
    w.file.cancelWriting();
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
    // Written beside the file and put in its place at the end: a failed write leaves no
    // half a document under the name.
    PdfPageWriter pdf(fileName);
    if (!pdf.begin(report))
        return false;
    for (const reports::Page& page : report.pages())
        if (!pdf.add(page))
            return false;
    return pdf.commit();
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
