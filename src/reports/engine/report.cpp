#include "reports/engine/report.h"

#include "data/record.h"
#include "data/slowdown.h"
#include "text/picture.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace lurm::reports {

TextItem label(double x, double y, QString text) {
    TextItem t;
    t.x = x;
    t.y = y;
    t.text = std::move(text);
    return t;
}

TextItem field(double x, double y, RowReader value, QString picture) {
    TextItem t;
    t.x = x;
    t.y = y;
    t.value = std::move(value);
    t.picture = std::move(picture);
    return t;
}

TextItem totalField(double x, double y, int total, QString picture) {
    TextItem t;
    t.x = x;
    t.y = y;
    t.total = total;
    t.picture = std::move(picture);
    return t;
}

Value fieldValue(const Record& record, int field, int element) {
    switch (record.def().fields[std::size_t(field)].type) {
    case FieldType::String:
        return record.text(field, element);
    case FieldType::Date:
        return DayNumber{record.number(field, element)};
    default:
        return record.decimal(field, element);
    }
}

RowReader recordField(int field, int element) {
    return
        [field, element](const ReportRow& row) { return fieldValue(row.record, field, element); };
}

RowReader joinedField(Table t, int field, int element) {
    return [t, field, element](const ReportRow& row) {
        return fieldValue(row.joined(t), field, element);
    };
}

RowReader computedValue(int index) {
    return [index](const ReportRow& row) { return Value(row.value(index)); };
}

int ReportLayout::addTotal(TotalDef total) {
    totals.push_back(std::move(total));
    return int(totals.size()) - 1;
}

QString realFamily(const QString& family) {
    if (family.compare(QStringLiteral("Arial Cyr"), Qt::CaseInsensitive) == 0 ||
        family.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    return family;
}

QFont documentFont(const QString& family, double points, bool bold) {
    QFont font(realFamily(family));
    // Sizes are given in page units (pixels of the page picture), so that the text keeps
    // its size on every device the page is played on.
    font.setPixelSize(std::max(1, int(std::lround(points * 25.4 / 72.0 * unitsPerMm))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

namespace {

int units(double mm) {
    return int(std::lround(mm * unitsPerMm));
}

QPageSize pageSize(QPageSize::PageSizeId paper) {
    return QPageSize(paper);
}

QSizeF paperSizeMm(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation) {
    const QSizeF size = pageSize(paper).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

// The shown text of a value through a picture.
QString formatValue(const Picture& picture, const Value& value) {
    if (const auto* text = std::get_if<QString>(&value))
        return format(picture, *text);
    if (const auto* number = std::get_if<Decimal>(&value))
        return format(picture, *number);
    return format(picture, std::get<DayNumber>(value).value);
}

} // namespace

// The painter on the page being printed.
struct Report::Painting {
    Page picture;
    PageRecorder painter;
};

// What the texts of every page are drawn with: the pictures parsed, the fonts made and
// the widths of the texts measured once for the whole report, not once per page, copy or
// band. A day's documents print the same names, units and prices on every page.
struct Report::TextTools {
    QHash<QString, Picture> pictures;
    struct FontEntry {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, double> widths; // the advances of the texts measured in it

        double advance(const QString& text) {
            auto it = widths.constFind(text);
            if (it != widths.constEnd())
                return *it;
            // Amounts are mostly new: the table is let go of before it grows large.
            if (widths.size() >= 8192)
                widths.clear();
            return *widths.insert(text, metrics.horizontalAdvance(text));
        }
        double zeroAdvance() {
            if (zero < 0)
                zero = metrics.horizontalAdvance(QLatin1Char('0'));
            return zero;
        }
        double zero = -1;
    };
    // Node-based, so that an entry stays where it is while other sizes are added.
    std::unordered_map<quint64, FontEntry> fonts;

    FontEntry& fontFor(const ReportLayout& layout, double points, bool bold) {
        const double size = points > 0 ? points : layout.fontPoints;
        const quint64 key = (quint64(std::lround(size * 100)) << 1) | (bold ? 1 : 0);
        auto it = fonts.find(key);
        if (it == fonts.end()) {
            QFont font = documentFont(layout.fontFamily, size, bold);
            it = fonts.emplace(key, FontEntry{font, QFontMetricsF(font), {}, -1}).first;
        }
        return it->second;
    }

    // The font of `item` for `shown`: its own, or, when the text is wider than the
    // item's box, the largest smaller one in which it fits.
    FontEntry& fittingFontFor(const ReportLayout& layout, const TextItem& item,
                              const QString& shown) {
        const double designed = item.points > 0 ? item.points : layout.fontPoints;
        const double box = item.width * unitsPerMm;
        FontEntry* font = &fontFor(layout, designed, item.bold);
        if (box <= 0 || item.turned)
            return *font;
        double advance = font->advance(shown);
        double points = designed;
        // Widths grow nearly in proportion to the size; the steps make up for the rest.
        while (advance > box && points > 1) {
            points = std::max(1.0, std::min(points - 0.1, points * box / advance));
            font = &fontFor(layout, points, item.bold);
            advance = font->advance(shown);
        }
        return *font;
    }

    const Picture& pictureFor(const QString& source) {
        auto it = pictures.find(source);
        if (it == pictures.end())
            it = pictures.insert(source, Picture::parse(source).value_or(Picture{}));
        return *it;
    }
};

Report::Report(ReportLayout layout)
    : m_layout(std::move(layout)), m_totals(m_layout.totals.size()),
      m_breakValues(m_layout.groups.size()), m_tools(std::make_unique<TextTools>()) {}

Report::~Report() {
    if (m_painting)
        m_painting->painter.end();
}

QSizeF Report::paperMm() const {
    return paperSizeMm(m_layout.page.paper, m_layout.page.orientation);
}

double Report::bodyTop() const {
    if (m_layout.page.bodyTop)
        return *m_layout.page.bodyTop;
    if (m_layout.pageHeader)
        return m_layout.pageHeader->top + m_layout.pageHeader->height;
    return 0;
}

double Report::bodyBottom() const {
    const double paperBottom = paperMm().height() - m_layout.page.bottomMargin;
    if (m_layout.page.bodyBottom)
        return std::min(*m_layout.page.bodyBottom, paperBottom);
    if (m_layout.pageFooter)
        return std::min(m_layout.pageFooter->top, paperBottom);
    return paperBottom;
}

Decimal Report::total(int number) const {
    if (number < 0 || number >= int(m_totals.size()))
        return {};
    if (m_layout.totals[std::size_t(number)].kind == TotalKind::PageNumber)
        return Decimal(m_pageNumber);
    return m_totals[std::size_t(number)];
}

void Report::printDetail(const ReportRow& row) {
    if (m_finished)
        return;
    std::vector<QString> values(m_layout.groups.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (m_layout.groups[i].breakValue)
            values[i] = foldKey(m_layout.groups[i].breakValue(row));

    std::size_t changed = 0;
    if (m_started) {
        changed = values.size();
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] != m_breakValues[i]) {
                changed = i;
                break;
            }
        // The closing footers show the group they close: the last row printed.
        if (changed < values.size())
            closeGroups(changed, *m_last);
    }
    m_breakValues = std::move(values);
    if (!m_started || changed < m_breakValues.size())
        openGroups(changed, row);
    m_started = true;

    addToTotals(row);
    printMovable(m_layout.detail, m_layout.detail.height, row);
    m_last = row;
}

void Report::finish() {
    if (m_finished)
        return;
    if (m_started) {
        closeGroups(0, *m_last);
        m_newPagePending = false;
        if (m_painting)
            endPage(*m_last);
    }
    m_finished = true;
    Q_EMIT completed();
}

void Report::setPageSink(PageSink sink) {
    m_sink = std::move(sink);
}

void Report::addPage(Page page) {
    const QSizeF paper = paperMm();
    page.setBoundingRect(QRect(0, 0, units(paper.width()), units(paper.height())));
    if (m_sink) {
        if (!m_sink(page))
            m_sinkFailed = true;
    } else {
        m_pages.push_back(std::move(page));
    }
    Q_EMIT pageAdded(++m_pagesFinished);
}

void Report::clearPages() {
    if (m_painting) {
        m_painting->painter.end();
        m_painting.reset();
    }
    m_movable.clear();
    m_pages.clear();
    m_pages.shrink_to_fit();
}

void Report::abandon() {
    Q_EMIT abandoned();
    clearPages();
}

void Report::openGroups(std::size_t from, const ReportRow& row) {
    for (std::size_t i = from; i < m_layout.groups.size(); ++i) {
        const Band& header = m_layout.groups[i].header;
        if (header.height <= 0 && header.isEmpty())
            continue;
        // A header is kept together with the first detail under it.
        printMovable(header, header.height + m_layout.detail.height, row);
    }
}

void Report::closeGroups(std::size_t downTo, const ReportRow& row) {
    for (std::size_t i = m_layout.groups.size(); i-- > downTo;) {
        const Group& group = m_layout.groups[i];
        if (group.footer.height > 0 || !group.footer.isEmpty()) {
            keepWithFooter(group.footer);
            printBodyBand(group.footer, row);
        }
        // What follows belongs to another group: no footer moves it any more.
        forgetMovable();
        resetTotals(int(i));
        if (group.newPageAfterFooter)
            m_newPagePending = true;
    }
}

void Report::addToTotals(const ReportRow& row) {
    for (std::size_t i = 0; i < m_totals.size(); ++i) {
        const TotalDef& def = m_layout.totals[i];
        if (def.kind == TotalKind::Count)
            m_totals[i] += Decimal(1);
        else if (def.kind == TotalKind::Sum && def.addend)
            m_totals[i] += def.addend(row);
    }
}

void Report::resetTotals(int group) {
    for (std::size_t i = 0; i < m_totals.size(); ++i)
        if (m_layout.totals[i].resetGroup == group)
            m_totals[i] = Decimal();
}

void Report::printBodyBand(const Band& band, const ReportRow& row) {
    ensureRoom(band.height, row);
    drawBand(band, m_cursor, row);
    m_cursor += band.height;
}

// Prints a group header or a detail, with room for `roomMm` under its top, and keeps it
// at hand in case its group's footer has to take it along to the next page.
void Report::printMovable(const Band& band, double roomMm, const ReportRow& row) {
    ensureRoom(roomMm, row);
    m_movable.push_back({&band, m_painting->painter.mark(), m_cursor, row, m_totals});
    drawBand(band, m_cursor, row);
    m_cursor += band.height;
    keepLastDetails();
}

void Report::forgetMovable() {
    m_movable.clear();
    m_shownBeforeMovable = m_last;
}

// How many details the footer of the innermost group takes along to a new page.
int Report::detailsKept() const {
    return m_layout.groups.empty() ? 0 : std::max(0, m_layout.groups.back().detailsKeptWithFooter);
}

// Lets go of what no footer will move: the details before the last few, and the group's
// header once a detail under it is sure to stay beside it.
void Report::keepLastDetails() {
    const Band* detail = &m_layout.detail;
    auto details = std::count_if(m_movable.begin(), m_movable.end(),
                                 [detail](const Movable& m) { return m.band == detail; });
    std::size_t dropped = 0;
    for (; dropped < m_movable.size() && details > detailsKept(); ++dropped)
        if (m_movable[dropped].band == detail)
            --details;
    if (dropped == 0)
        return;
    m_shownBeforeMovable = std::move(m_movable[dropped - 1].row);
    m_movable.erase(m_movable.begin(), m_movable.begin() + std::ptrdiff_t(dropped));
}

bool Report::fits(double heightMm) const {
    return m_cursor + heightMm <= bodyBottom() + 1e-9;
}

// A footer that would begin a page alone takes the group's last details along with it,
// unless they are all the page holds, or they and the footer would not fit on one page
// either.
void Report::keepWithFooter(const Band& footer) {
    if (!m_painting || m_newPagePending || m_movable.empty() || detailsKept() == 0 ||
        fits(footer.height))
        return;
    const double from = m_movable.front().top;
    if (from <= bodyTop() + 1e-9 || m_cursor - from + footer.height > bodyBottom() - bodyTop())
        return;
    moveToNextPage(std::exchange(m_movable, {}));
}

// Wipes `moving` from the page, ends it, and prints them again at the top of the next
// page, each with the totals it showed.
void Report::moveToNextPage(std::vector<Movable> moving) {
    m_painting->painter.rewind(moving.front().mark);
    endPage(m_shownBeforeMovable ? *m_shownBeforeMovable : moving.front().row);
    startPage(moving.front().row);
    for (Movable& m : moving) {
        m.mark = m_painting->painter.mark();
        m.top = m_cursor;
        std::swap(m_totals, m.totals);
        drawBand(*m.band, m_cursor, m.row);
        std::swap(m_totals, m.totals);
        m_cursor += m.band->height;
    }
    m_movable = std::move(moving);
}

// Makes room for a band of `heightMm` in the body, ending the page when it is full;
// `row` is what the band shows, and what the header of a page it begins shows.
void Report::ensureRoom(double heightMm, const ReportRow& row) {
    // The footer of the page that ends shows the last row printed on it.
    const ReportRow& last = m_last ? *m_last : row;
    if (m_painting && m_newPagePending)
        endPage(last);
    m_newPagePending = false;
    // A band taller than the whole body is printed all the same, on a page of its own,
    // rather than starting pages without end.
    if (m_painting && !fits(heightMm) && m_cursor > bodyTop() + 1e-9)
        endPage(last);
    if (!m_painting)
        startPage(row);
}

void Report::startPage(const ReportRow& row) {
    m_painting = std::make_unique<Painting>();
    m_painting->painter.begin(&m_painting->picture);
    m_painting->painter.setRenderHint(QPainter::Antialiasing);
    ++m_pageNumber;
    m_movable.clear();
    m_shownBeforeMovable.reset();
    if (m_layout.pageForm)
        drawBand(*m_layout.pageForm, m_layout.pageForm->top, row);
    if (m_layout.pageHeader)
        drawBand(*m_layout.pageHeader, m_layout.pageHeader->top, row);
    m_cursor = bodyTop();
}

void Report::endPage(const ReportRow& row) {
    if (m_layout.pageFooter)
        drawBand(*m_layout.pageFooter, m_layout.pageFooter->top, row);
    m_painting->painter.end();
    const QSizeF paper = paperMm();
    m_painting->picture.setBoundingRect(QRect(0, 0, units(paper.width()), units(paper.height())));
    if (m_sink) {
        if (!m_sink(m_painting->picture))
            m_sinkFailed = true;
    } else {
        m_pages.push_back(std::move(m_painting->picture));
    }
    m_painting.reset();
    Q_EMIT pageAdded(++m_pagesFinished);
}

// A band's texts are laid out once and drawn at the band's place and at each of its
// copies: the copies show the same texts in the same fonts.
void Report::drawBand(const Band& band, double topMm, const ReportRow& row) {
    slowdown::pause(slowdown::Point::ReportDrawing);
    const double left = m_layout.page.left;
    layOutTexts(band, row);
    drawBandAt(band, left, topMm);
    for (double offset : band.copyOffsets)
        drawBandAt(band, left + offset, topMm);
}

// The text an item shows for `row`, as it is aligned: variable texts keep their
// picture's leading blanks when left justified; centred and right-justified texts are
// aligned by what they really show.
QString Report::shownText(const TextItem& item, const ReportRow& row) {
    TextTools& p = *m_tools;
    const Picture* picture = item.picture.isEmpty() ? nullptr : &p.pictureFor(item.picture);
    QString shown;
    if (item.total >= 0)
        shown = picture ? format(*picture, total(item.total)) : total(item.total).toString();
    else if (item.value)
        shown = picture ? formatValue(*picture, item.value(row)) : QString();
    else
        shown = item.text;
    const bool variable = item.total >= 0 || bool(item.value);
    if (item.suffixTotal >= 0) {
        const Decimal suffix = total(item.suffixTotal);
        const QString after = item.suffixPicture.isEmpty()
                                  ? suffix.toString()
                                  : format(p.pictureFor(item.suffixPicture), suffix);
        shown =
            (item.align == Align::Left ? trimmedRight(shown) : shown.trimmed()) + after.trimmed();
    }
    return variable && item.align != Align::Left ? shown.trimmed() : trimmedRight(shown);
}

// What each text of `band` shows for `row`, in which font, and how far it stands from
// its item's place, into m_placed.
void Report::layOutTexts(const Band& band, const ReportRow& row) {
    TextTools& p = *m_tools;
    m_placed.clear();
    for (const TextItem& item : band.texts) {
        PlacedText placed{&item, shownText(item, row), nullptr, 0, 0, 0};
        if (placed.shown.isEmpty())
            continue;
        TextTools::FontEntry* entry = &p.fontFor(m_layout, item.points, item.bold);
        // A text made smaller to fit keeps the middle of its line where it was designed.
        if (item.fitted) {
            const double middle = (entry->metrics.ascent() + entry->metrics.descent()) / 2;
            entry = &p.fittingFontFor(m_layout, item, placed.shown);
            placed.lowered = middle - (entry->metrics.ascent() + entry->metrics.descent()) / 2;
        }
        placed.font = &entry->font;
        placed.ascent = entry->metrics.ascent();
        // Only a text placed by its end or its middle needs its width measured.
        if (item.align != Align::Left) {
            const double advance = entry->advance(placed.shown);
            double span = (item.turned ? item.height : item.width) * unitsPerMm;
            if (span <= 0 && !item.picture.isEmpty())
                span = p.pictureFor(item.picture).width * entry->zeroAdvance();
            placed.offset = item.align == Align::Right ? span - advance : (span - advance) / 2;
        }
        m_placed.push_back(std::move(placed));
    }
}

// Draws the lines of `band` and the texts laid out for it with the band's left edge at
// `left`.
void Report::drawBandAt(const Band& band, double left, double topMm) {
    auto& painter = m_painting->painter;

    auto drawLine = [&](const LineItem& line) {
        QPen pen(Qt::black, line.thickness * unitsPerMm);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QLineF((left + line.x1) * unitsPerMm, (topMm + line.y1) * unitsPerMm,
                                (left + line.x2) * unitsPerMm, (topMm + line.y2) * unitsPerMm));
    };
    for (const LineItem& line : band.lines)
        drawLine(line);
    for (double x : band.columnLines)
        drawLine(vline(x, 0, band.height));

    painter.setPen(Qt::black);
    for (const PlacedText& placed : m_placed) {
        const TextItem& item = *placed.item;
        painter.setFont(*placed.font);
        const double x = (left + item.x) * unitsPerMm;
        const double y = (topMm + item.y) * unitsPerMm;
        if (item.turned) {
            painter.save();
            painter.translate(x, y + item.height * unitsPerMm);
            painter.rotate(-90);
            painter.drawText(QPointF(placed.offset, placed.ascent), placed.shown);
            painter.restore();
        } else {
            painter.drawText(QPointF(x + placed.offset, y + placed.lowered + placed.ascent),
                             placed.shown);
        }
    }
}

void drawPage(QPainter& painter, const Page& page, QPointF topLeft, double pixelsPerMm) {
    painter.save();
    painter.translate(topLeft);
    painter.scale(pixelsPerMm / unitsPerMm, pixelsPerMm / unitsPerMm);
    page.play(painter);
    painter.restore();
}

bool printPages(QPagedPaintDevice& device, const PageList& pages, QPageSize::PageSizeId paper,
                QPageLayout::Orientation orientation) {
    const QPageLayout before = device.pageLayout();
    // Each on its own: a printer refuses a whole layout with margins below its minimum,
    // its paper and orientation too.
    device.setPageSize(QPageSize(paper));
    device.setPageOrientation(orientation);
    device.setPageMargins(device.pageLayout().minimumMargins(), device.pageLayout().units());
    QPainter painter;
    if (!painter.begin(&device)) {
        device.setPageLayout(before);
        return false;
    }
    // The painter's origin is the corner of the printable area; the pages are drawn
    // from the corner of the paper.
    const QPageLayout layout = device.pageLayout();
    const double resolution = device.logicalDpiX();
    const QRect paint = layout.paintRectPixels(int(resolution));
    const QPointF origin(-paint.left(), -paint.top());
    const double pixelsPerMm = resolution / 25.4;
    bool ok = true;
    for (std::size_t i = 0; i < pages.size() && ok; ++i) {
        if (i > 0)
            ok = device.newPage();
        if (ok)
            drawPage(painter, pages[i], origin, pixelsPerMm);
    }
    ok = painter.end() && ok;
    device.setPageLayout(before);
    return ok;
}

bool writePdf(const QString& fileName, const PageList& pages, QPageSize::PageSizeId paper,
              QPageLayout::Orientation orientation) {
    QPdfWriter writer(fileName);
    writer.setCreator(QStringLiteral("lurm"));
    return printPages(writer, pages, paper, orientation);
}

} // namespace lurm::reports
