#pragma once
// The list control's model: the rows of the page, shown through the columns of the
// list's format string. It holds no data of its own; the pager's page is the only copy.

#include "lists/list_description.h"
#include "lists/list_pager.h"
#include "text/list_format.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace lurm {

class PageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PageModel(const ListPager& pager, ListFormat format, std::vector<ColumnSource> sources,
              QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const ListFormat& format() const { return m_format; }
    // Gives each heading its tooltip (ListDescription::headingTip).
    void setHeadingTip(std::function<QString(int column)> tip) { m_headingTip = std::move(tip); }
    // Marks rows (ListDescription::rowMark).
    void setRowMark(std::function<QString(const Record& row)> mark) { m_rowMark = std::move(mark); }
    // Text of a cell as the list shows it.
    QString cellText(int row, int column) const;
    // Tells the views that the page has changed.
    void pageChanged();

private:
    const ListPager& m_pager;
    ListFormat m_format;
    std::vector<ColumnSource> m_sources;
    std::function<QString(int column)> m_headingTip;
    std::function<QString(const Record& row)> m_rowMark;
    int m_shownRows = 0;
};

} // namespace lurm
