// List engine benchmark: a regions list over 1,000,000 records against one over 1,000
// records of the same shape. Measures opening the list, scrolling one row past the
// page, paging down, dragging the thumb to 50 and locating by a typed letter, the
// records read by opening, and the peak memory of each size.
//
//   bench_list [DATA_DIR]
//
// Each size runs in a process of its own, so that its peak memory is its own; the goals
// are ratios of medians measured in the same run. Opening and paging down are measured
// beside their floor too: the same pages read through the plain SQLite C API (the first
// page and the last record; the next page from the last key shown) into a plain model
// shown in the same window.

#include "data/open.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "engine/list_engine.h"
#include "generate.h"
#include "plain_sqlite.h"
#include "screens/regions.h"
#include "shell/window_builder.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <qcoro/qcorotask.h>
#include <sys/resource.h>
#include <tuple>
#include <vector>

using namespace lurm;

namespace {

constexpr int samples = 41;

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

double medianMicros(const std::function<void()>& op) {
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer t;
        t.start();
        op();
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The medians of `product` and `floor` run by turns, so that the machine's load falls on
// both alike.
std::pair<double, double> medianMicrosSideBySide(const std::function<void()>& product,
                                                 const std::function<void()>& floor) {
    std::vector<double> a, b;
    const auto time = [](const std::function<void()>& op, std::vector<double>& into) {
        QElapsedTimer t;
        t.start();
        op();
        into.push_back(double(t.nsecsElapsed()) / 1000.0);
    };
    for (int i = 0; i < samples; ++i) {
        time(product, a);
        time(floor, b);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Opens the regions list on its own window (no frame) and reads its first page.
struct OpenList {
    ListDescription d = regionsList();
    LayoutWindow* window = buildWindow(d.module);
    ListEngine engine{d, Request::None, window};
    OpenList() {
        window->resize(window->sizeHint());
        window->show();
        engine.start();
        settle();
    }
    ~OpenList() {
        window->close();
        delete window;
    }
    // A key as the user presses it, with the new selection it posts handled.
    void key(int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(engine.listControl(), &press);
        QCoreApplication::processEvents();
    }
    void type(const QString& text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(engine.listControl(), &press);
        QCoreApplication::processEvents();
    }
};

// --- the floor -------------------------------------------------------------------------

// The page's texts in memory.
class PageModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return int(m_texts.size()); }
    QVariant data(const QModelIndex& i, int role) const override {
        return role == Qt::DisplayRole ? QVariant(m_texts[i.row()]) : QVariant();
    }
    void setTexts(QStringList texts) {
        beginResetModel();
        m_texts = std::move(texts);
        endResetModel();
    }

private:
    QStringList m_texts;
};

// The regions list done by hand: the same window built, its list control showing pages
// of REGION in key order read through the C API into a plain model.
class PlainList {
public:
    PlainList(lurm::bench::PlainSqlite& sql, int rows) : m_sql(sql), m_rows(rows) {
        const ListDescription d = regionsList();
        m_window = buildWindow(d.module);
        m_window->resize(m_window->sizeHint());
        m_view = m_window->control<QTableView>(d.listControl);
        m_view->setModel(&m_model);
    }
    ~PlainList() { delete m_window; }
    // The first page and the last record (for the scroll bar), shown.
    void open() {
        readPage("SELECT * FROM region ORDER BY region_fold, id LIMIT ?1", nullptr);
        sqlite3_stmt* last =
            m_sql.statement("SELECT * FROM region ORDER BY region_fold DESC, id DESC LIMIT 1");
        std::ignore = m_sql.rows(last);
        m_window->show();
        settle();
    }
    // The page after the one shown.
    void pageDown() {
        readPage("SELECT * FROM region WHERE (region_fold, id) > (?2, ?3) ORDER BY region_fold, "
                 "id LIMIT ?1",
                 &m_lastKey);
        QCoreApplication::processEvents();
    }
    void close() { m_window->close(); }

private:
    struct Key {
        QByteArray fold;
        std::int64_t id = 0;
    };
    void readPage(const char* sql, const Key* after) {
        sqlite3_stmt* s = m_sql.statement(sql);
        sqlite3_bind_int(s, 1, m_rows);
        if (after) {
            sqlite3_bind_text(s, 2, after->fold.constData(), int(after->fold.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(s, 3, after->id);
        }
        QStringList texts;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // id, ver, region, region_fold
            texts << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)),
                                       sqlite3_column_bytes(s, 2));
            m_lastKey = {QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)),
                                    sqlite3_column_bytes(s, 3)),
                         sqlite3_column_int64(s, 0)};
        }
        if (texts.isEmpty()) // past the end: from the top again, as a long run needs
            return readPage("SELECT * FROM region ORDER BY region_fold, id LIMIT ?1", nullptr);
        m_model.setTexts(std::move(texts));
    }

    lurm::bench::PlainSqlite& m_sql;
    int m_rows;
    PageModel m_model;
    LayoutWindow* m_window = nullptr;
    QTableView* m_view = nullptr;
    Key m_lastKey;
};

// One size, in this process: prints "name micros" lines, the reads of opening, the
// visible rows and the peak memory.
int generateSize(const QString& dir, std::int64_t rows) {
    QDir().mkpath(dir);
    useTablesIn(dir);
    if (Store::instance().open(Table::Region) != Err::FileNotFound) {
        std::ignore = Store::instance().close(Table::Region);
        return 0; // generated by an earlier run
    }
    return generate::fillTable(Table::Region, rows) == 0 ? 0 : 1;
}

int runSize(const QString& dir) {
    useTablesIn(dir);
    QCoro::waitFor(openCounted(Table::Region));

    std::map<QString, double> result;
    int visible = 0;
    {
        OpenList warm; // first touch of the file's pages
        visible = warm.engine.pager().visibleRows();
    }
    lurm::bench::PlainSqlite sql(dir, "REGION.db");
    {
        PlainList warm(sql, visible); // the plain connection's first touch
        warm.open();
    }
    std::int64_t openReads = 0;
    std::tie(result[QStringLiteral("open")], result[QStringLiteral("open.floor")]) =
        medianMicrosSideBySide(
            [&] {
                OpenList list;
                openReads = list.engine.pager().readCount();
            },
            [&] {
                PlainList plain(sql, visible);
                plain.open();
                plain.close();
            });
    OpenList list;
    for (int i = 0; i < visible; ++i)
        list.key(Qt::Key_Down); // to the last row, where every further Down slides the page
    result[QStringLiteral("scroll")] = medianMicros([&] { list.key(Qt::Key_Down); });
    list.key(Qt::Key_Home);
    {
        PlainList plain(sql, visible);
        plain.open();
        std::tie(result[QStringLiteral("pagedown")], result[QStringLiteral("pagedown.floor")]) =
            medianMicrosSideBySide([&] { list.key(Qt::Key_PageDown); }, [&] { plain.pageDown(); });
    }
    result[QStringLiteral("thumb50")] = medianMicros([&] {
        QScrollBar* bar = list.engine.scrollBar();
        bar->setSliderDown(true);
        bar->setSliderPosition(50);
        bar->setSliderDown(false);
        QCoreApplication::processEvents();
    });
    // A Cyrillic letter that begins real region names ("Кировский ...").
    result[QStringLiteral("locate")] = medianMicros([&] { list.type(QStringLiteral("К")); });

    for (const auto& [name, micros] : result)
        std::printf("%s %.3f\n", qPrintable(name), micros);
    std::printf("reads %lld\nvisible %d\npeakkb %ld\n", static_cast<long long>(openReads), visible,
                peakKilobytes());
    return 0;
}

std::map<QString, double> runChild(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    std::map<QString, double> values;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            values[QString::fromLatin1(parts[0])] = parts[1].toDouble();
    }
    if (child.exitCode() != 0) {
        std::fprintf(stderr, "bench_list: %s failed\n", qPrintable(arguments.join(u' ')));
        std::exit(1);
    }
    return values;
}

// Runs the measurement of one size `rounds` times, alternating with the other size by
// the caller, and keeps the median of each value.
struct Runs {
    std::map<QString, std::vector<double>> values;
    void add(const std::map<QString, double>& run) {
        for (const auto& [name, v] : run)
            values[name].push_back(v);
    }
    double at(const QString& name) const {
        std::vector<double> v = values.at(name);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QStringLiteral("--generate"))
        return generateSize(args[3], args[2].toLongLong());
    if (args.size() >= 3 && args[1] == QStringLiteral("--measure"))
        return runSize(args[2]);

    QTemporaryDir temp;
    const QString base = args.size() >= 2 ? args[1] : temp.path();
    const QString smallDir = base + QStringLiteral("/list-1k");
    const QString largeDir = base + QStringLiteral("/list-1m");
    runChild({QStringLiteral("--generate"), QStringLiteral("1000"), smallDir});
    runChild({QStringLiteral("--generate"), QStringLiteral("1000000"), largeDir});
    Runs small, large;
    for (int round = 0; round < 3; ++round) {
        small.add(runChild({QStringLiteral("--measure"), smallDir}));
        large.add(runChild({QStringLiteral("--measure"), largeDir}));
    }

    for (const char* op : {"open", "scroll", "pagedown", "thumb50", "locate"}) {
        const QString name = QString::fromLatin1(op);
        std::printf("%-9s 1k %9.1f us   1M %9.1f us", op, small.at(name), large.at(name));
        if (large.values.contains(name + QStringLiteral(".floor")))
            std::printf("   floor on 1M %9.1f us", large.at(name + QStringLiteral(".floor")));
        std::printf("\n");
    }
    std::printf("peak memory: 1k %.1f MB, 1M %.1f MB\n", small.at(QStringLiteral("peakkb")) / 1024,
                large.at(QStringLiteral("peakkb")) / 1024);
    for (const char* op : {"open", "scroll", "pagedown", "thumb50", "locate"}) {
        const QString name = QString::fromLatin1(op);
        std::printf("GOAL list.%s.1M/1k %.2f <= 2\n", op, large.at(name) / small.at(name));
    }
    for (const char* op : {"open", "pagedown"}) {
        const QString name = QString::fromLatin1(op);
        std::printf("GOAL list.%s/floor.1M %.2f <= %g\n", op,
                    large.at(name) / large.at(name + QStringLiteral(".floor")),
                    name == QStringLiteral("open") ? 1.15 : 2.5);
    }
    const double pagePlusTwo = large.at(QStringLiteral("visible")) + 2;
    std::printf("GOAL list.open.reads/(page+2) %.2f <= 1\n",
                large.at(QStringLiteral("reads")) / pagePlusTwo);
    std::printf("GOAL list.peakmemory.1M/1k %.2f <= 1.5\n",
                large.at(QStringLiteral("peakkb")) / small.at(QStringLiteral("peakkb")));
    std::printf("GOAL list.peakmemory.1M.MB %.1f <= 200\n",
                large.at(QStringLiteral("peakkb")) / 1024);
    return 0;
}
