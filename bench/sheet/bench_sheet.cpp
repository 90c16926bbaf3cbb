// Day sheet benchmark: the sheet of one day for 500 shops and 30 products.
//
//   open    opening the sheet over 1,000,000 stored order lines (100,000 orders) against
//           opening it over 1,000 lines (100 orders), for the same day of 100 orders, and
//           against the floor: the same shops and orders read through the plain SQLite C
//           API and shown in a plain QTableView with its totals row, of the same size
//   save    leaving a changed row (the shop's order and its ten lines written) against
//           the same change of another shop's order written through the plain C API in
//           one transaction (plain_sqlite.h)
//   scroll  one page down in the sheet against one page down in a plain QTableView over
//           an in-memory model of the same rows, columns and texts (the floor)
//
//   bench_sheet [DATA_DIR]
//
// DATA_DIR keeps the generated files between runs. Every goal is a ratio of medians
// measured side by side in this run.

#include "bench_support.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/places.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "generate.h"
#include "layouts/order_form.h"
#include "orders/orders.h"
#include "plain_sqlite.h"
#include "screens/daily_orders.h"
#include "screens/day_sheet.h"
#include "screens/day_sheet_model.h"
#include "shell/windows.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>
#include <tuple>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

constexpr int shops = 500;
constexpr int ordersOfTheDay = 100; // the day the sheet shows: 100 of the 500 shops ordered
constexpr int linesPerOrder = 10;
const std::int64_t sheetDay = generate::dayNumber(400);

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

double micros(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1000.0;
}

class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    int below(int n) {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return int(m_state % std::uint32_t(n));
    }

private:
    std::uint32_t m_state;
};

// An order of `shop` on `day` for ten of the thirty products, as the order form writes it.
Record makeOrder(int shop, std::int64_t day, Random& random) {
    Record order(Table::Nezaj);
    order.setNumber(NEZ::DATA, day);
    order.setText(NEZ::MAGAZIN, generate::shopName(shop));
    order.setText(NEZ::REGION, generate::regionOfShop(shop));
    order.setNumber(NEZ::UPAKOVKA, shop % 3 == 0 ? 1 : 0);
    int placed = 0;
    while (placed < linesPerOrder) {
        const int place = 1 + random.below(placeCount);
        if (order.number(NEZ::SHTUK, place) != 0)
            continue;
        order.setNumber(NEZ::SHTUK, 1 + random.below(120), place);
        ++placed;
    }
    return order;
}

Parameters placesOfTheDay() {
    Parameters window;
    window.data = sheetDay;
    QCoro::waitFor(loadProductPlaces(window));
    return window;
}

// The bakery with `history` orders before the sheet's day (500 shops a day), and the
// sheet's day itself; the data is kept when it is already there.
void prepare(const QString& dir, int history) {
    QDir().mkpath(dir);
    SqliteStore& store = useTablesIn(dir);
    // The orders tell: the benchmark's saves change lines, never the number of orders.
    const std::int64_t wanted = std::int64_t(history + ordersOfTheDay) * linesPerOrder;
    if (recordsIn(Table::Nezaj) == history + ordersOfTheDay)
        return;
    for (Table t : allTables)
        QFile::remove(QDir(dir).filePath(store.fileName(t)));
    QElapsedTimer clock;
    clock.start();
    StoreError generated = generate::fillTable(Table::Lurm, generate::productCount);
    if (!generated)
        generated = generate::fillTable(Table::Region, generate::regionCount);
    if (!generated)
        generated = generate::fillTable(Table::Magazin, shops);
    if (generated)
        fail("generating the reference tables", generated);
    const Parameters places = placesOfTheDay();
    for (Table t : {Table::Nezaj, Table::Prais}) {
        StoreError created = store.create(t);
        if (!created)
            created = store.open(t);
        if (created)
            fail("creating the order tables", created);
    }
    if (const StoreError e = store.begin({Table::Nezaj, Table::Prais}, 10000))
        fail("beginning", e);
    Random random(7);
    auto write = [&](int shop, std::int64_t day) {
        Record order = makeOrder(shop, day, random);
        if (const StoreError e = store.add(order))
            fail("adding an order", e);
        for (Record& line : orders::linesOf(order, places))
            if (const StoreError e = store.add(line))
                fail("adding a line", e);
    };
    for (int k = 0; k < history; ++k)
        write(k % shops, generate::dayNumber(k / shops));
    for (int shop = 0; shop < ordersOfTheDay; ++shop)
        write(shop, sheetDay);
    if (const StoreError e = store.commit())
        fail("committing", e);
    std::ignore = store.close(Table::Nezaj);
    std::ignore = store.close(Table::Prais);
    std::printf("generated %lld lines in %lld ms\n", static_cast<long long>(wanted),
                static_cast<long long>(clock.elapsed()));
}

// The tables a sheet uses, held open as another window of the frame would hold them, so
// that what is measured is the sheet, not the attaching of files.
struct Tables {
    TableUse use{{Table::Magazin, Table::Region, Table::Nezaj, Table::Prais, Table::Lurm}};
    Tables() { QCoro::waitFor(use.open()); }
};

DaySheet* shownSheet() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sheet = w->findChild<DaySheet*>(); sheet && !isClosed(sheet))
            return sheet;
    return nullptr;
}

// Opens the sheet as the menu's screen does after its dialog, shown and painted.
DaySheet* openSheet(const Parameters& window) {
    startScreen([window] { return runDaySheet(window); });
    settle();
    DaySheet* sheet = shownSheet();
    if (!sheet)
        fail("opening the sheet");
    return sheet;
}

void closeSheet(DaySheet* sheet) {
    outerWindow(sheet)->close();
    while (runningScreens() > 0)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double measureOpen(const QString& dir, int samples) {
    useTablesIn(dir);
    Tables tables;
    const Parameters window = placesOfTheDay();
    closeSheet(openSheet(window)); // first touch of the file's pages
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer t;
        t.start();
        DaySheet* sheet = openSheet(window);
        times.push_back(micros(t));
        if (sheet->model()->rowCount() != shops)
            fail("the sheet shows the wrong shops");
        closeSheet(sheet);
    }
    return median(times);
}

// --- opening against the floor ------------------------------------------------------------

// The floor's sheet: shops down, the places and the row's total across, in memory.
class SheetFloorModel : public QAbstractTableModel {
public:
    SheetFloorModel(QStringList shops, int columns, std::vector<QString> cells)
        : m_shops(std::move(shops)), m_columns(columns), m_cells(std::move(cells)) {}
    int rowCount(const QModelIndex& = {}) const override { return int(m_shops.size()); }
    int columnCount(const QModelIndex& = {}) const override { return m_columns; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role == Qt::DisplayRole)
            return m_cells[std::size_t(i.row() * m_columns + i.column())];
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? QVariant(s + 1) : QVariant(m_shops.value(s));
    }

private:
    QStringList m_shops;
    int m_columns;
    std::vector<QString> m_cells;
};

struct SheetShape {
    int columns = 0; // the places and the total
    QSize size;      // of the sheet's window
};

// What the sheet reads and shows, at its best: every shop in name order and the day's
// orders by plain SQL (every column taken out), the cells and the totals row worked out,
// and both shown in plain table views in a window of the sheet's size.
double openFloor(PlainSqlite& sql, const SheetShape& shape) {
    QElapsedTimer t;
    t.start();
    QStringList shops;
    QHash<QString, int> rowOf;
    sqlite3_stmt* s = sql.statement("SELECT * FROM mag.magazin ORDER BY magazin_fold, id");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString shop = QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(s, 3)), sqlite3_column_bytes(s, 3));
        for (int c = 4; c < sqlite3_column_count(s); ++c)
            std::ignore = sqlite3_column_text(s, c);
        rowOf.insert(shop, int(shops.size()));
        shops << shop;
    }
    const int places = shape.columns - 1;
    std::vector<std::int64_t> quantity(std::size_t(shops.size() * places));
    s = sql.statement("SELECT * FROM nez.nezaj WHERE data = ?1");
    PlainSqlite::bind(s, 1, sheetDay);
    constexpr int firstQuantityColumn = 6; // id, ver, data, region, magazin, upakovka
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int row = rowOf.value(QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(s, 4)), sqlite3_column_bytes(s, 4)));
        for (int p = 0; p < places; ++p)
            quantity[std::size_t(row * places + p)] =
                sqlite3_column_int64(s, firstQuantityColumn + p);
    }
    std::vector<QString> cells(std::size_t(shops.size() * shape.columns));
    std::vector<QString> totalsRow(std::size_t(shape.columns));
    std::vector<std::int64_t> totals(std::size_t(shape.columns));
    for (int r = 0; r < shops.size(); ++r) {
        std::int64_t rowTotal = 0;
        for (int p = 0; p < places; ++p)
            if (const std::int64_t q = quantity[std::size_t(r * places + p)]) {
                cells[std::size_t(r * shape.columns + p)] = QString::number(q);
                rowTotal += q;
                totals[std::size_t(p)] += q;
            }
        totals[std::size_t(places)] += rowTotal;
        if (rowTotal)
            cells[std::size_t(r * shape.columns + places)] = QString::number(rowTotal);
    }
    for (int c = 0; c < shape.columns; ++c)
        totalsRow[std::size_t(c)] = QString::number(totals[std::size_t(c)]);
    SheetFloorModel model(shops, shape.columns, std::move(cells));
    SheetFloorModel totalsModel({QStringLiteral("Итого")}, shape.columns, std::move(totalsRow));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new QTableView;
    view->setModel(&model);
    auto* totalsView = new QTableView;
    totalsView->setModel(&totalsModel);
    totalsView->setFixedHeight(2 * view->verticalHeader()->defaultSectionSize());
    layout->addWidget(view);
    layout->addWidget(totalsView);
    window.resize(shape.size);
    window.show();
    settle();
    const double us = micros(t);
    window.close();
    return us;
}

double measureOpenFloor(const QString& dir, const SheetShape& shape, int samples) {
    PlainSqlite sql(dir);
    sql.attach(dir, "MAGAZIN.db", "mag");
    std::ignore = openFloor(sql, shape); // first touch of the file's pages
    std::vector<double> times;
    for (int i = 0; i < samples; ++i)
        times.push_back(openFloor(sql, shape));
    return median(times);
}

// The sheet's columns and window size, from a sheet opened once.
SheetShape sheetShape(const QString& dir) {
    useTablesIn(dir);
    Tables tables;
    DaySheet* sheet = openSheet(placesOfTheDay());
    const SheetShape shape{sheet->model()->columnCount(), outerWindow(sheet)->size()};
    closeSheet(sheet);
    return shape;
}

void key(QWidget* to, int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, m, text);
    QApplication::sendEvent(to, &press);
}

// --- saving a row against confirming the order form --------------------------------------

struct SaveBench {
    Parameters window = placesOfTheDay();
    DaySheet* sheet = openSheet(window);
    std::vector<double> sheetTimes, plainTimes;
    int value = 11;

    ~SaveBench() { closeSheet(sheet); }

    // Shop 1's row: its first place changed, then the row left (timed), then back to it.
    void sheetSave() {
        QTableView* view = sheet->sheet();
        view->setCurrentIndex(sheet->model()->index(1, 0));
        const QString typed = QString::number(value);
        for (QChar c : typed)
            key(view, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QElapsedTimer t;
        t.start();
        key(view, Qt::Key_Down);
        while (sheet->isSaving())
            QCoreApplication::processEvents();
        sheetTimes.push_back(micros(t));
        if (sheet->model()->isChanged(1))
            fail("the sheet did not save its row");
    }

    // Shop 2's order changed the same way, written through the plain C API (timed).
    void plainChange(PlainOrders& plain) {
        Record order(Table::Nezaj);
        order.setText(NEZ::MAGAZIN, generate::shopName(2));
        order.setNumber(NEZ::DATA, sheetDay);
        if (const StoreError e = Store::instance().get(order, NEZ::MAG_KEY))
            fail("reading the order for the plain change", e);
        // The sheet's first column, as sheetSave changes it.
        order.setNumber(NEZ::SHTUK, value, sheet->model()->placeOf(0));
        const std::vector<Record> lines = orders::linesOf(order, window);
        QElapsedTimer t;
        t.start();
        plain.change(order, lines);
        plainTimes.push_back(micros(t));
    }
};

// --- scrolling against the floor ----------------------------------------------------------

// The floor: the same texts in memory, in a plain table view.
class FloorModel : public QAbstractTableModel {
public:
    explicit FloorModel(const DaySheetModel& sheet) {
        m_columns = sheet.columnCount();
        for (int c = 0; c < m_columns; ++c)
            m_headers << sheet.headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < sheet.rowCount(); ++r) {
            m_shops << sheet.headerData(r, Qt::Vertical).toString();
            for (int c = 0; c < m_columns; ++c)
                m_cells << sheet.index(r, c).data().toString();
        }
    }
    int rowCount(const QModelIndex& = {}) const override { return int(m_shops.size()); }
    int columnCount(const QModelIndex& = {}) const override { return m_columns; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role == Qt::DisplayRole)
            return m_cells[i.row() * m_columns + i.column()];
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? m_headers.value(s) : m_shops.value(s);
    }

private:
    int m_columns = 0;
    QStringList m_headers, m_shops, m_cells;
};

// One page down (timed), back to the top when the bottom is reached (not timed).
double pageDown(QTableView* view) {
    if (view->currentIndex().row() + 1 >= view->model()->rowCount()) {
        key(view, Qt::Key_Home, Qt::ControlModifier);
        settle();
    }
    QElapsedTimer t;
    t.start();
    key(view, Qt::Key_PageDown);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return micros(t);
}

} // namespace

int main(int argc, char** argv) {
    programName() = "bench_sheet";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir temp;
    const QString base = args.size() >= 2 ? args[1] : temp.path();
    const QString smallDir = base + QStringLiteral("/sheet-1k");
    const QString largeDir = base + QStringLiteral("/sheet-1m");
    const int history = 1000000 / linesPerOrder - ordersOfTheDay; // 99,900 orders before
    prepare(smallDir, 0);
    prepare(largeDir, history);

    const SheetShape shape = sheetShape(largeDir);
    std::vector<double> openSmall, openLarge, openPlain;
    for (int round = 0; round < 5; ++round) {
        openSmall.push_back(measureOpen(smallDir, 9));
        openLarge.push_back(measureOpen(largeDir, 9));
        openPlain.push_back(measureOpenFloor(largeDir, shape, 9));
    }

    useTablesIn(largeDir);
    double saveSheet = 0, savePlain = 0, scrollSheet = 0, scrollFloor = 0;
    {
        Tables tables;
        {
            PlainSqlite sql(largeDir);
            PlainOrders plain(sql);
            SaveBench save;
            for (int i = 0; i < 25; ++i) {
                save.value = 11 + i % 2;
                if (i % 2 == 0) {
                    save.sheetSave();
                    save.plainChange(plain);
                } else {
                    save.plainChange(plain);
                    save.sheetSave();
                }
            }
            saveSheet = median(save.sheetTimes);
            savePlain = median(save.plainTimes);
        }

        DaySheet* sheet = openSheet(placesOfTheDay());
        QWidget* outer = outerWindow(sheet);
        outer->resize(1200, 800);
        FloorModel floorModel(*sheet->model());
        QTableView floor;
        floor.setModel(&floorModel);
        floor.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        floor.verticalHeader()->setDefaultSectionSize(
            sheet->sheet()->verticalHeader()->defaultSectionSize());
        floor.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        floor.horizontalHeader()->setDefaultSectionSize(
            sheet->sheet()->horizontalHeader()->defaultSectionSize());
        floor.resize(sheet->sheet()->size());
        floor.show();
        settle();
        sheet->sheet()->setCurrentIndex(sheet->model()->index(0, 0));
        floor.setCurrentIndex(floorModel.index(0, 0));
        std::vector<double> sheetTimes, floorTimes;
        for (int i = 0; i < 81; ++i) {
            sheetTimes.push_back(pageDown(sheet->sheet()));
            floorTimes.push_back(pageDown(&floor));
        }
        scrollSheet = median(sheetTimes);
        scrollFloor = median(floorTimes);
        closeSheet(sheet);
    }

    const double small = median(openSmall), large = median(openLarge), plain = median(openPlain);
    std::printf("open    1k %9.1f us   1M %9.1f us   floor %9.1f us\n", small, large, plain);
    std::printf("save    sheet %9.1f us   plain C API %9.1f us\n", saveSheet, savePlain);
    std::printf("scroll  sheet %9.1f us   floor %9.1f us\n", scrollSheet, scrollFloor);
    std::printf("GOAL sheet.open.1M/1k %.2f <= 2\n", large / small);
    std::printf("GOAL sheet.open/floor.1M %.2f <= 2\n", large / plain);
    std::printf("GOAL sheet.save/plain_sqlite.1M %.2f <= 2\n", saveSheet / savePlain);
    std::printf("GOAL sheet.scroll.sheet/floor %.2f <= 1.5\n", scrollSheet / scrollFloor);
    return 0;
}
