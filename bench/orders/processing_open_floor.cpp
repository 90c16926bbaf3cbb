// The processing list's opening against its floor (processing_open_floor.h).
//
// The list: the screen's list window started as the menu starts it once the day is
// chosen, until it shows its first page. The floor does the same reading at its best: the
// page of the day's lines in shop order, the day's last line (where the list's thumb
// stands) and the day's totals by product, each one prepared statement of a connection
// kept open (the store's cache size, warm), the totals added to their product places, and
// the page shown in a plain QTableView above a label with the count, in a window of the
// list window's size.

#include "processing_open_floor.h"

#include "bench_support.h"
#include "data/open.h"
#include "data/sqlite/sqlite_store.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "layouts/processing_list.h"
#include "screens/processing.h"
#include "shell/windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <cstdio>
#include <memory>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <vector>

namespace lurm::bench {

namespace {

constexpr int pageRows = 20;

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// --- the list ---------------------------------------------------------------------------

QCoro::Task<void> runProcessing(std::shared_ptr<Parameters> window) {
    co_await runList(processingList(*window));
}

LayoutWindow* shownList() {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (LayoutWindow* w : top->findChildren<LayoutWindow*>())
            if (w->description().module == layout::moduleOf(layout::processingList) && !isClosed(w))
                return w;
    return nullptr;
}

int shownRows(LayoutWindow* w) {
    auto* list = w->control<QTableView>(1);
    return list && list->model() ? list->model()->rowCount() : 0;
}

// The number under the list, "ВСЕГО :", once the totals are in.
QString shownCount(LayoutWindow* w) {
    if (auto* e = w->control<QLineEdit>(layout::processingCount))
        return e->text().trimmed();
    if (auto* l = w->control<QLabel>(layout::processingCount))
        return l->text().trimmed();
    return {};
}

// The list window once it shows its rows and the day's count.
LayoutWindow* waitForList() {
    QElapsedTimer t;
    t.start();
    LayoutWindow* list = nullptr;
    while (!(list = shownList()) || shownRows(list) == 0 || shownCount(list).isEmpty()) {
        if (t.elapsed() > 10000)
            fail("the processing list did not show its lines");
        QCoreApplication::processEvents();
    }
    return list;
}

void closeList(LayoutWindow* w) {
    outerWindow(w)->close();
    while (runningScreens() > 0)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The size of the list's window as it opened last: the floor paints as many pixels.
QSize listWindowSize;

double listOpen(const Parameters& window) {
    auto own = std::make_shared<Parameters>(window);
    QElapsedTimer t;
    t.start();
    startScreen([own] { return runProcessing(own); });
    LayoutWindow* list = waitForList();
    settle();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    listWindowSize = outerWindow(list)->size();
    closeList(list);
    return ms;
}

// --- the floor --------------------------------------------------------------------------

class Floor {
public:
    Floor(const QString& dir, const Parameters& window) : m_window(window) {
        const QByteArray lines =
            QDir(dir).filePath(SqliteStore::instance().fileName(Table::Prais)).toUtf8();
        if (sqlite3_open_v2(lines.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            fail("opening the lines for the floor");
        sqlite3_exec(m_db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
        const char* columns = "SELECT id, ver, data, region, magazin, lurm, shtuk FROM prais "
                              "WHERE data = ?1 ORDER BY magazin_fold";
        m_page = prepare(QByteArray(columns) + ", data, id LIMIT 21");
        m_last = prepare(QByteArray(columns) + " DESC, data DESC, id DESC LIMIT 1");
        m_totals = prepare("SELECT lurm_fold, sum(shtuk), count(*) FROM prais WHERE data = ?1 "
                           "GROUP BY lurm_fold");
        for (int place = 1; place <= placeCount; ++place)
            if (!window.izd[place].isEmpty())
                m_places.insert(foldKey(window.izd[place]), place);
    }
    ~Floor() {
        for (sqlite3_stmt* s : {m_page, m_last, m_totals})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    double open() {
        QElapsedTimer t;
        t.start();
        QWidget top;
        auto* layout = new QVBoxLayout(&top);
        auto* view = new QTableView;
        auto* count = new QLabel;
        layout->addWidget(view);
        layout->addWidget(count);
        QStandardItemModel model(0, 3);
        run(m_page, [&] {
            QList<QStandardItem*> row;
            for (int c : {4, 5, 6})
                row << new QStandardItem(text(m_page, c));
            model.appendRow(row);
        });
        std::int64_t lastId = 0;
        run(m_last, [&] { lastId = sqlite3_column_int64(m_last, 0); });
        std::array<std::int64_t, placeCount + 1> pieces{};
        std::int64_t lines = 0;
        run(m_totals, [&] {
            lines += sqlite3_column_int64(m_totals, 2);
            if (const int place = m_places.value(text(m_totals, 0)); place > 0)
                pieces[std::size_t(place)] += sqlite3_column_int64(m_totals, 1);
        });
        count->setText(QString::number(lines));
        view->setModel(&model);
        top.resize(listWindowSize);
        top.show();
        settle();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (model.rowCount() < pageRows || lastId == 0 || lines == 0)
            fail("the floor read nothing");
        return ms;
    }

private:
    sqlite3_stmt* prepare(const QByteArray& sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(m_db));
        return s;
    }
    template <typename Row> void run(sqlite3_stmt* s, const Row& row) {
        sqlite3_bind_int64(s, 1, m_window.data);
        while (sqlite3_step(s) == SQLITE_ROW)
            row();
        sqlite3_reset(s);
    }
    static QString text(sqlite3_stmt* s, int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                 sqlite3_column_bytes(s, c));
    }

    Parameters m_window;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_page = nullptr;
    sqlite3_stmt* m_last = nullptr;
    sqlite3_stmt* m_totals = nullptr;
    QHash<QString, int> m_places;
};

} // namespace

void processingOpenAgainstFloor(const QString& dir, const Parameters& window, int samples) {
    useTablesIn(dir);
    // Held open throughout, as the day's other windows hold them, so that what is measured
    // is the list, not the attaching of its file.
    TableUse tables({Table::Prais});
    QCoro::waitFor(tables.open());
    Floor floor(dir, window);
    listOpen(window); // the first touch of the window's code and the file's pages
    floor.open();
    std::vector<double> list, plain;
    for (int i = 0; i < samples; ++i) {
        if (i % 2 == 0) {
            list.push_back(listOpen(window));
            plain.push_back(floor.open());
        } else {
            plain.push_back(floor.open());
            list.push_back(listOpen(window));
        }
    }
    std::printf("processing list open (%dx%d)  list %8.3f ms   floor %8.3f ms\n",
                listWindowSize.width(), listWindowSize.height(), median(list), median(plain));
    goal("orders.processing_open/floor", median(list) / median(plain), 1.3);
    tables.release();
}

} // namespace lurm::bench
