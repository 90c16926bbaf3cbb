#pragma once
// What the day sheet shows: one row per shop, one column per product place and the row
// total last, with the quantity of the shop's order of the day at that place (blank for
// none), or in the sheet of the day's returns the quantity returned beside what was
// delivered ("3/12"); and a one-row model of the column totals under it. The rows keep
// the order (or the return) as it was read, so that a row knows whether it has been
// changed and what to save.

#include "data/globals.h"
#include "data/record.h"
#include "orders/returns.h"

#include <QAbstractTableModel>
#include <array>
#include <optional>
#include <vector>

namespace lurm {

// The largest quantity a cell takes: four digits, as the order form's fields.
inline constexpr int largestQuantity = 9999;

struct SheetRow {
    QString shop;
    QString region;              // the shop's region, written into its order
    std::int64_t packed = 0;     // the shop's packaging flag, written into its order
    std::optional<Record> order; // the record the row stands for as read (watched), if any:
                                 // the order of the day, or the shop's standing order
    std::array<int, placeCount + 1> saved{};    // the quantities of what it stands for, by place
    std::array<int, placeCount + 1> quantity{}; // what the row shows, by place [1..30]
    // What marks the order until it is changed: made from a standing order, or saved by the
    // shop on the ordering pages; empty for most rows.
    QString mark;
    // In the sheet of returns: the shop's return of the day as read (with no lines when it
    // returned nothing), and what the shop was delivered that day, by place.
    std::optional<orders::ShopReturn> returned;
    std::optional<std::array<int, placeCount + 1>> delivered;

    // The row stands for `record`, whose quantities by place are `quantities`.
    void take(const Record& record, const std::array<int, placeCount + 1>& quantities);
    // The row stands for the order of the day `dayOrder`.
    void takeOrder(const Record& dayOrder);
    // The row stands for the shop's return of the day `shopReturn`.
    void takeReturn(const orders::ShopReturn& shopReturn);
    // The row stands for no record.
    void forget();
    // The quantities of the record (or the return) as read (zeros without one).
    const std::array<int, placeCount + 1>& stored() const { return saved; }
    bool isChanged() const { return quantity != stored(); }
    bool isBlank() const;
    // Whether the shop has an order (or a return) of the day.
    bool isStored() const;
    // Takes the typing of `old`, a reading of the same shop before this one, to be saved
    // against what it was typed over: another station's save since is then noticed.
    void takeTypingFrom(const SheetRow& old);
};

class DaySheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Columns for the places of `places` that hold a product, in place order.
    explicit DaySheetModel(const Parameters& places, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The product place of a column, or 0 for the total column.
    int placeOf(int column) const;
    int totalColumn() const { return int(m_places.size()); }
    int placeColumns() const { return int(m_places.size()); }
    QString productOf(int column) const;

    void setRows(std::vector<SheetRow> rows);
    const std::vector<SheetRow>& rows() const { return m_rows; }
    const SheetRow& row(int r) const { return m_rows[r]; }
    // The row number of `shop`, or -1.
    int rowOf(const QString& shop) const;

    int quantity(int row, int column) const;
    bool isChanged(int row) const { return m_changed[row] != 0; }
    // Sets what a cell shows (0 blanks it); the row is then changed unless it is back to
    // its order.
    void setQuantity(int row, int column, int value);
    // Replaces the row as saved or as read again (its order and quantities).
    void replaceRow(int row, SheetRow value);

    std::int64_t rowTotal(int row) const;
    // The total of a column over every row (the row totals' sum for the total column).
    std::int64_t columnTotal(int column) const;

Q_SIGNALS:
    void totalsChanged();

private:
    void rowChanged(int row);

    std::vector<int> m_places; // place by column
    std::array<QString, placeCount + 1> m_names;
    std::vector<SheetRow> m_rows;
    std::vector<std::int64_t> m_columnTotals; // by column, the total column last
    std::vector<char> m_changed;              // by row: SheetRow::isChanged(), kept
};

// The totals row under the sheet: the column totals of `sheet`, headed "Итого".
class SheetTotalsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetTotalsModel(const DaySheetModel* sheet, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const DaySheetModel* m_sheet;
};

} // namespace lurm
