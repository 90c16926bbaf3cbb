#pragma once
// A printed page as it was drawn: its lines and texts in hundredths of a millimetre from
// the paper's top left corner, each with its pen, font and placement. A page is recorded
// once, while the report is printed, and played on any device (the preview, a PDF file,
// a printer) by drawing each of its elements once: recording keeps no more than the
// drawing needs, and playing does no more than drawing the page directly would, so a
// document costs about the same on paper or in a PDF as its pages drawn directly.
//
// PageRecorder takes the few painter calls the report engine makes (pens, fonts, lines,
// texts, and the transforms of turned texts) and writes them into a Page.

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QString>
#include <QTransform>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace lurm::reports {

class Page {
public:
    QRect boundingRect() const { return m_bounds; }
    void setBoundingRect(const QRect& bounds) { m_bounds = bounds; }
    bool isEmpty() const { return m_items.empty() && m_drawings.empty(); }

    // A drawing made elsewhere (a chart): drawn with the painter into the rectangle given,
    // after the page's lines and texts, whenever the page is played.
    using Drawing = std::function<void(QPainter&, const QRectF&)>;
    // Places `drawing` into `target`, in the page's units.
    void addDrawing(const QRectF& target, Drawing drawing);

    // Draws every element with `painter`'s present transform as the page's own units.
    void play(QPainter& painter) const;

private:
    friend class PageRecorder;
    struct Item {
        QPointF from;
        QPointF to;   // lines only
        QString text; // texts only; a line when empty
        std::uint16_t pen = 0;
        std::uint16_t font = 0;
        std::uint16_t transform = 0;
    };

    QRect m_bounds;
    bool m_antialiased = false;
    std::vector<Item> m_items;
    std::vector<QPen> m_pens;
    std::vector<QFont> m_fonts;
    std::vector<QTransform> m_transforms;
    std::vector<std::pair<QRectF, Drawing>> m_drawings;
};

class PageRecorder {
public:
    bool begin(Page* page);
    bool end();
    bool isActive() const { return m_page != nullptr; }

    void setRenderHint(QPainter::RenderHint hint, bool on = true);
    void setPen(const QPen& pen);
    void setPen(const QColor& color) { setPen(QPen(color)); }
    void setFont(const QFont& font);
    void save();
    void restore();
    void translate(qreal dx, qreal dy);
    void rotate(qreal degrees);

    void drawLine(const QLineF& line);
    void drawText(const QPointF& position, const QString& text);

    // How much of the page is drawn so far, and taking back what was drawn after such a
    // mark: a band that moves on to the next page is wiped from the one it left.
    std::size_t mark() const;
    void rewind(std::size_t mark);

private:
    struct State {
        QPen pen;
        QFont font;
        QTransform transform;
    };
    // The number of the present pen, font and transform in the page's tables, added when
    // they changed since the last element.
    std::uint16_t penNumber();
    std::uint16_t fontNumber();
    std::uint16_t transformNumber();

    Page* m_page = nullptr;
    State m_state;
    std::vector<State> m_saved;
};

} // namespace lurm::reports
