#include "engine/page_model.h"

#include <QBrush>
#include <QColor>

namespace lurm {

namespace {

Qt::Alignment alignmentOf(ColumnAlign align) {
    switch (align) {
    case ColumnAlign::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case ColumnAlign::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlign::Right:
    case ColumnAlign::Decimal:
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QString formatField(const Picture& picture, const Record& rec, ColumnSource source) {
    const int field = source.field;
    const int element = source.element;
    switch (rec.def().fields[field].type) {
    case FieldType::String:
        return format(picture, rec.text(field, element));
    case FieldType::Decimal:
        return format(picture, rec.decimal(field, element));
    case FieldType::Byte:
    case FieldType::Long:
    case FieldType::Date:
        return format(picture, rec.number(field, element));
    }
    return {};
}

} // namespace

PageModel::PageModel(const ListPager& pager, ListFormat format, std::vector<ColumnSource> sources,
                     QObject* parent)
    : QAbstractTableModel(parent), m_pager(pager), m_format(std::move(format)),
      m_sources(std::move(sources)) {}

int PageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shownRows;
}

int PageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_format.columns.size());
}

QString PageModel::cellText(int row, int column) const {
    if (row < 0 || row >= m_pager.rowCount() || column < 0 || column >= int(m_sources.size()) ||
        column >= int(m_format.columns.size()))
        return {};
    const ListColumn& c = m_format.columns[column];
    return formatField(c.picture, m_pager.rows()[row].record, m_sources[column]);
}

QVariant PageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_pager.rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(m_format.columns[index.column()].align));
    if ((role == Qt::ToolTipRole || role == Qt::BackgroundRole) && m_rowMark) {
        const QString mark = m_rowMark(m_pager.rows()[index.row()].record);
        if (mark.isEmpty())
            return {};
        if (role == Qt::ToolTipRole)
            return mark;
        return QBrush(QColor(222, 236, 252)); // the tint the day sheet gives such rows
    }
    return {};
}

QVariant PageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const ListColumn& c = m_format.columns[section];
    if (role == Qt::DisplayRole)
        return c.heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(c.headingAlign));
    if (role == Qt::ToolTipRole && m_headingTip) {
        const QString tip = m_headingTip(section);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return {};
}

void PageModel::pageChanged() {
    // Rows are re-read all the time (every activation, every scroll); when the number of
    // rows stays the same the view keeps its items, so that a click in progress (the
    // first half of a double-click) is not lost.
    if (m_pager.rowCount() == m_shownRows) {
        if (m_shownRows > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_shownRows - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    m_shownRows = m_pager.rowCount();
    endResetModel();
}

} // namespace lurm
