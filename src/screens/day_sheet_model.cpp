#include "screens/day_sheet_model.h"

#include "data/slowdown.h"
#include "orders/standing_orders.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace lurm {

namespace {

QString quantityText(std::int64_t n) {
    return n == 0 ? QString() : QString::number(n);
}

// A quantity returned beside what was delivered: "3/12", "/12" while nothing came back.
QString besideDelivered(std::int64_t returned, std::int64_t delivered) {
    if (returned == 0 && delivered == 0)
        return {};
    return quantityText(returned) + QLatin1Char('/') + QString::number(delivered);
}

// Rows that hold typing not saved yet stand out, so that the clerk sees what is pending.
const QColor changedRow(255, 248, 214);

} // namespace

// Orders made from standing orders stand out too, until they are changed.
const QColor madeRow(222, 236, 252);

void SheetRow::take(const Record& record, const std::array<int, placeCount + 1>& quantities) {
    order = record;
    saved = quantities;
}

void SheetRow::takeOrder(const Record& dayOrder) {
    std::array<int, placeCount + 1> q{};
    for (int i = 1; i <= placeCount; ++i)
        q[i] = int(dayOrder.number(NEZ::SHTUK, i));
    take(dayOrder, q);
}

void SheetRow::takeReturn(const orders::ShopReturn& shopReturn) {
    returned = shopReturn;
    for (int i = 1; i <= placeCount; ++i)
        saved[i] = int(shopReturn.quantity[i].rounded(0).units());
}

void SheetRow::forget() {
    order.reset();
    saved = {};
    mark.clear();
}

bool SheetRow::isStored() const {
    return order.has_value() || (returned && !returned->stored.empty());
}

void SheetRow::takeTypingFrom(const SheetRow& old) {
    // An order read again is the same record when its identity is; one that is not is
    // saved as new, and the save finds the other station's. A return is saved against
    // its lines as they were read when the typing began.
    const bool sameOrder = old.order && order && old.order->rowId() == order->rowId();
    if (sameOrder)
        take(*old.order, old.saved);
    else
        forget();
    if (old.returned)
        takeReturn(*old.returned);
    quantity = old.quantity;
}

bool SheetRow::isBlank() const {
    for (int i = 1; i <= placeCount; ++i)
        if (quantity[i] != 0)
            return false;
    return true;
}

DaySheetModel::DaySheetModel(const Parameters& places, QObject* parent)
    : QAbstractTableModel(parent) {
    for (int i = 1; i <= placeCount; ++i) {
        m_names[i] = trimmedRight(places.izd[i]);
        if (!m_names[i].isEmpty())
            m_places.push_back(i);
    }
    m_columnTotals.assign(m_places.size() + 1, 0);
}

int DaySheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DaySheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_places.size()) + 1;
}

int DaySheetModel::placeOf(int column) const {
    return column >= 0 && column < int(m_places.size()) ? m_places[column] : 0;
}

QString DaySheetModel::productOf(int column) const {
    const int place = placeOf(column);
    return place ? m_names[place] : QString();
}

QVariant DaySheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int r = index.row();
    const int c = index.column();
    const SheetRow& row = m_rows[r];
    switch (role) {
    case Qt::DisplayRole:
        slowdown::pause(slowdown::Point::ScreenDrawing);
        [[fallthrough]];
    case Qt::AccessibleTextRole:
        if (row.delivered && c != totalColumn())
            return besideDelivered(quantity(r, c), (*row.delivered)[placeOf(c)]);
        return quantityText(c == totalColumn() ? rowTotal(r) : quantity(r, c));
    case Qt::EditRole:
        return qlonglong(c == totalColumn() ? rowTotal(r) : quantity(r, c));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (m_changed[r])
            return QBrush(changedRow);
        if (!m_rows[r].mark.isEmpty())
            return QBrush(madeRow);
        return {};
    case Qt::ToolTipRole:
        if (!m_changed[r] && !m_rows[r].mark.isEmpty())
            return m_rows[r].mark;
        return {};
    case Qt::ForegroundRole:
        // The total column takes no input (the cursor passes it by) but reads as text.
        if (c == totalColumn())
            return QBrush(Qt::black);
        return {};
    case Qt::FontRole:
        if (c == totalColumn()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant DaySheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= int(m_rows.size()))
            return {};
        if (role == Qt::DisplayRole)
            return m_rows[section].shop;
        if (role == Qt::ToolTipRole)
            return !m_rows[section].mark.isEmpty() && !m_changed[section]
                       ? QStringLiteral("%1: %2").arg(m_rows[section].shop, m_rows[section].mark)
                       : m_rows[section].shop;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    if (section < 0 || section > totalColumn())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return section == totalColumn() ? QStringLiteral("Итого") : productOf(section);
    return {};
}

Qt::ItemFlags DaySheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() == totalColumn())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void DaySheetModel::setRows(std::vector<SheetRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_columnTotals.assign(m_places.size() + 1, 0);
    m_changed.assign(m_rows.size(), 0);
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        m_changed[r] = m_rows[r].isChanged();
        for (std::size_t c = 0; c < m_places.size(); ++c) {
            const int q = m_rows[r].quantity[m_places[c]];
            m_columnTotals[c] += q;
            m_columnTotals.back() += q;
        }
    }
    endResetModel();
    Q_EMIT totalsChanged();
}

int DaySheetModel::rowOf(const QString& shop) const {
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].shop == shop)
            return int(r);
    return -1;
}

int DaySheetModel::quantity(int row, int column) const {
    const int place = placeOf(column);
    return place ? m_rows[row].quantity[place] : 0;
}

void DaySheetModel::setQuantity(int row, int column, int value) {
    const int place = placeOf(column);
    if (!place || row < 0 || row >= int(m_rows.size()))
        return;
    int& cell = m_rows[row].quantity[place];
    if (cell == value)
        return;
    m_columnTotals[column] += value - cell;
    m_columnTotals.back() += value - cell;
    cell = value;
    rowChanged(row);
}

void DaySheetModel::replaceRow(int row, SheetRow value) {
    SheetRow& old = m_rows[row];
    for (std::size_t c = 0; c < m_places.size(); ++c) {
        const int delta = value.quantity[m_places[c]] - old.quantity[m_places[c]];
        m_columnTotals[c] += delta;
        m_columnTotals.back() += delta;
    }
    old = std::move(value);
    rowChanged(row);
    Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

void DaySheetModel::rowChanged(int row) {
    m_changed[row] = m_rows[row].isChanged();
    // The whole row: its total, and its colour when it turns changed or back.
    Q_EMIT dataChanged(index(row, 0), index(row, totalColumn()));
    Q_EMIT totalsChanged();
}

std::int64_t DaySheetModel::rowTotal(int row) const {
    std::int64_t sum = 0;
    for (int place : m_places)
        sum += m_rows[row].quantity[place];
    return sum;
}

std::int64_t DaySheetModel::columnTotal(int column) const {
    return column >= 0 && column < int(m_columnTotals.size()) ? m_columnTotals[column] : 0;
}

SheetTotalsModel::SheetTotalsModel(const DaySheetModel* sheet, QObject* parent)
    : QAbstractTableModel(parent), m_sheet(sheet) {
    connect(sheet, &DaySheetModel::totalsChanged, this,
            [this] { Q_EMIT dataChanged(index(0, 0), index(0, columnCount() - 1)); });
    connect(sheet, &QAbstractItemModel::modelReset, this,
            [this] { Q_EMIT dataChanged(index(0, 0), index(0, columnCount() - 1)); });
}

int SheetTotalsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

int SheetTotalsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_sheet->columnCount();
}

QVariant SheetTotalsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return quantityText(m_sheet->columnTotal(index.column()));
    case Qt::EditRole:
        return qlonglong(m_sheet->columnTotal(index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

QVariant SheetTotalsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section == 0 ? QStringLiteral("Итого") : QVariant();
    return m_sheet->headerData(section, orientation, role);
}

} // namespace lurm
