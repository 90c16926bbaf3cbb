#include "reports/engine/page.h"

namespace lurm::reports {
namespace {

// The number of `value` in `table`, added at its end when it is new. A page has a few
// pens, fonts and transforms, set again and again.
template <class T> std::uint16_t numberIn(std::vector<T>& table, const T& value) {
    for (std::size_t i = table.size(); i-- > 0;)
        if (table[i] == value)
            return std::uint16_t(i);
    table.push_back(value);
    return std::uint16_t(table.size() - 1);
}

} // namespace

void Page::play(QPainter& painter) const {
    const QTransform base = painter.transform();
    painter.setRenderHint(QPainter::Antialiasing, m_antialiased);
    int pen = -1, font = -1, transform = -1;
    for (const Item& item : m_items) {
        if (item.transform != transform) {
            transform = item.transform;
            painter.setTransform(m_transforms[transform] * base);
        }
        if (item.pen != pen) {
            pen = item.pen;
            painter.setPen(m_pens[pen]);
        }
        if (item.text.isEmpty()) {
            painter.drawLine(QLineF(item.from, item.to));
            continue;
        }
        if (item.font != font) {
            font = item.font;
            painter.setFont(m_fonts[font]);
        }
        painter.drawText(item.from, item.text);
    }
    painter.setTransform(base);
    for (const auto& [target, drawing] : m_drawings) {
        painter.save();
        drawing(painter, target);
        painter.restore();
    }
}

void Page::addDrawing(const QRectF& target, Drawing drawing) {
    m_drawings.emplace_back(target, std::move(drawing));
}

bool PageRecorder::begin(Page* page) {
    if (m_page || !page)
        return false;
    m_page = page;
    m_state = State{};
    m_saved.clear();
    return true;
}

bool PageRecorder::end() {
    const bool wasActive = m_page != nullptr;
    m_page = nullptr;
    m_saved.clear();
    return wasActive;
}

void PageRecorder::setRenderHint(QPainter::RenderHint hint, bool on) {
    if (m_page && hint == QPainter::Antialiasing)
        m_page->m_antialiased = on;
}

void PageRecorder::setPen(const QPen& pen) {
    m_state.pen = pen;
}

void PageRecorder::setFont(const QFont& font) {
    m_state.font = font;
}

void PageRecorder::save() {
    m_saved.push_back(m_state);
}

void PageRecorder::restore() {
    if (m_saved.empty())
        return;
    m_state = m_saved.back();
    m_saved.pop_back();
}

void PageRecorder::translate(qreal dx, qreal dy) {
    m_state.transform.translate(dx, dy);
}

void PageRecorder::rotate(qreal degrees) {
    m_state.transform.rotate(degrees);
}

std::uint16_t PageRecorder::penNumber() {
    return numberIn(m_page->m_pens, m_state.pen);
}

std::uint16_t PageRecorder::fontNumber() {
    return numberIn(m_page->m_fonts, m_state.font);
}

std::uint16_t PageRecorder::transformNumber() {
    return numberIn(m_page->m_transforms, m_state.transform);
}

void PageRecorder::drawLine(const QLineF& line) {
    if (!m_page)
        return;
    Page::Item item;
    item.from = line.p1();
    item.to = line.p2();
    item.pen = penNumber();
    item.transform = transformNumber();
    m_page->m_items.push_back(std::move(item));
}

void PageRecorder::drawText(const QPointF& position, const QString& text) {
    if (!m_page || text.isEmpty())
        return;
    Page::Item item;
    item.from = position;
    item.text = text;
    item.pen = penNumber();
    item.font = fontNumber();
    item.transform = transformNumber();
    m_page->m_items.push_back(std::move(item));
}

std::size_t PageRecorder::mark() const {
    return m_page ? m_page->m_items.size() : 0;
}

void PageRecorder::rewind(std::size_t mark) {
    if (m_page && mark < m_page->m_items.size())
        m_page->m_items.resize(mark);
}

} // namespace lurm::reports
