#pragma once
// The report engine: prints the bands of a ReportLayout into an ordered list of page
// pictures. A document calls printDetail() once per row and finish() after the last;
// the engine prints the page form, page header and page footer of every page, the group
// headers and footers where break values change, keeps the totals, and starts a new
// page when the body of the page is full.
//
// A group's footer that does not fit under the last details of its page takes the last
// of them with it to the next page (Group::detailsKeptWithFooter): the engine keeps the
// header and last details of the open group on the page being printed until the group
// closes or the page ends, and a band that moves on is wiped from the page it left.
//
// Which row a band shows: a detail and the group headers it opens show the row being
// printed; the group footers that a break closes, and any page a closing footer
// begins, show the last row of the closing group; a page footer shows the last row
// printed on its page. The report keeps its own copy of that last row.
//
// A page is a recorded Page in hundredths of a millimetre, its origin at the top left
// corner of the paper; drawPage() and printPages() play it at any resolution.
//
// A finished page is kept in pages(), for a preview that pages back and forth, or handed
// to a page sink and let go, for a PDF or a printer that takes the pages as they come:
// a document of a thousand pages then holds one page at a time. Either way pageAdded()
// tells of every page as it is finished, and completed() of the last one, so that a
// preview can show the first pages while the rest are still being made.

#include "reports/engine/page.h"
#include "reports/engine/report_layout.h"

#include <QFont>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace lurm::reports {

inline constexpr int unitsPerMm = 100;

// The pages kept so far. A page stays where it is while later pages are added, so that a
// preview may hold on to the pages it shows while the report grows.
using PageList = std::deque<Page>;

// Takes each finished page as it comes; false when it could not take it (a file that can
// no longer be written), which the report remembers in sinkFailed().
using PageSink = std::function<bool(const Page&)>;

class Report : public QObject {
    Q_OBJECT

public:
    explicit Report(ReportLayout layout);
    ~Report() override;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const ReportLayout& layout() const { return m_layout; }

    // Prints one detail band for `row`: closes and opens groups whose break value
    // changed, adds the detail to the totals, and begins a new page when the detail does
    // not fit.
    void printDetail(const ReportRow& row);
    // Prints the footers of the open groups and ends the last page. Nothing happens
    // when no detail was printed: the report then has no page.
    void finish();

    // Hands every page finished from now on to `sink` rather than keeping it.
    void setPageSink(PageSink sink);
    bool sinkFailed() const { return m_sinkFailed; }

    // The pages kept (none when they went to a sink), and the number of pages finished.
    const PageList& pages() const { return m_pages; }
    int pageCount() const { return m_pagesFinished; }
    // True once finish() has ended the last page: no page will be added any more.
    bool isComplete() const { return m_finished; }
    // Adds a page drawn elsewhere (a chart) as the next finished page; it gets the size of
    // the report's paper.
    void addPage(Page page);
    // Drops every page (a cancelled run, or a closed report).
    void clearPages();
    // Ends a report that will not be completed (a cancelled run, a read that failed):
    // whoever shows its pages lets go of them, and they are dropped.
    void abandon();

Q_SIGNALS:
    // A page was finished; `count` pages are finished so far.
    void pageAdded(int count);
    // The last page was finished.
    void completed();
    // The report will not be completed; its pages are about to be dropped.
    void abandoned();

public:
    // The current value of a total and the number of the page being printed.
    Decimal total(int number) const;
    int pageNumber() const { return m_pageNumber; }

    // The paper of the pages in millimetres, turned for landscape.
    QSizeF paperMm() const;

private:
    struct Painting;
    struct TextTools;
    // A group header or detail on the page being printed that may still move on to the
    // next page with its group's footer: where its drawing begins, and what it showed.
    struct Movable {
        const Band* band;
        std::size_t mark;
        double top;
        ReportRow row;
        std::vector<Decimal> totals;
    };

    void ensureRoom(double heightMm, const ReportRow& row);
    void startPage(const ReportRow& row);
    void endPage(const ReportRow& row);
    void printBodyBand(const Band& band, const ReportRow& row);
    void printMovable(const Band& band, double roomMm, const ReportRow& row);
    void forgetMovable();
    void keepLastDetails();
    int detailsKept() const;
    void keepWithFooter(const Band& footer);
    void moveToNextPage(std::vector<Movable> moving);
    // A text of the band being drawn as it is placed: what it shows, in which font, and
    // how far it stands right of and below its item's place.
    struct PlacedText {
        const TextItem* item;
        QString shown;
        const QFont* font;
        double ascent;
        double offset;
        double lowered;
    };

    void drawBand(const Band& band, double topMm, const ReportRow& row);
    void layOutTexts(const Band& band, const ReportRow& row);
    void drawBandAt(const Band& band, double leftMm, double topMm);
    QString shownText(const TextItem& item, const ReportRow& row);
    void openGroups(std::size_t from, const ReportRow& row);
    void closeGroups(std::size_t downTo, const ReportRow& row);
    void addToTotals(const ReportRow& row);
    void resetTotals(int group);
    bool fits(double heightMm) const;
    double bodyTop() const;
    double bodyBottom() const;

    ReportLayout m_layout;
    PageList m_pages;
    PageSink m_sink;
    bool m_sinkFailed = false;
    int m_pagesFinished = 0;
    std::unique_ptr<Painting> m_painting; // the page being printed, if any
    std::vector<Decimal> m_totals;
    std::vector<QString> m_breakValues; // folded as the keys fold texts
    std::unique_ptr<TextTools> m_tools;
    std::vector<PlacedText> m_placed; // the texts of the band being drawn
    std::optional<ReportRow> m_last;  // the row of the last detail printed
    // The open innermost group's header (while it is alone with few details) and last
    // details on the page being printed, and the last row shown above them on the page.
    std::vector<Movable> m_movable;
    std::optional<ReportRow> m_shownBeforeMovable;
    bool m_started = false;
    bool m_finished = false;
    bool m_newPagePending = false;
    int m_pageNumber = 0;
    double m_cursor = 0; // mm from the top of the paper where the next body band goes
};

// The real font family that stands for a document's family ("Arial Cyr" is printed
// with the metric-compatible "Liberation Sans").
QString realFamily(const QString& family);
// The font of a document text in page units.
QFont documentFont(const QString& family, double points, bool bold);

// Draws `page` with its top left corner at `topLeft` (device pixels), scaled so that
// one millimetre of the paper takes `pixelsPerMm` pixels of the painter's device.
void drawPage(QPainter& painter, const Page& page, QPointF topLeft, double pixelsPerMm);

// Prints every page on `device` (a printer or a PDF writer) on paper of the report's
// size and orientation. False when the device cannot be painted on.
bool printPages(QPagedPaintDevice& device, const PageList& pages, QPageSize::PageSizeId paper,
                QPageLayout::Orientation orientation);

// Writes the pages to a PDF file. False when the file cannot be written.
bool writePdf(const QString& fileName, const PageList& pages, QPageSize::PageSizeId paper,
              QPageLayout::Orientation orientation);

} // namespace lurm::reports
