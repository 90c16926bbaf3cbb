#include "text/list_format.h"

namespace lurm {
namespace {

// Reads one format string from left to right; the first fault stops it.
class FormatReader {
public:
    explicit FormatReader(QStringView text) : m_text(text) {}

    ListFormat read() {
        ListFormat result;
        while (m_error.isEmpty() && m_pos < m_text.size()) {
            std::optional<ListColumn> column = readColumn();
            if (column)
                result.columns.push_back(*column);
        }
        if (m_error.isEmpty() && result.columns.empty())
            fail(QStringLiteral("no column"));
        if (!m_error.isEmpty()) {
            result.columns.clear();
            result.error = m_error;
        }
        return result;
    }

private:
    std::optional<ListColumn> readColumn() {
        const int columnNumber = ++m_columns;
        ListColumn c;
        c.width = readNumber();
        if (c.width < 0)
            return failed(QStringLiteral("column %1: width expected").arg(columnNumber));
        const std::optional<ColumnAlign> align = readAlign();
        if (!align)
            return failed(
                QStringLiteral("column %1: alignment L, C, R or D expected").arg(columnNumber));
        c.align = *align;
        if (!readIndent(c.indent))
            return std::nullopt;
        readModifiers(c);
        c.headingAlign = c.align;
        if (at(u'~') && !readHeading(c))
            return std::nullopt;
        if (!readPicture(c))
            return std::nullopt;
        return c;
    }

    void readModifiers(ListColumn& c) {
        for (;;) {
            if (at(u'|'))
                c.rightBorder = true;
            else if (at(u'M') || at(u'm'))
                c.resizable = true;
            else
                return;
            ++m_pos;
        }
    }

    bool readHeading(ListColumn& c) {
        ++m_pos; // the opening '~'
        const qsizetype end = m_text.indexOf(u'~', m_pos);
        if (end < 0)
            return fail(QStringLiteral("heading without its closing '~'"));
        c.heading = m_text.mid(m_pos, end - m_pos).toString();
        m_pos = end + 1;
        if (std::optional<ColumnAlign> align = readAlign())
            c.headingAlign = *align;
        return readIndent(c.headingIndent);
    }

    bool readPicture(ListColumn& c) {
        if (!at(u'@'))
            return fail(QStringLiteral("picture expected at position %1").arg(m_pos + 1));
        const qsizetype end = m_text.indexOf(u'@', m_pos + 1);
        if (end < 0)
            return fail(QStringLiteral("picture without its closing '@'"));
        const QStringView text = m_text.mid(m_pos, end - m_pos);
        std::optional<Picture> picture = Picture::parse(text);
        if (!picture)
            return fail(QStringLiteral("unknown picture %1").arg(text.toString()));
        c.picture = *picture;
        m_pos = end + 1;
        return true;
    }

    // "(n)" if present; false (with the error set) for a malformed one.
    bool readIndent(int& indent) {
        if (!at(u'('))
            return true;
        ++m_pos;
        indent = readNumber();
        if (indent < 0 || !at(u')'))
            return fail(QStringLiteral("indent in brackets expected at position %1").arg(m_pos));
        ++m_pos;
        return true;
    }

    std::optional<ColumnAlign> readAlign() {
        if (m_pos >= m_text.size())
            return std::nullopt;
        std::optional<ColumnAlign> align;
        switch (m_text[m_pos].toUpper().unicode()) {
        case 'L':
            align = ColumnAlign::Left;
            break;
        case 'C':
            align = ColumnAlign::Centre;
            break;
        case 'R':
            align = ColumnAlign::Right;
            break;
        case 'D':
            align = ColumnAlign::Decimal;
            break;
        default:
            return std::nullopt;
        }
        ++m_pos;
        return align;
    }

    // A non-negative number, or -1 when there are no digits here.
    int readNumber() {
        const qsizetype start = m_pos;
        int n = 0;
        while (m_pos < m_text.size() && m_text[m_pos].unicode() >= '0' &&
               m_text[m_pos].unicode() <= '9' && m_pos - start < 5)
            n = n * 10 + (m_text[m_pos++].unicode() - '0');
        return m_pos == start ? -1 : n;
    }

    bool at(char16_t c) const { return m_pos < m_text.size() && m_text[m_pos] == QChar(c); }

    bool fail(const QString& why) {
        if (m_error.isEmpty())
            m_error = why;
        return false;
    }

    std::optional<ListColumn> failed(const QString& why) {
        fail(why);
        return std::nullopt;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    int m_columns = 0;
    QString m_error;
};

QChar alignLetter(ColumnAlign a) {
    switch (a) {
    case ColumnAlign::Left:
        return QLatin1Char('L');
    case ColumnAlign::Centre:
        return QLatin1Char('C');
    case ColumnAlign::Right:
        return QLatin1Char('R');
    case ColumnAlign::Decimal:
        return QLatin1Char('D');
    }
    return QLatin1Char('L');
}

} // namespace

ListFormat parseListFormat(QStringView text) {
    return FormatReader(text).read();
}

QString toFormatString(const std::vector<ListColumn>& columns) {
    QString out;
    for (const ListColumn& c : columns) {
        out += QString::number(c.width) + alignLetter(c.align);
        out += QLatin1Char('(') + QString::number(c.indent) + QLatin1Char(')');
        if (c.rightBorder)
            out += QLatin1Char('|');
        if (c.resizable)
            out += QLatin1Char('M');
        out += QLatin1Char('~') + c.heading + QLatin1Char('~') + alignLetter(c.headingAlign);
        out += QLatin1Char('(') + QString::number(c.headingIndent) + QLatin1Char(')');
        out += c.picture.source + QLatin1Char('@');
    }
    return out;
}

} // namespace lurm
