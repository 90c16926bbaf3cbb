// The day's orders as one sheet. One file, though long: the window, its keys, its
// clipboard and the saving of rows work on one state (the sheet model, the row being
// typed into and the rows waiting to be saved); the model itself is day_sheet_model.cpp.

#include "screens/day_sheet.h"

#include "data/filter.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/places.h"
#include "data/store.h"
#include "data/table_changes.h"
#include "data/warnings.h"
#include "engine/form_engine.h"
#include "orders/history.h"
#include "orders/orders.h"
#include "orders/repeat_orders.h"
#include "orders/standing_orders.h"
#include "screens/day_sheet_model.h"
#include "screens/order_history.h"
#include "screens/parameter_dialogs.h"
#include "screens/window_documents.h"
#include "shell/positions.h"
#include "shell/windows.h"
#include "text/dates.h"
#include "text/picture.h"
#include "users/rights.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <climits>
#include <qcoro/qcorotimer.h>
#include <tuple>

namespace lurm {

namespace {

// Whether the station's user may write the day's orders (users/rights.h); one who may
// not reads the sheet and copies from it, and nothing they type changes it.
bool mayWriteOrders() {
    const Role role = currentActor().role;
    using rights::Write;
    for (Table t : {Table::Nezaj, Table::Prais})
        for (Write kind : {Write::Insert, Write::Change, Write::Delete})
            if (!rights::mayWrite(role, t, kind))
                return false;
    return true;
}

// Whether the key `e` would change a quantity.
bool editsAQuantity(const QKeyEvent* e) {
    const QString text = e->text();
    return e->matches(QKeySequence::Paste) || isDittoKey(e) || e->key() == Qt::Key_Delete ||
           e->key() == Qt::Key_Backspace || (text.size() == 1 && text[0].isPrint());
}

const QString allRegions = QStringLiteral("Все районы");

QString word(Table t) {
    return QString::fromLatin1(tableDef(t).word);
}

// A column header that reads bottom to top, so that a narrow column of quantities can
// carry a whole product name.
class TurnedHeader : public QHeaderView {
public:
    TurnedHeader() : QHeaderView(Qt::Horizontal) {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    // Tall enough for the longest name of the model, in the font it is drawn in.
    QSize sizeHint() const override {
        int longest = 0;
        for (int c = 0; model() && c < model()->columnCount(); ++c)
            longest = std::max(longest, fontMetrics().horizontalAdvance(
                                            model()->headerData(c, orientation()).toString()));
        return QSize(QHeaderView::sizeHint().width(), longest + 2 * padding + 2);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logical;
        option.text.clear();
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        const QString text = model()->headerData(logical, orientation()).toString();
        painter->save();
        painter->setClipRect(rect);
        painter->translate(rect.left(), rect.bottom());
        painter->rotate(-90);
        const QRect along(padding, 0, rect.height() - 2 * padding, rect.width());
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(along, Qt::AlignLeft | Qt::AlignVCenter,
                          fontMetrics().elidedText(text, Qt::ElideRight, along.width()));
        painter->restore();
    }

private:
    static constexpr int padding = 6;
};

} // namespace

// The sheet's table: the keys of a spreadsheet go to the sheet first.
class SheetView : public QTableView {
public:
    std::function<bool(QKeyEvent*)> onKey;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (onKey && onKey(event))
            return;
        QTableView::keyPressEvent(event);
    }
};

// The day's orders: what the sheet was first made for.
SheetLook ordersLook(const Parameters& window) {
    return {.caption = QStringLiteral("Заявки дня"),
            .title = QStringLiteral("Заявки дня на %1 (таблица)").arg(dayText(window.data)),
            .positionSection = QStringLiteral("NewZajTab"),
            .countsText = QStringLiteral("Магазинов: %1    Заявок: %2"),
            .cellSample = QStringLiteral("99999"),
            .unsavedQuestion =
                QStringLiteral("Изменения в заявках магазинов %1 не сохранены. Сохранить их?")};
}

DaySheet::DaySheet(const Parameters& window, QWidget* parent)
    : DaySheet(window, ordersLook(window), parent) {}

DaySheet::DaySheet(const Parameters& window, SheetLook look, QWidget* parent)
    : QWidget(parent), m_window(window), m_look(std::move(look)) {
    m_window.reg.clear();
    setWindowTitle(m_look.title);
    setAccessibleName(windowTitle());
    m_model = new DaySheetModel(m_window, this);
    m_totalsModel = new SheetTotalsModel(m_model, this);
    layOut();
    m_changes = new QTimer(this);
    m_changes->setSingleShot(true);
    m_changes->setInterval(200); // as the lists gather a burst of announcements
    connect(m_changes, &QTimer::timeout, this, &DaySheet::applyChanges);
    connect(&TableChanges::instance(), &TableChanges::changed, this, &DaySheet::onTableChanged);
}

DaySheet::~DaySheet() = default;

QTableView* DaySheet::sheet() const {
    return m_view;
}

QTableView* DaySheet::totals() const {
    return m_totals;
}

void DaySheet::layOut() {
    auto* regionLabel = new QLabel(QStringLiteral("&Район:"), this);
    m_regions = new QComboBox(this);
    m_regions->setMinimumContentsLength(20);
    regionLabel->setBuddy(m_regions);
    m_counts = new QLabel(this);

    m_view = new SheetView;
    m_view->setParent(this);
    m_view->onKey = [this](QKeyEvent* e) { return onKey(e); };
    auto* header = new TurnedHeader;
    m_view->setHorizontalHeader(header);
    m_view->setModel(m_model);
    m_view->setAccessibleName(m_look.caption);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setCornerButtonEnabled(false);
    m_view->setWordWrap(false);

    m_totals = new QTableView(this);
    m_totals->setModel(m_totalsModel);
    m_totals->setAccessibleName(QStringLiteral("Итого"));
    m_totals->horizontalHeader()->hide();
    m_totals->setFocusPolicy(Qt::NoFocus);
    m_totals->setSelectionMode(QAbstractItemView::NoSelection);
    m_totals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_totals->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_totals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_totals->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_totals->setCornerButtonEnabled(false);

    // Fixed rows and columns: nothing is measured row by row, whatever the number of shops.
    const QFontMetrics metrics(m_view->font());
    const int rowHeight = metrics.height() + 6;
    const int cellWidth = metrics.horizontalAdvance(m_look.cellSample) + 8;
    const int totalWidth = metrics.horizontalAdvance(QStringLiteral("9999999")) + 8;
    for (QTableView* v : {static_cast<QTableView*>(m_view), m_totals}) {
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setDefaultSectionSize(rowHeight);
        v->verticalHeader()->setMinimumSectionSize(rowHeight);
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->horizontalHeader()->setDefaultSectionSize(cellWidth);
        v->horizontalHeader()->resizeSection(m_model->totalColumn(), totalWidth);
    }
    m_totals->setFixedHeight(rowHeight + 2 * m_totals->frameWidth());

    // One pair of scroll bars for the sheet and its totals row.
    m_down = new QScrollBar(Qt::Vertical, this);
    m_across = new QScrollBar(Qt::Horizontal, this);
    auto follow = [](QScrollBar* from, QScrollBar* to) {
        connect(from, &QScrollBar::rangeChanged, to, [from, to](int min, int max) {
            to->setRange(min, max);
            to->setPageStep(from->pageStep());
            to->setSingleStep(from->singleStep());
        });
        connect(from, &QScrollBar::valueChanged, to, &QScrollBar::setValue);
        connect(to, &QScrollBar::valueChanged, from, &QScrollBar::setValue);
    };
    follow(m_view->verticalScrollBar(), m_down);
    follow(m_view->horizontalScrollBar(), m_across);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged,
            m_totals->horizontalScrollBar(), &QScrollBar::setValue);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DaySheet::onCurrentChanged);
    connect(m_regions, &QComboBox::activated, this, [this](int index) {
        auto task = regionChosen(index);
        Q_UNUSED(task); // runs on by itself
    });

    // The current row from the shop's previous order; the keyboard stays in the sheet.
    auto* asLastTime = new QPushButton(QStringLiteral("&Как в прошлый раз"), this);
    asLastTime->setFocusPolicy(Qt::NoFocus);
    asLastTime->setMinimumWidth(asLastTime->sizeHint().width() + 12);
    asLastTime->setToolTip(
        QStringLiteral("Количества текущей строки из предыдущей заявки магазина"));
    asLastTime->setEnabled(mayWriteOrders());
    connect(asLastTime, &QPushButton::clicked, this, [this] {
        auto task = fillAsLastTime();
        Q_UNUSED(task); // runs on by itself
    });

    // The history of the current row's order, or of the sheet's day.
    auto* history = new QPushButton(QStringLiteral("&История"), this);
    history->setFocusPolicy(Qt::NoFocus);
    history->setToolTip(QStringLiteral("Кто и когда менял заявку текущей строки и заявки дня"));
    connect(history, &QPushButton::clicked, this, [this] {
        HistoryScope scope{.day = m_window.data};
        const QModelIndex current = m_view->currentIndex();
        if (current.isValid() && current.row() < m_model->rowCount())
            if (const SheetRow& row = m_model->row(current.row()); row.order)
                scope = {.day = m_window.data, .order = row.order->rowId(), .shop = row.shop};
        startScreen([scope] { return orderHistoryScreen(scope); });
    });

    auto* top = new QHBoxLayout;
    m_top = top;
    top->addWidget(regionLabel);
    top->addWidget(m_regions);
    top->addSpacing(24);
    if (m_look.offersLastTime) {
        top->addWidget(asLastTime);
        top->addSpacing(24);
    } else {
        asLastTime->hide();
    }
    top->addWidget(history);
    top->addWidget(m_counts);
    top->addStretch();

    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->addWidget(m_view, 0, 0);
    grid->addWidget(m_down, 0, 1);
    grid->addWidget(m_totals, 1, 0);
    grid->addWidget(m_across, 2, 0);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(grid);
    setMinimumSize(360, 240);
    setFocusProxy(m_view);
}

QSize DaySheet::sizeHint() const {
    const int across = m_view->verticalHeader()->width() + m_view->horizontalHeader()->length() +
                       m_down->sizeHint().width() + 30;
    const int down = m_view->horizontalHeader()->sizeHint().height() +
                     m_view->verticalHeader()->defaultSectionSize() * 25 + 120;
    QSize wanted(across, down);
    if (QMdiArea* area = mdiArea())
        wanted = wanted.boundedTo(area->viewport()->size() - QSize(40, 60));
    return wanted.expandedTo(minimumSize());
}

void DaySheet::fillRegions() {
    const QString chosen = m_regions->currentIndex() > 0 ? m_regions->currentText() : QString();
    QStringList names;
    View regions(Table::Region, REG::REG_KEY);
    Record region(Table::Region);
    if (regions.set() == Err::None)
        while (regions.next(region) == Err::None)
            names << region.text(REG::REGION);
    m_regions->clear();
    m_regions->addItem(allRegions);
    m_regions->addItems(names);
    const int at = chosen.isEmpty() ? 0 : m_regions->findText(chosen);
    m_regions->setCurrentIndex(std::max(at, 0));
    m_regionShown = m_regions->currentIndex();
    m_window.reg = m_regionShown > 0 ? m_regions->currentText() : QString();
}

StoreError DaySheet::reload() {
    fillRegions();
    std::vector<SheetRow> rows;
    QHash<QString, int> rowOfShop;
    {
        const CompiledFilter inRegion = compileFilter(QStringLiteral("(MAG:region=reg)"),
                                                      Table::Magazin, parameterVariables(m_window));
        View shops(Table::Magazin, MAG::MAG_KEY,
                   m_window.reg.isEmpty() ? Filter{} : inRegion.filter);
        Record shop(Table::Magazin);
        StoreError code = shops.set();
        while (code == Err::None && (code = shops.next(shop)) == Err::None) {
            SheetRow row;
            row.shop = shop.text(MAG::MAGAZIN);
            row.region = shop.text(MAG::REGION);
            row.packed = shop.number(MAG::UPAKOVKA);
            rowOfShop.insert(row.shop, int(rows.size()));
            rows.push_back(std::move(row));
        }
        if (code != Err::NoRecord) {
            m_unread = Table::Magazin;
            return code;
        }
    }
    if (StoreError read = readRecords(rows, rowOfShop); read.failed())
        return read;
    // Typing not saved yet stays, against the order it was typed over.
    const QModelIndex current = m_view->currentIndex();
    const QString currentShop = current.isValid() ? m_model->row(current.row()).shop : QString();
    for (const SheetRow& old : m_model->rows()) {
        if (!old.isChanged())
            continue;
        const auto at = rowOfShop.constFind(old.shop);
        if (at == rowOfShop.constEnd())
            continue;
        rows[*at].takeTypingFrom(old);
    }
    m_model->setRows(std::move(rows));
    fitShopNames();
    m_typing = false;
    if (m_model->rowCount() > 0) {
        const int row = std::clamp(currentShop.isEmpty() ? 0 : m_model->rowOf(currentShop), 0,
                                   m_model->rowCount() - 1);
        const int column =
            current.isValid() ? std::min(current.column(), m_model->totalColumn() - 1) : 0;
        if (m_model->placeColumns() > 0)
            moveTo(row, std::max(column, 0));
    }
    showCounts();
    return {};
}

StoreError DaySheet::readRecords(std::vector<SheetRow>& rows,
                                 const QHash<QString, int>& rowOfShop) {
    orders::MadeOrders made;
    if (StoreError read = orders::madeOrdersOf(m_window.data, made); read.failed()) {
        m_unread = Table::Postsdel;
        return read;
    }
    std::set<std::int64_t> fromWeb;
    if (StoreError read = orders::webOrdersOf(m_window.data, fromWeb); read.failed()) {
        m_unread = Table::Istorija;
        return read;
    }
    const CompiledFilter ofDay = compileFilter(QStringLiteral("(NEZ:data=data)"), Table::Nezaj,
                                               parameterVariables(m_window));
    View orders(Table::Nezaj, NEZ::MAG_KEY, ofDay.filter);
    Record order(Table::Nezaj);
    StoreError code = orders.set();
    while (code == Err::None && (code = orders.next(order)) == Err::None) {
        const auto at = rowOfShop.constFind(order.text(NEZ::MAGAZIN));
        if (at == rowOfShop.constEnd() || rows[*at].order)
            continue; // a shop of another region, or a second order of the same shop
        SheetRow& row = rows[*at];
        row.takeOrder(order);
        // Watching a record just read does not fail.
        std::ignore = Store::instance().watch(*row.order);
        row.quantity = row.stored();
        row.mark = fromWeb.count(order.rowId()) ? orders::fromTheWebText()
                   : made.contains(order)       ? orders::madeFromStandingText()
                                                : QString();
    }
    if (code != Err::NoRecord) {
        m_unread = Table::Nezaj;
        return code;
    }
    return {};
}

// The shop names stand in the rows' header, which stays in view when the sheet scrolls
// sideways; the totals row's header is as wide, so that the columns line up.
void DaySheet::fitShopNames() {
    // The current row's name is drawn bold.
    QFont bold = m_view->verticalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = metrics.horizontalAdvance(QStringLiteral("Итого"));
    for (const SheetRow& row : m_model->rows())
        widest = std::max(widest, metrics.horizontalAdvance(row.shop));
    const int width = widest + 12;
    m_view->verticalHeader()->setFixedWidth(width);
    m_totals->verticalHeader()->setFixedWidth(width);
}

int DaySheet::currentRow() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DaySheet::showCounts() {
    int stored = 0;
    for (const SheetRow& row : m_model->rows())
        stored += row.isStored();
    m_counts->setText(m_look.countsText.arg(m_model->rowCount()).arg(stored));
}

void DaySheet::moveTo(int row, int column) {
    const QModelIndex at = m_model->index(row, column);
    m_view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(at);
}

// ---- typing -----------------------------------------------------------------------

bool DaySheet::onKey(QKeyEvent* e) {
    if (m_saving)
        return true; // a question or a warning of the save is on its way
    const QModelIndex current = m_view->currentIndex();
    if (e->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    if (!mayWriteOrders() && editsAQuantity(e)) {
        QApplication::beep();
        return true;
    }
    if (e->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    if (isDittoKey(e)) {
        recall();
        return true;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid() && current.row() + 1 < m_model->rowCount())
            moveTo(current.row() + 1, current.column());
        m_typing = false;
        return true;
    case Qt::Key_Escape:
        if (current.isValid())
            m_model->setQuantity(current.row(), current.column(), m_cellBefore);
        m_typing = false;
        return true;
    case Qt::Key_Delete:
        blankSelection();
        return true;
    case Qt::Key_Backspace:
        if (!current.isValid())
            return true;
        if (m_typing)
            m_typed.chop(1);
        else
            m_typed.clear();
        m_typing = true;
        m_model->setQuantity(current.row(), current.column(), m_typed.toInt());
        return true;
    default:
        break;
    }
    const QString text = e->text();
    if (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 0x80) {
        typeDigit(text[0]);
        return true;
    }
    if (text.size() == 1 && text[0].isPrint()) {
        QApplication::beep(); // a quantity is a whole number
        return true;
    }
    return false;
}

void DaySheet::typeDigit(QChar digit) {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || m_model->placeOf(current.column()) == 0)
        return;
    if (!m_typing) {
        m_typing = true;
        m_typed.clear();
    }
    if (m_typed == QStringLiteral("0"))
        m_typed.clear();
    if (!orders::quantityAllowed((m_typed + digit).toLongLong())) {
        QApplication::beep();
        return;
    }
    m_typed += digit;
    m_model->setQuantity(current.row(), current.column(), m_typed.toInt());
}

void DaySheet::onCurrentChanged(const QModelIndex& now, const QModelIndex& before) {
    m_typing = false;
    m_typed.clear();
    m_cellBefore = now.isValid() ? m_model->quantity(now.row(), now.column()) : 0;
    if (before.isValid() && (!now.isValid() || now.row() != before.row()) &&
        before.row() < m_model->rowCount() && m_model->isChanged(before.row()))
        save({before.row()});
}

namespace {

// The rectangle of cells selected, within the quantity columns.
struct Block {
    int top = 0, left = 0, bottom = -1, right = -1;
    bool isEmpty() const { return bottom < top || right < left; }
};

Block selectedBlock(const QTableView* view, const DaySheetModel* model) {
    Block b;
    const QModelIndexList cells = view->selectionModel()->selectedIndexes();
    if (cells.isEmpty()) {
        const QModelIndex current = view->currentIndex();
        if (!current.isValid())
            return b;
        b = {current.row(), current.column(), current.row(), current.column()};
    } else {
        b = {INT_MAX, INT_MAX, -1, -1};
        for (const QModelIndex& i : cells) {
            b.top = std::min(b.top, i.row());
            b.left = std::min(b.left, i.column());
            b.bottom = std::max(b.bottom, i.row());
            b.right = std::max(b.right, i.column());
        }
    }
    b.right = std::min(b.right, model->placeColumns() - 1);
    return b;
}

// Rows an action changed at once are saved at once, but the current row: it is saved
// when the cursor leaves it, as typing is.
std::vector<int> rowsBut(const Block& b, int current) {
    std::vector<int> rows;
    for (int r = b.top; r <= b.bottom; ++r)
        if (r != current)
            rows.push_back(r);
    return rows;
}

} // namespace

void DaySheet::blankSelection() {
    const Block b = selectedBlock(m_view, m_model);
    if (b.isEmpty())
        return;
    for (int r = b.top; r <= b.bottom; ++r)
        for (int c = b.left; c <= b.right; ++c)
            m_model->setQuantity(r, c, 0);
    m_typing = false;
    save(rowsBut(b, m_view->currentIndex().row()));
}

void DaySheet::copySelection() {
    const Block b = selectedBlock(m_view, m_model);
    if (b.isEmpty())
        return;
    QStringList lines;
    for (int r = b.top; r <= b.bottom; ++r) {
        QStringList cells;
        for (int c = b.left; c <= b.right; ++c) {
            const int q = m_model->quantity(r, c);
            cells << (q ? QString::number(q) : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

namespace {

// A pasted cell: blank, or a quantity an order takes (spreadsheets may group the digits
// with blanks). Nothing else.
std::optional<int> pastedQuantity(const QString& cell) {
    QString digits;
    for (QChar c : cell)
        if (!c.isSpace())
            digits += c;
    if (digits.isEmpty())
        return 0;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool read = false;
    const qlonglong quantity = digits.toLongLong(&read);
    if (!read || !orders::quantityAllowed(quantity))
        return std::nullopt;
    return int(quantity);
}

} // namespace

void DaySheet::paste() {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    QString text = QApplication::clipboard()->text();
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return;
    const Block at = selectedBlock(m_view, m_model);
    const int top = at.isEmpty() ? current.row() : at.top;
    const int left = at.isEmpty() ? current.column() : at.left;
    std::vector<std::vector<int>> block;
    QString refused;
    int width = 0;
    for (const QString& line : lines) {
        std::vector<int> values;
        for (const QString& cell : line.split(QLatin1Char('\t'))) {
            const std::optional<int> q = pastedQuantity(cell);
            if (!q && refused.isEmpty())
                refused = cell.trimmed();
            values.push_back(q.value_or(0));
        }
        width = std::max(width, int(values.size()));
        block.push_back(std::move(values));
    }
    QString why;
    if (!refused.isEmpty())
        why = QStringLiteral("В таблицу вставляются только целые числа от 0 до %1, а «%2» не "
                             "такое число. Ничего не вставлено.")
                  .arg(orders::largestQuantity)
                  .arg(refused);
    else if (top + int(block.size()) > m_model->rowCount() ||
             left + width > m_model->placeColumns())
        why = QStringLiteral("Блок из %1 строк и %2 столбцов не помещается в таблицу с этой "
                             "ячейки. Ничего не вставлено.")
                  .arg(block.size())
                  .arg(width);
    if (!why.isEmpty()) {
        auto task = tell(m_look.caption, why);
        Q_UNUSED(task); // the box is awaited on its own; nothing was changed
        return;
    }
    for (int r = 0; r < int(block.size()); ++r)
        for (int c = 0; c < int(block[r].size()); ++c)
            m_model->setQuantity(top + r, left + c, block[r][c]);
    m_typing = false;
    const Block pasted{top, left, top + int(block.size()) - 1, left + width - 1};
    m_view->selectionModel()->select(QItemSelection(m_model->index(pasted.top, pasted.left),
                                                    m_model->index(pasted.bottom, pasted.right)),
                                     QItemSelectionModel::ClearAndSelect);
    save(rowsBut(pasted, current.row()));
}

void DaySheet::recall() {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const auto at = m_recall.find(m_model->row(current.row()).shop);
    if (at == m_recall.end())
        return;
    for (int c = 0; c < m_model->placeColumns(); ++c)
        m_model->setQuantity(current.row(), c, at->second[m_model->placeOf(c)]);
    m_typing = false;
}

// "Как в прошлый раз": the current row takes the quantities of the shop's latest order
// before the sheet's day, at the places their products stand at now. The row is then
// changed, and saved as it is left.
QCoro::Task<void> DaySheet::fillAsLastTime() {
    QPointer<DaySheet> self = this;
    const QString title = QStringLiteral("Как в прошлый раз");
    const QModelIndex current = m_view->currentIndex();
    if (m_saving || !current.isValid())
        co_return;
    const int r = current.row();
    const QString shop = m_model->row(r).shop;
    orders::EarlierOrder earlier;
    bool found = false;
    const StoreError read = orders::lastOrderBefore(shop, m_window.data, m_window, earlier, found);
    if (read.failed()) {
        co_await warn(Warning::ReadError, read, word(Table::Nezaj));
        co_return;
    }
    if (!found) {
        const QString text = QStringLiteral("У магазина %1 нет заявок до %2: количества не "
                                            "изменены.")
                                 .arg(shop, dayText(m_window.data));
        QCoro::Task<void> told = tell(title, text);
        co_await told;
        co_return;
    }
    for (int c = 0; c < m_model->placeColumns(); ++c)
        m_model->setQuantity(
            r, c, int(earlier.quantities.quantity[m_model->placeOf(c)].rounded(0).units()));
    m_typing = false;
    if (!earlier.quantities.leftOut.isEmpty()) {
        const QString text =
            QStringLiteral("Количества взяты из заявки за %1. Изделий, которых "
                           "больше нет в списке изделий, в таблице нет: %2.")
                .arg(dayText(earlier.date), earlier.quantities.leftOut.join(QStringLiteral(", ")));
        QCoro::Task<void> told = tell(title, text);
        co_await told;
    }
    if (self)
        m_view->setFocus();
}

// ---- saving -------------------------------------------------------------------------

std::vector<int> DaySheet::changedRows() const {
    std::vector<int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->isChanged(r))
            rows.push_back(r);
    return rows;
}

void DaySheet::save(std::vector<int> rows) {
    if (rows.empty())
        return;
    m_queue.insert(m_queue.end(), rows.begin(), rows.end());
    if (m_saving)
        return;
    auto task = saveQueued();
    Q_UNUSED(task); // runs on by itself; the window does not close while it runs
}

QCoro::Task<void> DaySheet::saveQueued() {
    QPointer<DaySheet> self = this;
    m_saving = true;
    while (!m_queue.empty()) {
        std::vector<int> rows = std::exchange(m_queue, {});
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        co_await saveRows(std::move(rows));
        if (!self)
            co_return;
    }
    m_saving = false;
    showCounts();
    if (std::exchange(m_reloadWanted, false))
        co_await reloadShown();
}

QCoro::Task<void> DaySheet::saveRows(std::vector<int> rows) {
    QPointer<DaySheet> self = this;
    std::vector<int> toDelete;
    std::vector<int> toWrite;
    for (int r : rows) {
        if (r >= m_model->rowCount() || !m_model->isChanged(r))
            continue;
        const SheetRow& row = m_model->row(r);
        if (!row.isBlank() || !m_look.deletesBlankRows)
            toWrite.push_back(r);
        else if (row.order)
            toDelete.push_back(r);
    }
    if (!toDelete.empty()) {
        QStringList shops;
        for (int r : toDelete)
            shops << QStringLiteral("«%1»").arg(m_model->row(r).shop);
        const int answer = co_await ask(m_look.caption, deleteQuestion(shops));
        if (!self)
            co_return;
        for (int r : toDelete) {
            SheetRow row = m_model->row(r);
            if (answer != Button::Yes) {
                row.quantity = row.stored(); // the record stays as it is
                m_model->replaceRow(r, std::move(row));
                continue;
            }
            const bool deleted = co_await deleteRow(row);
            if (!self)
                co_return;
            if (deleted) {
                row.forget();
                m_model->replaceRow(r, std::move(row));
            }
        }
    }
    for (int r : toWrite) {
        co_await writeRow(r);
        if (!self)
            co_return;
    }
}

QString DaySheet::deleteQuestion(const QStringList& shops) const {
    return shops.size() == 1
               ? QStringLiteral("Удалить заявку магазина %1 на %2 вместе с её строками?")
                     .arg(shops.first(), dayText(m_window.data))
               : QStringLiteral("Удалить заявки магазинов %1 на %2 вместе с их строками?")
                     .arg(shops.join(QStringLiteral(", ")), dayText(m_window.data));
}

QCoro::Task<bool> DaySheet::deleteRow(SheetRow row) {
    // Held by this call: the sheet may close while a delete waits for its tables.
    const Parameters places = m_window;
    const SaveAlongside keepLines = orders::keepLinesOfTheDay(places);
    const Record order = *row.order;
    const int result = co_await deleteRecord(order, keepLines);
    co_return result == Integrity::Done;
}

QCoro::Task<bool> DaySheet::writeRow(int r) {
    QPointer<DaySheet> self = this;
    SheetRow row = m_model->row(r);
    const std::array<int, placeCount + 1> typed = row.quantity;
    // The order as the order form saves it: the shop with its region and packaging flag,
    // the day, the quantities; its lines replaced in the same transaction.
    Record order = row.order ? *row.order : Record(Table::Nezaj);
    order.setText(NEZ::MAGAZIN, row.shop);
    order.setText(NEZ::REGION, row.region);
    order.setNumber(NEZ::DATA, m_window.data);
    order.setNumber(NEZ::UPAKOVKA, row.packed);
    for (int c = 0; c < m_model->placeColumns(); ++c)
        order.setNumber(NEZ::SHTUK, typed[m_model->placeOf(c)], m_model->placeOf(c));

    QCoro::Task<orders::OrderSave> saving = orders::saveOrderAsking(order, m_window);
    const orders::OrderSave saved = co_await saving;
    if (!self)
        co_return false;
    QCoro::Task<int> result = rowSaved(saved, order, row.order.has_value());
    const int outcome = co_await result;
    if (!self || outcome == Integrity::Failed)
        co_return false;
    if (outcome == Integrity::Changed)
        m_recall[row.shop] = typed; // the recall key brings the typing back
    row.takeOrder(order);
    row.quantity = row.stored();
    row.mark.clear(); // changed since it was made or saved on the web
    m_model->replaceRow(r, std::move(row));
    co_return outcome == Integrity::Done;
}

// What the saving of a row's order came to: Done (the order is in `order`, watched),
// Changed (another station's order of the shop's day is in `order`, watched, after
// warning 38) or Failed (after its warning).
QCoro::Task<int> DaySheet::rowSaved(orders::OrderSave saved, Record& order, bool stored) {
    Store& store = Store::instance();
    switch (saved.outcome) {
    case orders::OrderSaved::Saved:
        if (!stored)
            std::ignore = store.watch(order); // a record just written
        co_return Integrity::Done;
    case orders::OrderSaved::AlreadyOrdered:
    case orders::OrderSaved::Changed: {
        // Another station has taken this shop's order of the day, or written it: that
        // order is shown, the typing kept for the recall key.
        Record other(Table::Nezaj);
        bool found = false;
        StoreError read;
        if (saved.outcome == orders::OrderSaved::Changed) {
            std::ignore = store.watch(other);
            read = store.reget(other, order.rowId());
            found = !read.failed();
        } else {
            read =
                orders::findOrder(order.text(NEZ::MAGAZIN), order.number(NEZ::DATA), other, found);
            std::ignore = store.watch(other); // a record just read
        }
        if (!found) {
            QCoro::Task<int> shown = warn(Warning::ReadError, read, word(Table::Nezaj));
            co_await shown;
            co_return Integrity::Failed;
        }
        QCoro::Task<int> shown = warn(Warning::ChangedElsewhere, {});
        co_await shown;
        order = other;
        co_return Integrity::Changed;
    }
    case orders::OrderSaved::QuantityRefused: {
        QCoro::Task<void> told = tell(m_look.caption, orders::quantityRule());
        co_await told;
        co_return Integrity::Failed;
    }
    case orders::OrderSaved::LateRefused: {
        QCoro::Task<void> told = tell(m_look.caption, saved.error.text);
        co_await told;
        co_return Integrity::Failed;
    }
    case orders::OrderSaved::DayClosed:
        co_return Integrity::Failed; // asked, and declined
    case orders::OrderSaved::CouldNotBegin:
    case orders::OrderSaved::Failed:
        break;
    }
    QCoro::Task<void> told = orders::warnNotSaved(saved, stored);
    co_await told;
    co_return Integrity::Failed;
}

// ---- the window ---------------------------------------------------------------------

bool DaySheet::event(QEvent* e) {
    // An MDI child is activated as a whole: its frame tells when; a top-level sheet is
    // told itself.
    if (e->type() == QEvent::Show && !m_watchingFrame) {
        m_watchingFrame = true;
        if (auto* child = qobject_cast<QMdiSubWindow*>(outerWindow(this)))
            connect(child, &QMdiSubWindow::windowStateChanged, this,
                    [this](Qt::WindowStates before, Qt::WindowStates now) {
                        const bool was = before & Qt::WindowActive;
                        const bool is = now & Qt::WindowActive;
                        if (was && !is)
                            windowLeft();
                        else if (!was && is)
                            windowEntered();
                    });
    }
    if (!qobject_cast<QMdiSubWindow*>(outerWindow(this))) {
        if (e->type() == QEvent::WindowDeactivate)
            windowLeft();
        else if (e->type() == QEvent::WindowActivate)
            windowEntered();
    }
    return QWidget::event(e);
}

void DaySheet::windowLeft() {
    m_wasInactive = true;
    // Leaving the window leaves the row too: what another window shows is then saved.
    const QModelIndex current = m_view->currentIndex();
    if (!m_saving && !m_mayClose && current.isValid() && m_model->isChanged(current.row()))
        save({current.row()});
}

void DaySheet::windowEntered() {
    if (!std::exchange(m_wasInactive, false))
        return;
    // Another window or station may have changed the orders meanwhile.
    if (m_saving) {
        m_reloadWanted = true;
        return;
    }
    auto task = reloadShown();
    Q_UNUSED(task);
}

bool DaySheet::readsTable(Table t) const {
    return t == Table::Magazin || t == Table::Region || t == Table::Nezaj || t == Table::Postsdel;
}

void DaySheet::onTableChanged(Table t) {
    if (!readsTable(t))
        return;
    if (!m_changes->isActive())
        m_changes->start();
}

void DaySheet::applyChanges() {
    if (m_mayClose)
        return;
    // A question or warning of a save is open: read again once the saves are done.
    if (m_saving) {
        m_reloadWanted = true;
        return;
    }
    auto task = reloadShown(true);
    Q_UNUSED(task);
}

QCoro::Task<void> DaySheet::reloadShown(bool keepTyping) {
    QPointer<DaySheet> self = this;
    // The cell being typed into, by its shop and column, and what was typed so far.
    const QModelIndex current = m_view->currentIndex();
    const QString shop = current.isValid() ? m_model->row(current.row()).shop : QString();
    const bool typing = m_typing;
    const QString typed = m_typed;
    const int cellBefore = m_cellBefore;
    if (const StoreError read = reload(); read.failed()) {
        co_await warn(Warning::ReadError, read, word(m_unread));
        if (self)
            outerWindow(this)->close();
        co_return;
    }
    const QModelIndex now = m_view->currentIndex();
    if (keepTyping && now.isValid() && now.column() == current.column() &&
        m_model->row(now.row()).shop == shop) {
        m_typing = typing;
        m_typed = typed;
        m_cellBefore = cellBefore;
    }
}

QCoro::Task<bool> DaySheet::leaveRows() {
    QPointer<DaySheet> self = this;
    // The rows shown are left: what was typed in them is saved first.
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid() && m_model->isChanged(current.row()))
        save({current.row()});
    while (m_saving) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (!self)
            co_return false;
    }
    co_return changedRows().empty();
}

QCoro::Task<void> DaySheet::regionChosen(int index) {
    QPointer<DaySheet> self = this;
    if (index == m_regionShown)
        co_return;
    const bool left = co_await leaveRows();
    if (!self)
        co_return;
    if (!left) {
        m_regions->setCurrentIndex(m_regionShown); // unsaved typing stays in view
        co_return;
    }
    m_regionShown = index;
    m_window.reg = index > 0 ? m_regions->itemText(index) : QString();
    co_await reloadShown();
}

void DaySheet::closeEvent(QCloseEvent* e) {
    if (m_mayClose) {
        e->accept();
        return;
    }
    if (m_saving) {
        e->ignore(); // a question or warning of a save is open
        return;
    }
    if (changedRows().empty()) {
        e->accept();
        return;
    }
    e->ignore();
    // Asked once this close has been refused: the window closes itself afterwards, or
    // stays if the user goes back to the rows; whoever closed it waits for which.
    closeDeferred(this);
    QTimer::singleShot(0, this, [this] {
        auto task = closeAsked();
        Q_UNUSED(task);
    });
}

QCoro::Task<void> DaySheet::closeAsked() {
    QPointer<DaySheet> self = this;
    const std::vector<int> rows = changedRows();
    QStringList shops;
    for (int r : rows)
        shops << QStringLiteral("«%1»").arg(m_model->row(r).shop);
    m_saving = true; // no second question while this one is open
    const QString question = m_look.unsavedQuestion.arg(shops.join(QStringLiteral(", ")));
    QCoro::Task<int> asked = askOrCancel(m_look.caption, question);
    const int answer = co_await asked;
    if (!self)
        co_return;
    m_saving = false;
    if (answer == Button::Cancel) {
        closeAbandoned(this); // back to the rows, their typing kept
        m_view->setFocus();
        co_return;
    }
    if (answer == Button::Yes) {
        save(rows);
        while (m_saving) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            if (!self)
                co_return;
        }
        if (!changedRows().empty()) {
            closeAbandoned(this); // a row was not saved: it stays in view with its typing
            co_return;
        }
    } else {
        for (int r : rows) { // the typing is given up
            SheetRow row = m_model->row(r);
            row.quantity = row.stored();
            m_model->replaceRow(r, std::move(row));
        }
    }
    m_mayClose = true;
    outerWindow(this)->close();
}

QCoro::Task<void> runSheet(std::vector<Table> tables, std::function<DaySheet*()> make) {
    TableUse use(std::move(tables));
    co_await use.open();
    QPointer<DaySheet> sheet = make();
    const QString section = sheet->look().positionSection;
    if (const StoreError read = sheet->reload(); read.failed()) {
        co_await warn(Warning::ReadError, read, word(sheet->unreadTable()));
        delete sheet;
        co_return;
    }
    openChild(sheet);
    restorePosition(sheet, section, true);
    sheet->setFocus();
    co_await untilClosed(sheet);
    if (sheet)
        savePosition(sheet, section);
}

QCoro::Task<void> runDaySheet(Parameters window) {
    // Not a coroutine itself: the sheet is made from the copy the maker holds.
    return runSheet({Table::Magazin, Table::Region, Table::Nezaj, Table::Prais, Table::Istorija,
                     Table::Nastroj, Table::Postsdel},
                    [window = std::move(window)] { return new DaySheet(window); });
}

QCoro::Task<void> daySheetScreen() {
    QCoro::Task<std::optional<std::int64_t>> asking = askGuardedOrdersDay(dates::today());
    const std::optional<std::int64_t> day = co_await asking;
    // Guarded as the daily orders list is.
    if (!day)
        co_return;
    Parameters window;
    window.data = *day;
    co_await loadProductPlaces(window);
    co_await runDaySheet(window);
}

} // namespace lurm
