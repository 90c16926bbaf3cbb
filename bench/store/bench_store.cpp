// Record store benchmark: positioning by key value and reading a page of 20 order lines
// forward and backward, in PRA:MAG_KEY order, unfiltered and through the filter of the
// day's lines ("data = ?"), on 1,000,000 lines against 1,000 lines, and against the same
// query run directly through the SQLite C API.
//
//   bench_store [DATA_DIR]
//
// DATA_DIR keeps the generated files between runs (a temporary folder when not given).
// The machine is noisy: every goal is a ratio of medians measured side by side in one run.

#include "data/store.h"
#include "generate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <vector>

using namespace lurm;

namespace {

constexpr int pageRows = 20;
constexpr int rounds = 7;          // alternating big and small data
constexpr int samplesPerRound = 9; // medians of batches
constexpr int opsPerSample = 100;

struct DataSet {
    QString name;
    QString dir;
    std::int64_t rows;
    std::int64_t filterDay; // a day that has lines
};

void fail(const char* what) {
    std::fprintf(stderr, "bench_store: %s: %s\n", what, qPrintable(describe(currentError())));
    std::exit(1);
}

// Generates the data set unless the directory already holds it.
void prepare(const DataSet& set) {
    QDir().mkpath(set.dir);
    Store& store = Store::instance();
    store.setDirectory(set.dir);
    if (store.open(Table::Prais) == 0) {
        const std::int64_t n = store.records(Table::Prais);
        store.close(Table::Prais);
        if (n == set.rows)
            return;
        QFile::remove(QDir(set.dir).filePath(store.fileName(Table::Prais)));
    }
    QElapsedTimer clock;
    clock.start();
    if (generate::fillTable(Table::Prais, set.rows))
        fail("generating");
    std::printf("generated %lld lines in %lld ms\n", static_cast<long long>(set.rows),
                static_cast<long long>(clock.elapsed()));
}

// Shop names to position on: spread over the key, the same for both data sets.
std::vector<QString> targets() {
    std::vector<QString> names;
    for (int i = 0; i < generate::shopCount; i += 7)
        names.push_back(generate::shopName(i).toUpper());
    return names;
}

// --- the adapter -----------------------------------------------------------------------

struct AdapterOps {
    std::int64_t day = 0;
    View plain{Table::Prais, PRA::MAG_KEY};
    View filtered{Table::Prais, PRA::MAG_KEY, SqlFilter{QStringLiteral("data = ?"), {[this] {
                                                            return QVariant::fromValue<qint64>(day);
                                                        }}}};
    Record key{Table::Prais};
    Record row{Table::Prais};

    void placeAt(View& v, const QString& shop) {
        key.setText(PRA::MAGAZIN, shop);
        key.setNumber(PRA::DATA, 0);
        v.setAt(key);
    }
    void seek(View& v, const QString& shop) {
        placeAt(v, shop);
        v.next(row);
    }
    void forward(View& v, const QString& shop) {
        placeAt(v, shop);
        for (int i = 0; i < pageRows && v.next(row) == 0; ++i) {
        }
    }
    void backward(View& v, const QString& shop) {
        placeAt(v, shop);
        for (int i = 0; i < pageRows && v.previous(row) == 0; ++i) {
        }
    }
};

// --- the same queries straight through the C API ----------------------------------------

struct DirectRow {
    std::int64_t id, ver, data, shtuk;
    QString region, magazin, lurm;
};

class DirectOps {
public:
    explicit DirectOps(const QString& file) {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        const char* columns = "SELECT id, ver, data, region, magazin, lurm, shtuk FROM prais ";
        prepare(m_forward, columns,
                "WHERE magazin_fold >= ?1 ORDER BY magazin_fold, data, id LIMIT ?2");
        prepare(m_backward, columns,
                "WHERE magazin_fold < ?1 ORDER BY magazin_fold DESC, data DESC, id DESC LIMIT ?2");
        prepare(m_forwardDay, columns,
                "WHERE data = ?3 AND magazin_fold >= ?1 ORDER BY magazin_fold, data, id LIMIT ?2");
        prepare(
            m_backwardDay, columns,
            "WHERE data = ?3 AND magazin_fold < ?1 ORDER BY magazin_fold DESC, data DESC, id DESC "
            "LIMIT ?2");
        prepare(
            m_upFromRow, columns,
            "WHERE (magazin_fold, data, id) <= (?1, ?3, ?4) ORDER BY magazin_fold DESC, data DESC, "
            "id DESC LIMIT ?2");
    }
    ~DirectOps() {
        for (sqlite3_stmt* s : {m_forward, m_backward, m_forwardDay, m_backwardDay, m_upFromRow})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    void run(bool forward, bool filtered, const QString& shop, std::int64_t day, int rows) {
        sqlite3_stmt* s = forward ? (filtered ? m_forwardDay : m_forward)
                                  : (filtered ? m_backwardDay : m_backward);
        const QByteArray key = shop.toUtf8();
        sqlite3_bind_text(s, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, rows);
        if (filtered)
            sqlite3_bind_int64(s, 3, day);
        readRows(s);
    }
    // The page that ends with a known record, read backward from it.
    void upFrom(const QString& fold, std::int64_t day, std::int64_t id, int rows) {
        sqlite3_stmt* s = m_upFromRow;
        const QByteArray key = fold.toUtf8();
        sqlite3_bind_text(s, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, rows);
        sqlite3_bind_int64(s, 3, day);
        sqlite3_bind_int64(s, 4, id);
        readRows(s);
    }

private:
    void readRows(sqlite3_stmt* s) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            m_row.id = sqlite3_column_int64(s, 0);
            m_row.ver = sqlite3_column_int64(s, 1);
            m_row.data = sqlite3_column_int64(s, 2);
            m_row.region = text(s, 3);
            m_row.magazin = text(s, 4);
            m_row.lurm = text(s, 5);
            m_row.shtuk = sqlite3_column_int64(s, 6);
        }
        sqlite3_reset(s);
    }
    static QString text(sqlite3_stmt* s, int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                 sqlite3_column_bytes(s, c));
    }
    void prepare(sqlite3_stmt*& s, const char* columns, const char* rest) {
        const QByteArray sql = QByteArray(columns) + rest;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bench_store: %s\n", sqlite3_errmsg(m_db));
            std::exit(1);
        }
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_forward = nullptr;
    sqlite3_stmt* m_backward = nullptr;
    sqlite3_stmt* m_forwardDay = nullptr;
    sqlite3_stmt* m_backwardDay = nullptr;
    sqlite3_stmt* m_upFromRow = nullptr;
    DirectRow m_row;
};

// --- measuring --------------------------------------------------------------------------

using Samples = std::map<QString, std::vector<double>>; // op name -> ns per op

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void sample(Samples& out, const QString& name, const std::function<void(const QString&)>& op) {
    static const std::vector<QString> shops = targets();
    std::size_t next = 0;
    for (int s = 0; s < samplesPerRound; ++s) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < opsPerSample; ++i)
            op(shops[next++ % shops.size()]);
        const auto ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start);
        out[name].push_back(ns.count() / opsPerSample);
    }
}

struct Anchor {
    Record record{Table::Prais};
    QString fold;
};

// For each target shop, a line some way into its lines, to page up from.
std::map<QString, Anchor> anchors() {
    std::map<QString, Anchor> result;
    View v(Table::Prais, PRA::MAG_KEY);
    Record key(Table::Prais);
    Record row(Table::Prais);
    for (const QString& shop : targets()) {
        key.setText(PRA::MAGAZIN, shop);
        v.setAt(key);
        for (int i = 0; i < 25 && v.next(row) == 0; ++i) {
        }
        result[shop] = {row, row.text(PRA::MAGAZIN).toUpper()};
    }
    return result;
}

void measureRound(const DataSet& set, Samples& out) {
    Store& store = Store::instance();
    store.setDirectory(set.dir);
    if (store.open(Table::Prais))
        fail("opening");
    {
        AdapterOps a;
        a.day = set.filterDay;
        a.plain.set();
        a.filtered.set(); // reads the filter's day
        DirectOps direct(QDir(set.dir).filePath(store.fileName(Table::Prais)));
        const std::map<QString, Anchor> from = anchors();
        const QString& n = set.name;
        sample(out, n + QStringLiteral(".seek"), [&](const QString& s) { a.seek(a.plain, s); });
        sample(out, n + QStringLiteral(".page_forward"),
               [&](const QString& s) { a.forward(a.plain, s); });
        sample(out, n + QStringLiteral(".page_backward"),
               [&](const QString& s) { a.backward(a.plain, s); });
        sample(out, n + QStringLiteral(".filtered_seek"),
               [&](const QString& s) { a.seek(a.filtered, s); });
        sample(out, n + QStringLiteral(".filtered_page_forward"),
               [&](const QString& s) { a.forward(a.filtered, s); });
        sample(out, n + QStringLiteral(".filtered_page_backward"),
               [&](const QString& s) { a.backward(a.filtered, s); });
        sample(out, n + QStringLiteral(".page_up_from_record"), [&](const QString& s) {
            a.plain.resetAt(from.at(s).record); // as the list engine returns to a row it shows
            for (int i = 0; i < pageRows && a.plain.previous(a.row) == 0; ++i) {
            }
        });
        sample(out, n + QStringLiteral(".direct_page_up_from_record"), [&](const QString& s) {
            const Anchor& at = from.at(s);
            direct.upFrom(at.fold, at.record.number(PRA::DATA), at.record.rowId(), pageRows);
        });
        sample(out, n + QStringLiteral(".direct_page_forward"),
               [&](const QString& s) { direct.run(true, false, s, 0, pageRows); });
        sample(out, n + QStringLiteral(".direct_page_backward"),
               [&](const QString& s) { direct.run(false, false, s, 0, pageRows); });
        sample(out, n + QStringLiteral(".direct_filtered_page_forward"),
               [&](const QString& s) { direct.run(true, true, s, set.filterDay, pageRows); });
        sample(out, n + QStringLiteral(".direct_filtered_page_backward"),
               [&](const QString& s) { direct.run(false, true, s, set.filterDay, pageRows); });
    }
    store.close(Table::Prais);
}

void goal(const QString& name, double measured, double target) {
    std::printf("GOAL %s %.2f <= %g\n", qPrintable(name), measured, target);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    const DataSet big{QStringLiteral("1M"), QDir(root).filePath(QStringLiteral("prais-1M")),
                      1000000, generate::dayNumber(200)};
    const DataSet small{QStringLiteral("1k"), QDir(root).filePath(QStringLiteral("prais-1k")), 1000,
                        generate::dayNumber(0)};
    prepare(big);
    prepare(small);

    Samples samples;
    for (int r = 0; r < rounds; ++r) {
        measureRound(big, samples);
        measureRound(small, samples);
    }
    std::map<QString, double> ns;
    for (const auto& [name, values] : samples)
        ns[name] = median(values);
    for (const auto& [name, value] : ns)
        std::printf("%-40s %10.0f ns\n", qPrintable(name), value);

    const QStringList ops{QStringLiteral("seek"),
                          QStringLiteral("page_forward"),
                          QStringLiteral("page_backward"),
                          QStringLiteral("page_up_from_record"),
                          QStringLiteral("filtered_seek"),
                          QStringLiteral("filtered_page_forward"),
                          QStringLiteral("filtered_page_backward")};
    for (const QString& op : ops)
        goal(QStringLiteral("store.%1.1M/1k").arg(op),
             ns[QStringLiteral("1M.") + op] / ns[QStringLiteral("1k.") + op], 2);
    for (const QString& op :
         {QStringLiteral("seek"), QStringLiteral("page_forward"), QStringLiteral("page_backward")})
        goal(QStringLiteral("store.%1.filtered/unfiltered.1M").arg(op),
             ns[QStringLiteral("1M.filtered_") + op] / ns[QStringLiteral("1M.") + op], 2);
    for (const QString& op :
         {QStringLiteral("page_forward"), QStringLiteral("page_backward"),
          QStringLiteral("page_up_from_record"), QStringLiteral("filtered_page_forward"),
          QStringLiteral("filtered_page_backward")})
        goal(QStringLiteral("store.%1.adapter/direct.1M").arg(op),
             ns[QStringLiteral("1M.") + op] / ns[QStringLiteral("1M.direct_") + op], 1.5);
    return 0;
}
