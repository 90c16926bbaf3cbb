// Record store benchmark, on order lines (PRAIS) and orders (NEZAJ) shaped like the
// bakery's: 1,000,000 lines (333 days) against 10,000 (3.3 days), and the orders of the
// same days (100,000 against 1,000). Every read and write is measured side by side with
// the same rows through the plain SQLite C API, and the rows that SQLite steps out are
// counted by SQLite itself.
//
//   bench_store [DATA_DIR]
//
// DATA_DIR keeps the generated files between runs (a temporary folder when not given).
// The machine is noisy: every goal is a ratio of medians measured side by side in one run.

#include "bench_support.h"
#include "data/filter.h"
#include "data/integrity.h"
#include "data/open.h"
#include "data/sqlite/diagnostics.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "generate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <tuple>
#include <vector>

using namespace lurm;
using namespace lurm::bench;

namespace {

// The SQL in readSql and in measurePaging spells this number out as LIMIT 20. The two have to
// change together: with 30 here, a paged case would read 30 rows from the store against 20 from
// plain SQL, and measureFilters would stop the run.
constexpr int pageRows = 20;
// What a view reads beyond what it is asked when it starts reading in one direction
// (its first batch); bench/README.md states it.
constexpr int readAhead = 20;
// An unset, zero or non-numeric variable reads as 0 and falls back to 5.
const int rounds = qEnvironmentVariableIntValue("BENCH_ROUNDS")
                       ? qEnvironmentVariableIntValue("BENCH_ROUNDS")
                       : 5; // alternating big and small data
// This counts the values that sample() adds per name in a round, so the defaults give a median
// over 5 x 5 = 25 values. The writes are timed op by op with counts of their own.
const int samplesPerRound = qEnvironmentVariableIntValue("BENCH_SAMPLES")
                                ? qEnvironmentVariableIntValue("BENCH_SAMPLES")
                                : 5;

// The name goes into the sample names, and main looks the medians up under the literal names "1M"
// and "10k". A renamed set would be looked up in vain, and the map would answer 0 for it.
struct DataSet {
    QString name;
    QString dir;
    std::int64_t lines;
    std::int64_t orders;
};

// Generates the data set unless the directory already holds it.
void prepare(const DataSet& set) {
    QDir().mkpath(set.dir);
    SqliteStore& store = useTablesIn(set.dir);
    for (auto [t, n] : {std::pair{Table::Prais, set.lines}, std::pair{Table::Nezaj, set.orders}}) {
        // A table is kept only when its record count is exactly the wanted one, so rows left
        // behind by a run that stopped amid its writes lead to a new file. Each table is judged
        // alone, and the lines may be kept while the orders are generated again.
        if (recordsIn(t) == n)
            continue;
        // The store has to let go of the file before it is removed, or its connection would go on
        // working with a file that no longer has a name.
        store.setDirectory(set.dir); // closes everything
        QFile::remove(QDir(set.dir).filePath(store.fileName(t)));
        QElapsedTimer clock;
        clock.start();
        if (const StoreError e = generate::fillTable(t, n))
            fail("generating", e);
        std::printf("generated %lld records of %s in %lld ms\n", static_cast<long long>(n),
                    qPrintable(store.fileName(t)), static_cast<long long>(clock.elapsed()));
    }
}

// --- what the filters read ------------------------------------------------------------

struct Variables {
    // One set of values feeds both sides: the registered lambdas hand them to the store's filters
    // and bindVariables binds them to the plain SQL. `data` is the day of the one-day cases, and
    // dn and dk are the inclusive ends of the period.
    qint64 data = 0, dn = 0, dk = 0;
    QString mag, reg;
} vars;

void registerBenchVariables() {
    // The lambdas read vars when they are called, not when they are registered, so setVariables
    // may run afterwards.
    registerVariable(QStringLiteral("data"), [] { return QVariant(vars.data); });
    registerVariable(QStringLiteral("dn"), [] { return QVariant(vars.dn); });
    registerVariable(QStringLiteral("dk"), [] { return QVariant(vars.dk); });
    registerVariable(QStringLiteral("mag"), [] { return QVariant(vars.mag); });
    registerVariable(QStringLiteral("reg"), [] { return QVariant(vars.reg); });
}

// Days 1 and 2 are whole in both data sets; day 3 is only begun in the small one, so the
// period never covers a whole table.
void setVariables() {
    vars = {generate::dayNumber(1), generate::dayNumber(1), generate::dayNumber(2),
            generate::shopName(17), generate::regionName(5)};
}

// The filter takes both sides apart and builds them again through date(month, day, year), while
// the plain condition compares the day numbers directly. The orders' cases reuse this text with
// the PRA: prefix replaced by NEZ:.
const char* const periodText =
    "date(month(PRA:data),day(PRA:data),year(PRA:data)) >= date(month(dn),day(dn),year(dn)) and "
    "date(month(PRA:data),day(PRA:data),year(PRA:data)) <= date(month(dk),day(dk),year(dk))";

// The choice sets three things together: the row limit in storeRead, the LIMIT in readSql, and
// whether measureFilters turns quick scan on for the table.
enum class Read {
    Scan, // every match, as a document or a totals screen reads them
    Page, // one page, as a list opens (the matches differ in number)
};

// One filter as the store gets it, with its hand-written equivalent in SQL. The name must be
// unique, since it is the key of the chosen query, of the match counts and of the samples.
struct FilterCase {
    const char* name;
    Table table;
    int key;
    QString filter;
    Read read;
    // The same rows through the plain C API: condition and order (the best index is
    // SQLite's own choice on the analysed file).
    const char* plainWhere;
    // This has to spell out the order of `key`, with id last to settle ties. For a paged case it
    // decides which 20 rows are read. measureFilters compares only the number of rows, so the
    // order must be kept in step with the key by hand.
    const char* plainOrder;
};

// Shop conditions name the shop twice. The comparison with magazin_fold lets an index that starts
// with the fold be used, and the one with magazin keeps out names that differ only in case, which
// share a fold.
std::vector<FilterCase> filterCases() {
    const QString period = QString::fromLatin1(periodText);
    // replace() edits the string in place, hence the copy: `period` is still needed for the cases
    // on order lines.
    const QString nezPeriod =
        QString(period).replace(QStringLiteral("PRA:"), QStringLiteral("NEZ:"));
    return {
        {"day.mag_key", Table::Prais, PRA::MAG_KEY, QStringLiteral("(PRA:data=data)"), Read::Scan,
         "data = :data", "magazin_fold, data, id"},
        {"day.lur_key", Table::Prais, PRA::LUR_KEY, QStringLiteral("(PRA:data=data)"), Read::Scan,
         "data = :data", "lurm_fold, id"},
        {"day.mag_lur_key", Table::Prais, PRA::MAG_LUR_KEY, QStringLiteral("(PRA:data=data)"),
         Read::Scan, "data = :data", "magazin_fold, lurm_fold, id"},
        {"shop_day.lur_key", Table::Prais, PRA::LUR_KEY,
         QStringLiteral("PRA:magazin=mag and PRA:data=data"), Read::Scan,
         "magazin_fold = :magfold AND magazin = :mag AND data = :data", "lurm_fold, id"},
        {"shop_day.mag_key", Table::Prais, PRA::MAG_KEY,
         QStringLiteral("PRA:magazin=mag and PRA:data=data"), Read::Scan,
         "magazin_fold = :magfold AND magazin = :mag AND data = :data", "magazin_fold, data, id"},
        {"region_day.mag_key", Table::Prais, PRA::MAG_KEY,
         QStringLiteral("(PRA:region=reg and PRA:data=data)"), Read::Scan,
         "region = :reg AND data = :data", "magazin_fold, data, id"},
        {"period.lur_key", Table::Prais, PRA::LUR_KEY, QLatin1Char('(') + period + QLatin1Char(')'),
         Read::Scan, "data >= :dn AND data <= :dk", "lurm_fold, id"},
        {"period.mag_key", Table::Prais, PRA::MAG_KEY, period, Read::Scan,
         "data >= :dn AND data <= :dk", "magazin_fold, data, id"},
        {"period_shop.mag_key", Table::Prais, PRA::MAG_KEY,
         QLatin1Char('(') + period + QStringLiteral(" and PRA:magazin=mag)"), Read::Scan,
         "magazin_fold = :magfold AND data >= :dn AND data <= :dk AND magazin = :mag",
         "magazin_fold, data, id"},
        {"period_region.mag_lur_key", Table::Prais, PRA::MAG_LUR_KEY,
         period + QStringLiteral(" and PRA:region=reg"), Read::Scan,
         "data >= :dn AND data <= :dk AND region = :reg", "magazin_fold, lurm_fold, id"},
        {"shop.lur_key", Table::Prais, PRA::LUR_KEY, QStringLiteral("PRA:magazin=mag"), Read::Page,
         "magazin_fold = :magfold AND magazin = :mag", "lurm_fold, id"},
        {"shop.mag_lur_key", Table::Prais, PRA::MAG_LUR_KEY, QStringLiteral("PRA:magazin=mag"),
         Read::Page, "magazin_fold = :magfold AND magazin = :mag", "magazin_fold, lurm_fold, id"},
        {"nez.day.mag_key", Table::Nezaj, NEZ::MAG_KEY, QStringLiteral("(NEZ:data=data)"),
         Read::Scan, "data = :data", "magazin_fold, data, id"},
        {"nez.region_day.mag_key", Table::Nezaj, NEZ::MAG_KEY,
         QStringLiteral("NEZ:region=reg and NEZ:data=data"), Read::Scan,
         "region = :reg AND data = :data", "magazin_fold, data, id"},
        {"nez.period.mag_key", Table::Nezaj, NEZ::MAG_KEY, nezPeriod, Read::Scan,
         "data >= :dn AND data <= :dk", "magazin_fold, data, id"},
        {"nez.shop.mag_key", Table::Nezaj, NEZ::MAG_KEY, QStringLiteral("NEZ:magazin=mag"),
         Read::Page, "magazin_fold = :magfold AND magazin = :mag", "magazin_fold, data, id"},
    };
}

// --- the plain C API --------------------------------------------------------------------

QString text(sqlite3_stmt* s, int c) {
    // SQLite's buffer lasts only until the statement is stepped or reset, so the text is copied
    // into a QString here. Passing the byte length spares a search for the terminator.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                             sqlite3_column_bytes(s, c));
}

// A record read the plain way at its cheapest: every column into a value of a row reused
// from read to read, texts as QString and numbers as integers, as the store fills the
// records it reuses.
std::int64_t readRow(sqlite3_stmt* s, std::vector<Record::Value>& into) {
    // Returns column 0, which is the id because columnsOf puts it first. Resizing to the same
    // width keeps the row's storage from one read to the next.
    const int n = sqlite3_column_count(s);
    into.resize(std::size_t(n));
    for (int c = 0; c < n; ++c) {
        // Whatever is not text is read as an integer, so a NULL arrives as 0.
        if (sqlite3_column_type(s, c) == SQLITE_TEXT)
            into[std::size_t(c)] = text(s, c);
        else
            into[std::size_t(c)] = std::int64_t(sqlite3_column_int64(s, c));
    }
    return sqlite3_column_int64(s, 0);
}

// The id must stay first for readRow. For orders the list goes on with shtuk_1, shtuk_2 and so
// forth up to shtuk_<placeCount>. The fold columns are left out, as they serve only conditions and
// order.
QString columnsOf(Table t) {
    return t == Table::Prais ? QStringLiteral("id, ver, data, region, magazin, lurm, shtuk")
                             : QStringLiteral("id, ver, data, region, magazin, upakovka, ") + [] {
                                   QStringList c;
                                   for (int i = 1; i <= placeCount; ++i)
                                       c << QStringLiteral("shtuk_%1").arg(i);
                                   return c.join(QStringLiteral(", "));
                               }();
}

// The SQLite side of each comparison. It owns the connection and the prepared statements, and
// remembers the fastest query of each case for as long as it lives. The table names need no prefix
// in the SQL, because SQLite looks them up in the attached file too. Pass it by reference, since
// the destructor frees what the pointers refer to.
class Plain {
public:
    // One connection, as the store has: the lines' file with the orders' file attached, so
    // that a commit over both is atomic the same way.
    explicit Plain(const QString& dir) {
        const QString lines = QDir(dir).filePath(SqliteStore::instance().fileName(Table::Prais));
        const QString orders = QDir(dir).filePath(SqliteStore::instance().fileName(Table::Nezaj));
        // Without SQLITE_OPEN_CREATE a missing file is not made anew as an empty database, so
        // prepare() must have filled the directory before.
        sqlite3_open_v2(lines.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // The store works on the same files through a connection of its own; a lock it holds is
        // waited for up to 10 seconds before a statement fails as busy.
        sqlite3_busy_timeout(m_db, 10000);
        exec(m_db, ("ATTACH '" + orders.toUtf8() + "' AS nez").constData());
        // The store's journal, syncs and cache (64 MiB for each file).
        exec(m_db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA "
                   "nez.journal_mode=DELETE; PRAGMA nez.synchronous=FULL; PRAGMA "
                   "cache_size=-65536; PRAGMA nez.cache_size=-65536");
    }
    ~Plain() {
        // Statements go before the connection: sqlite3_close refuses to close while any of them is
        // still prepared, and the files would stay open.
        for (auto& [sql, s] : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    // Both tables are reached through the same connection, so the argument makes no difference,
    // and a BEGIN given for one table covers the other as well.
    sqlite3* db(Table) const { return m_db; }

    sqlite3_stmt* statement(Table t, const QString& sql) {
        // The reference points into the map, so preparing writes straight into the cache, and a
        // new key starts as a null pointer. The same table and text give the same statement again,
        // which is why each user has to reset it when done. The statements belong to the map, and
        // callers must not finalize them.
        sqlite3_stmt*& s = m_statements[QString::number(int(t)) + sql];
        if (!s &&
            sqlite3_prepare_v2(db(t), sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bench_store: %s: %s\n", qPrintable(sql), sqlite3_errmsg(db(t)));
            std::exit(1);
        }
        return s;
    }
    static void bindVariables(sqlite3_stmt* s) {
        // Parameters count from 1 and are matched by name, so a query may use any subset of the
        // variables in any order. A parameter with another name is left unbound, which SQLite
        // treats as NULL.
        for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
            const QByteArray name = sqlite3_bind_parameter_name(s, i);
            if (name == ":data")
                sqlite3_bind_int64(s, i, vars.data);
            else if (name == ":dn")
                sqlite3_bind_int64(s, i, vars.dn);
            else if (name == ":dk")
                sqlite3_bind_int64(s, i, vars.dk);
            else if (name == ":mag" || name == ":reg" || name == ":magfold") {
                // The fold is the shop's name in upper case, the same form PlainWriter puts into
                // magazin_fold. SQLITE_TRANSIENT makes SQLite copy the bytes, because v is gone
                // before the statement is stepped.
                const QByteArray v = (name == ":mag"   ? vars.mag
                                      : name == ":reg" ? vars.reg
                                                       : vars.mag.toUpper())
                                         .toUtf8();
                sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
        }
    }
    // The query of a case: every match in order, or one page; through SQLite's own
    // choice of index, or through the index the store reads it by (`index`).
    static QString readSql(const FilterCase& c, const QString& index) {
        // The table's name is its file's name without the last three characters, in lower case.
        // INDEXED BY is binding: if SQLite cannot use that index for the query, preparing fails
        // and statement() ends the program, rather than timing some other plan.
        return QStringLiteral("SELECT %1 FROM %2%3 WHERE %4 ORDER BY %5%6")
            .arg(columnsOf(c.table), SqliteStore::instance().fileName(c.table).chopped(3).toLower(),
                 index.isEmpty() ? QString() : QStringLiteral(" INDEXED BY ") + index,
                 QLatin1String(c.plainWhere), QLatin1String(c.plainOrder),
                 c.read == Read::Scan ? QString() : QStringLiteral(" LIMIT 20"));
    }
    // The floor of a case is the faster of the two queries, warm: what plain SQL does at
    // its best, whichever index the store chose.
    void chooseQuery(const FilterCase& c, const QString& storeIndex) {
        // Each candidate runs once untimed to fill the cache, then seven times timed, and the
        // median decides. The choice is kept under the case's name in this object, so a new Plain
        // chooses again.
        QString best;
        double bestNs = 0;
        for (const QString& index : {QString(), storeIndex}) {
            const QString sql = readSql(c, index);
            run(c.table, sql); // warm
            std::vector<double> ns;
            for (int i = 0; i < 7; ++i) {
                const auto start = std::chrono::steady_clock::now();
                run(c.table, sql);
                ns.push_back(std::chrono::duration<double, std::nano>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
            }
            const double n = median(ns);
            // The first candidate is taken whatever its time, as bestNs is still 0 then. The
            // strict comparison leaves a tie with SQLite's own choice of index.
            if (best.isEmpty() || n < bestNs) {
                best = sql;
                bestNs = n;
            }
        }
        m_chosen[QString::fromLatin1(c.name)] = best;
    }
    std::int64_t read(const FilterCase& c) {
        // A case that chooseQuery has not seen runs with SQLite's own choice of index.
        auto it = m_chosen.find(QString::fromLatin1(c.name));
        return run(c.table, it != m_chosen.end() ? it->second : readSql(c, {}));
    }
    // Steps the statement to its end and returns the number of rows. Each row is copied out as
    // well, so that the time includes what the store also has to do for a record.
    std::int64_t run(Table t, const QString& sql) {
        sqlite3_stmt* s = statement(t, sql);
        bindVariables(s);
        std::int64_t n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            readRow(s, m_row);
            ++n;
        }
        // The reset makes the cached statement ready for its next run; until then it could not be
        // bound again.
        sqlite3_reset(s);
        return n;
    }

    static void exec(sqlite3* db, const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "bench_store: %s: %s\n", sql, error ? error : "");
            std::exit(1);
        }
    }

private:
    sqlite3* m_db = nullptr;
    // Keyed by table number and SQL text; the entries are finalized in the destructor.
    std::map<QString, sqlite3_stmt*> m_statements;
    std::map<QString, QString> m_chosen; // case -> its fastest query
    std::vector<Record::Value> m_row;
};

// --- the store --------------------------------------------------------------------------

std::int64_t storeRead(View& v, Read read) {
    // v.set() goes back to the start, so one view can be read again and again. The limit is tested
    // before next(), so a page stops after its 20th record without asking for a 21st. Any non-zero
    // answer from next() ends the count, and measureFilters then compares that count with plain
    // SQL's.
    Record r(v.table());
    if (const StoreError e = v.set())
        fail("placing a view", e);
    std::int64_t n = 0;
    const int limit = read == Read::Scan ? INT32_MAX : pageRows;
    while (n < limit && v.next(r) == 0)
        ++n;
    return n;
}

// --- measuring --------------------------------------------------------------------------

using Samples = std::map<QString, std::vector<double>>; // name -> ns per op

// Times `op` in batches of `perSample` calls; `setUp` runs before each call, untimed.
void sample(Samples& out, const QString& name, int perSample, const std::function<void()>& op,
            const std::function<void()>& setUp = {}) {
    // Each sample is the mean of its batch: with 5 samples of 100 calls, 500 ops add five values
    // under the name. Later rounds append to the same name, so the final median spans all rounds.
    for (int s = 0; s < samplesPerRound; ++s) {
        double ns = 0;
        for (int i = 0; i < perSample; ++i) {
            if (setUp)
                setUp();
            // The clock is read around each call rather than around the batch, which keeps setUp
            // out of the sum.
            const auto start = std::chrono::steady_clock::now();
            op();
            ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                      .count();
        }
        out[name].push_back(ns / perSample);
    }
}

// The time of one single call in nanoseconds, for ops whose preparation has to alternate between
// the store and plain SQL.
double timed(const std::function<void()>& op) {
    const auto start = std::chrono::steady_clock::now();
    op();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

// How many calls make a sample of about 20 ms, from one trial call.
int callsFor(const std::function<void()>& op) {
    // A call of 4 ms gives 20 / 4 = 5 calls. One of 50 ms gives 0, raised to 1, and one of 0.02 ms
    // gives 1000, cut to 200. The lower bound of 0.001 ms prevents a division by zero. The trial
    // really runs the op, so the op must be repeatable.
    const auto start = std::chrono::steady_clock::now();
    op();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return std::clamp(int(20 / std::max(ms, 0.001)), 1, 200);
}

// The key is the case's name without the data set. As main starts with the big set, its speed
// decides the number for both.
std::map<QString, int> callsPerSample; // fixed on the first round, so both sets do the same

int calls(const QString& name, const std::function<void()>& op) {
    // The op is called here only for a name not seen before; later calls just look the number up.
    auto it = callsPerSample.find(name);
    if (it == callsPerSample.end())
        it = callsPerSample.emplace(name, callsFor(op)).first;
    return it->second;
}

// Paged cases stop at a page, so they show at most 20 here, not the number of records that match.
std::map<QString, std::int64_t> matchCounts; // case.set -> matches read

// For each case the store reads first, then plain SQL picks its fastest query, with the index the
// store's view reads by as one candidate. Only after both have returned the same number of rows
// are they timed, one right after the other.
void measureFilters(const DataSet& set, Samples& out) {
    Store& store = Store::instance();
    Plain plain(set.dir);
    for (const FilterCase& c : filterCases()) {
        const CompiledFilter f = compileFilter(c.filter, c.table);
        if (!f.ok()) {
            std::fprintf(stderr, "bench_store: %s: %s\n", c.name, qPrintable(f.errorText));
            std::exit(1);
        }
        View v(c.table, c.key, f.filter);
        // The setting belongs to the table, not to the view, so it is turned off again at the end
        // of each case and does not carry over into the paging and write measurements.
        store.setQuickScan(c.table, c.read == Read::Scan);
        const QString name = QString::fromLatin1(c.name);
        const std::int64_t n = storeRead(v, c.read);
        plain.chooseQuery(c, diagnostics::readIndex(v));
        const std::int64_t p = plain.read(c);
        // Different counts would mean that the two sides do different work and their ratio says
        // nothing. A case without matches is refused too, as it would time an empty read.
        if (n != p || n == 0) {
            std::fprintf(
                stderr, "bench_store: %s on %s: the store read %lld rows, plain SQL %lld\n", c.name,
                qPrintable(set.name), static_cast<long long>(n), static_cast<long long>(p));
            std::exit(1);
        }
        matchCounts[name + QLatin1Char('.') + set.name] = n;
        const auto op = [&] { storeRead(v, c.read); };
        const auto direct = [&] { plain.read(c); };
        // Names come out as filter.day.mag_key.1M, with .plain appended for the SQL side; main
        // builds the same strings for its goals. Both sides get the number of calls found for the
        // store's op.
        sample(out, QStringLiteral("filter.%1.%2").arg(name, set.name), calls(name, op), op);
        sample(out, QStringLiteral("filter.%1.%2.plain").arg(name, set.name), calls(name, op),
               direct);
        store.setQuickScan(c.table, false);
    }
}

// Rows SQLite steps out for a list's opening (one page forward from the start, and the
// last record) and for one page down after it.
struct RowCount {
    std::int64_t open = 0;
    std::int64_t pageDown = 0;
};

// The last record is read through a view of its own, so that `v` stays where its first page ended
// and the second loop really measures the next page. Rows that `v` read ahead while opening are
// charged to the opening.
RowCount countListRows(Table t, int key, const Filter& filter) {
    View v(t, key, filter);
    View last(t, key, filter);
    Record r(t);
    RowCount count;
    diagnostics::countRows(true);
    // Only differences of this counter are used, so rows counted earlier do no harm.
    std::int64_t before = diagnostics::rowsStepped();
    if (const StoreError e = v.set())
        fail("placing a view", e);
    for (int i = 0; i < pageRows && v.next(r) == 0; ++i) {
    }
    if (const StoreError e = last.setToEnd())
        fail("placing a view at the end", e);
    if (const StoreError e = last.previous(r))
        fail("reading the last record", e);
    count.open = diagnostics::rowsStepped() - before;
    // The new baseline leaves the opening's rows out of the page down.
    before = diagnostics::rowsStepped();
    for (int i = 0; i < pageRows && v.next(r) == 0; ++i) {
    }
    count.pageDown = diagnostics::rowsStepped() - before;
    diagnostics::countRows(false);
    return count;
}

// --- writes -----------------------------------------------------------------------------

// A new order of `lines` lines for one shop and a day after the data, with its products.
struct Order {
    Record head{Table::Nezaj};
    std::vector<Record> lines;
};

// Line k, from 0, gets product k and quantity 1 + k, and the head holds the same quantity at place
// 1 + k: k = 2 gives product 2, quantity 3, place 3. `lines` therefore has to stay within
// placeCount. The records are not stored yet and get their identity on saving.
Order makeOrder(int shop, int day, int lines) {
    Order o;
    o.head.setNumber(NEZ::DATA, generate::dayNumber(day));
    o.head.setText(NEZ::MAGAZIN, generate::shopName(shop));
    o.head.setText(NEZ::REGION, generate::regionOfShop(shop));
    for (int k = 0; k < lines; ++k) {
        Record r(Table::Prais);
        r.setNumber(PRA::DATA, generate::dayNumber(day));
        r.setText(PRA::MAGAZIN, generate::shopName(shop));
        r.setText(PRA::REGION, generate::regionOfShop(shop));
        r.setText(PRA::LURM, generate::productName(k));
        r.setNumber(PRA::SHTUK, 1 + k);
        o.head.setNumber(NEZ::SHTUK, 1 + k, 1 + k);
        o.lines.push_back(r);
    }
    return o;
}

// The head and its lines go in under one transaction over both tables, as in PlainWriter::save.
// The order is not const because the same records are later handed to storeChange or storeDelete.
void storeSave(Order& o) {
    Store& store = Store::instance();
    if (const StoreError e = store.begin({Table::Nezaj, Table::Prais}, 10000))
        fail("saving an order", e);
    if (const StoreError e = store.add(o.head))
        fail("saving an order", e);
    for (Record& r : o.lines)
        if (const StoreError e = store.add(r))
            fail("saving an order line", e);
    if (const StoreError e = store.commit())
        fail("committing an order", e);
}

// Needs an order that has been saved. Every record gets a value different from its old one, so no
// put is without a change: the XOR flips the lowest bit, and the quantity moves on within 1 to 90
// (30 becomes 31, 90 becomes 1).
void storeChange(Order& o) {
    Store& store = Store::instance();
    if (const StoreError e = store.begin({Table::Nezaj, Table::Prais}, 10000))
        fail("changing an order", e);
    o.head.setNumber(NEZ::UPAKOVKA, o.head.number(NEZ::UPAKOVKA) ^ 1);
    if (const StoreError e = store.put(o.head))
        fail("changing an order", e);
    for (Record& r : o.lines) {
        r.setNumber(PRA::SHTUK, r.number(PRA::SHTUK) % 90 + 1);
        if (const StoreError e = store.put(r))
            fail("changing an order line", e);
    }
    if (const StoreError e = store.commit())
        fail("committing a change", e);
}

// The order screen's delete: the order and its lines, found through the key, in one
// transaction.
void storeDelete(Order& o) {
    // waitFor blocks until the coroutine has finished, so the timing covers the whole delete; it
    // may run an event loop, which needs the application object made in main. Only the head is
    // passed, and the lines held in `o` play no part.
    if (QCoro::waitFor(deleteRecord(o.head)) != Integrity::Done)
        fail("deleting an order");
}

// The plain counterparts of the store's writes. The statements are prepared in the constructor,
// outside the timed ops, and belong to the Plain they came from, so a writer must not outlive it.
struct PlainWriter {
    Plain& p;
    sqlite3_stmt* insertHead;
    sqlite3_stmt* insertLine;
    sqlite3_stmt* updateHead;
    sqlite3_stmt* updateLine;
    sqlite3_stmt* deleteHead;
    sqlite3_stmt* deleteLines;

    explicit PlainWriter(Plain& plain) : p(plain) {
        QStringList places;
        QStringList marks;
        for (int i = 1; i <= placeCount; ++i) {
            places << QStringLiteral("shtuk_%1").arg(i);
            // The head's own values take parameters 1 to 5, the fold being the fifth, so the
            // places start at 6: shtuk_1 is ?6 and shtuk_2 is ?7. save() binds with the same
            // offset of 5, and the two must agree.
            marks << QStringLiteral("?%1").arg(i + 5);
        }
        insertHead = p.statement(
            Table::Nezaj,
            QStringLiteral("INSERT INTO nezaj (ver, data, region, magazin, upakovka, %1, "
                           "magazin_fold) VALUES (1, ?1, ?2, ?3, ?4, %2, ?5)")
                .arg(places.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        insertLine = p.statement(Table::Prais,
                                 QStringLiteral("INSERT INTO prais (ver, data, region, magazin, "
                                                "lurm, shtuk, magazin_fold, lurm_fold) VALUES (1, "
                                                "?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        updateHead = p.statement(Table::Nezaj,
                                 QStringLiteral("UPDATE nezaj SET upakovka = ?1 WHERE id = ?2"));
        updateLine =
            p.statement(Table::Prais, QStringLiteral("UPDATE prais SET shtuk = ?1 WHERE id = ?2"));
        deleteHead = p.statement(Table::Nezaj, QStringLiteral("DELETE FROM nezaj WHERE id = ?1"));
        // The lines are found by shop and day, not by the order's id, so those of a second order
        // for the same shop and day would go as well. The fold comes along so that an index can
        // narrow the search.
        deleteLines = p.statement(
            Table::Prais,
            QStringLiteral(
                "DELETE FROM prais WHERE magazin_fold = ?1 AND data = ?2 AND magazin = ?3"));
    }
    static void text(sqlite3_stmt* s, int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        // The bytes are copied by SQLite, because `b` ends with this function while the statement
        // runs later.
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    static void run(sqlite3_stmt* s) {
        // Meant for statements that return no rows: anything but SQLITE_DONE ends the program.
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::fprintf(stderr, "bench_store: %s\n", sqlite3_errmsg(sqlite3_db_handle(s)));
            std::exit(1);
        }
        sqlite3_reset(s);
    }
    // Inserts one line within whatever transaction the caller has begun. save() and the bulk
    // insert both rely on that.
    void line(Record& r) {
        sqlite3_bind_int64(insertLine, 1, r.number(PRA::DATA));
        text(insertLine, 2, r.text(PRA::REGION));
        text(insertLine, 3, r.text(PRA::MAGAZIN));
        text(insertLine, 4, r.text(PRA::LURM));
        sqlite3_bind_int64(insertLine, 5, r.number(PRA::SHTUK));
        text(insertLine, 6, r.text(PRA::MAGAZIN).toUpper());
        text(insertLine, 7, r.text(PRA::LURM).toUpper());
        run(insertLine);
        // The row id has to be taken before the next insert, since the connection remembers only
        // the latest one, for both tables together. The 1 repeats the ver written by the INSERT.
        r.setIdentity(sqlite3_last_insert_rowid(p.db(Table::Prais)), 1);
    }
    // Both files in one transaction, as the store's commit over two files does.
    void begin() { Plain::exec(p.db(Table::Nezaj), "BEGIN"); }
    void commit() { Plain::exec(p.db(Table::Nezaj), "COMMIT"); }
    void save(Order& o) {
        begin();
        sqlite3_bind_int64(insertHead, 1, o.head.number(NEZ::DATA));
        text(insertHead, 2, o.head.text(NEZ::REGION));
        text(insertHead, 3, o.head.text(NEZ::MAGAZIN));
        sqlite3_bind_int64(insertHead, 4, o.head.number(NEZ::UPAKOVKA));
        text(insertHead, 5, o.head.text(NEZ::MAGAZIN).toUpper());
        for (int i = 1; i <= placeCount; ++i)
            sqlite3_bind_int64(insertHead, i + 5, o.head.number(NEZ::SHTUK, i));
        run(insertHead);
        // Read before the lines are inserted, after which the connection would report a line's id
        // instead of the head's. change() and remove() find the head by this id.
        o.head.setIdentity(sqlite3_last_insert_rowid(p.db(Table::Nezaj)), 1);
        for (Record& r : o.lines)
            line(r);
        commit();
    }
    // Writes the same new values as storeChange but leaves the records as they were. That is
    // enough here, as each order is saved afresh before its single change.
    void change(Order& o) {
        begin();
        sqlite3_bind_int64(updateHead, 1, o.head.number(NEZ::UPAKOVKA) ^ 1);
        sqlite3_bind_int64(updateHead, 2, o.head.rowId());
        run(updateHead);
        for (Record& r : o.lines) {
            sqlite3_bind_int64(updateLine, 1, r.number(PRA::SHTUK) % 90 + 1);
            sqlite3_bind_int64(updateLine, 2, r.rowId());
            run(updateLine);
        }
        commit();
    }
    // Expects a saved order: the lines go by the head's shop and day, the head itself by its row
    // id.
    void remove(Order& o) {
        begin();
        text(deleteLines, 1, o.head.text(NEZ::MAGAZIN).toUpper());
        sqlite3_bind_int64(deleteLines, 2, o.head.number(NEZ::DATA));
        text(deleteLines, 3, o.head.text(NEZ::MAGAZIN));
        run(deleteLines);
        sqlite3_bind_int64(deleteHead, 1, o.head.rowId());
        run(deleteHead);
        commit();
    }
};

// The number is also part of the sample name insert_10000, which main looks up for its goal.
constexpr int bulkLines = 10000;

// Adds, changes and deletes orders on days past the generated ones, then removes what is left, so
// that the next round and the next run find the table as it was.
void measureWrites(const DataSet& set, Samples& out) {
    Store& store = Store::instance();
    Plain plain(set.dir);
    PlainWriter writer(plain);
    // Counts on through all the ops, so that successive orders go to different shops until the
    // shops start over.
    int shop = 0;
    const int day = 400; // after the generated days
    const auto next = [&](int lines) {
        return makeOrder(shop++ % generate::shopCount, day, lines);
    };
    // One order is shared by all the lambdas below: a preparation fills it and the timed op right
    // after it uses it. The order of the calls in `pair` therefore matters.
    Order order;
    const QString n = set.name;

    // Store and plain writes alternate op by op, so that the disk's stalls (other work on
    // the machine syncs too) fall on both alike; the medians are of single ops.
    const auto pair = [&](const char* op, int count, const std::function<void()>& prepareStore,
                          const std::function<void()>& storeOp,
                          const std::function<void()>& preparePlain,
                          const std::function<void()>& plainOp) {
        // Each pass adds one value per side, so 20 ops over 5 rounds give medians of 100 values.
        // The names become 1M.write.order_save and 1M.plain.write.order_save, as main expects
        // them.
        for (int i = 0; i < count; ++i) {
            prepareStore();
            out[n + QStringLiteral(".write.") + QLatin1String(op)].push_back(timed(storeOp));
            preparePlain();
            out[n + QStringLiteral(".plain.write.") + QLatin1String(op)].push_back(timed(plainOp));
        }
    };
    constexpr int ops = 20;
    // Returns a preparation that makes an unsaved order. `lines` is captured by value because the
    // closure outlives this call's parameter, while `order` is the shared variable.
    const auto fresh = [&](int lines) { return [&, lines] { order = next(lines); }; };
    // Here saving is part of the untimed preparation, so that a change or a delete is timed alone.
    // Each side works on orders it has saved itself.
    const auto savedByStore = [&](int lines) {
        return [&, lines] { order = next(lines), storeSave(order); };
    };
    const auto savedPlainly = [&](int lines) {
        return [&, lines] { order = next(lines), writer.save(order); };
    };
    pair(
        "order_save", ops, fresh(30), [&] { storeSave(order); }, fresh(30),
        [&] { writer.save(order); });
    pair(
        "order_change", ops, savedByStore(30), [&] { storeChange(order); }, savedPlainly(30),
        [&] { writer.change(order); });
    pair(
        "order_delete", ops, savedByStore(30), [&] { storeDelete(order); }, savedPlainly(30),
        [&] { writer.remove(order); });
    // The same delete as above with 10 lines instead of 30.
    pair(
        "cascade", ops, savedByStore(10), [&] { storeDelete(order); }, savedPlainly(10),
        [&] { writer.remove(order); });

    // Orders left by the samples: removed, so that the data set stays as generated.
    const auto cleanUp = [&] {
        sqlite3* lines = plain.db(Table::Prais);
        sqlite3* orders = plain.db(Table::Nezaj);
        // Nothing was generated from this day on, so a single lower bound catches the samples'
        // orders as well as the bulk lines, which start a day later.
        const QByteArray from = QByteArray::number(qlonglong(generate::dayNumber(day)));
        Plain::exec(lines, ("DELETE FROM prais WHERE data >= " + from).constData());
        Plain::exec(orders, ("DELETE FROM nezaj WHERE data >= " + from).constData());
    };
    // Spreads the lines so that each pair of shop and day occurs once: i = 0 is shop 0 on day 401,
    // and i = shopCount is shop 0 again on day 402. The records are made once and inserted by both
    // sides, which keeps their making out of the times.
    std::vector<Record> bulk;
    for (int i = 0; i < bulkLines; ++i)
        bulk.push_back(
            makeOrder(i % generate::shopCount, day + 1 + i / generate::shopCount, 1).lines[0]);
    // Both preparations are the clean-up, so each insert starts from a table of the generated
    // size. Two passes per round are enough for an op of 10,000 lines.
    pair(
        "insert_10000", 2, cleanUp,
        [&] {
            if (const StoreError e = store.begin({Table::Prais}, 10000))
                fail("bulk insert", e);
            for (Record& r : bulk)
                if (const StoreError e = store.add(r))
                    fail("bulk insert", e);
            if (const StoreError e = store.commit())
                fail("bulk insert", e);
        },
        cleanUp,
        [&] {
            // One transaction around all the lines, as on the store's side; a commit per line
            // would measure disk syncs instead of inserts.
            Plain::exec(plain.db(Table::Prais), "BEGIN");
            for (Record& r : bulk)
                writer.line(r);
            Plain::exec(plain.db(Table::Prais), "COMMIT");
        });
    // The last insert still has its 10,000 lines in the table. Left there, they would slow the
    // following rounds and make prepare() generate the table again on the next run.
    cleanUp();
}

// Rows SQLite steps out while an order with 10 lines is deleted.
std::int64_t countCascadeRows() {
    // Runs after measureWrites has emptied the days from 400 on, so the shop and day find just
    // these 10 lines. Saving comes before the counting starts, and the delete leaves nothing
    // behind.
    Order o = makeOrder(3, 401, 10);
    storeSave(o);
    diagnostics::countRows(true);
    const std::int64_t before = diagnostics::rowsStepped();
    storeDelete(o);
    const std::int64_t n = diagnostics::rowsStepped() - before;
    diagnostics::countRows(false);
    return n;
}

// --- the paging of one shop's lines, and locating a product by its first letter ----------

void measurePaging(const DataSet& set, Samples& out) {
    Store& store = Store::instance();
    Plain plain(set.dir);
    View byShop(Table::Prais, PRA::MAG_KEY);
    View byProduct(Table::Prais, PRA::LUR_KEY);
    Record key(Table::Prais);
    Record row(Table::Prais);
    std::vector<QString> shops;
    // Takes every seventh shop: 0, 7, 14 and so on. The seeks go round this list, so successive
    // ones land in different parts of the table.
    for (int i = 0; i < generate::shopCount; i += 7)
        shops.push_back(generate::shopName(i));
    std::size_t at = 0;
    // With day 0 the position lies ahead of the shop's lines with later days. Going forward reads
    // the shop's first page, and going backward reads the lines that sort before the shop, of
    // which there may be fewer than a page.
    const auto seekPage = [&](View& v, bool forward) {
        key.setText(PRA::MAGAZIN, shops[at++ % shops.size()]);
        key.setNumber(PRA::DATA, 0);
        if (const StoreError e = v.setAt(key))
            fail("seeking a shop", e);
        for (int i = 0; i < pageRows && (forward ? v.next(row) : v.previous(row)) == 0; ++i) {
        }
    };
    sample(out, set.name + QStringLiteral(".page_forward"), 100, [&] { seekPage(byShop, true); });
    sample(out, set.name + QStringLiteral(".page_backward"), 100, [&] { seekPage(byShop, false); });
    // Typing "Х" in the products' order: the page from the first line of a "Хлеб ..."
    // product on.
    const QString letter = QStringLiteral("Х");
    // The bare letter sorts before every longer name that starts with it, so the position is ahead
    // of the first such product. That first line is read and checked outside the loop, which
    // therefore starts at 1 and brings the page to 20 rows.
    const auto locate = [&] {
        key.setText(PRA::LURM, letter);
        if (const StoreError e = byProduct.setAt(key))
            fail("seeking a letter", e);
        if (byProduct.next(row) != 0 || !row.text(PRA::LURM).startsWith(letter))
            fail("locating by a letter");
        for (int i = 1; i < pageRows && byProduct.next(row) == 0; ++i) {
        }
    };
    sample(out, set.name + QStringLiteral(".locate"), 100, locate);
    // The same page in SQL: the first 20 lines whose fold is not below the letter's, in the key's
    // order. It is prepared here, outside the timing.
    sqlite3_stmt* s = plain.statement(
        Table::Prais,
        QStringLiteral("SELECT %1 FROM prais WHERE lurm_fold >= ?1 ORDER BY lurm_fold, id LIMIT 20")
            .arg(columnsOf(Table::Prais)));
    std::vector<Record::Value> r;
    sample(out, set.name + QStringLiteral(".locate.plain"), 100, [&] {
        // The bound is set anew in each call, just as the store's side fills in its key each time.
        const QByteArray b = letter.toUpper().toUtf8();
        sqlite3_bind_text(s, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            readRow(s, r);
        sqlite3_reset(s);
    });
    Q_UNUSED(store);
}

// Prints the ratio beside the highest value it should have. Nothing compares the two here, and the
// program's exit code does not depend on them.
void goal(const QString& name, double measured, double target) {
    std::printf("GOAL %s %.2f <= %g\n", qPrintable(name), measured, target);
}

} // namespace

int main(int argc, char** argv) {
    programName() = "bench_store";
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    // The temporary folder is deleted with its object at the end, so without an argument both sets
    // are generated on each run.
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    const DataSet big{QStringLiteral("1M"), QDir(root).filePath(QStringLiteral("orders-1M")),
                      1000000, 100000};
    // The small set's orders cover more days than its lines, so that one shop has a page
    // and a half of them, as in the big set.
    const DataSet small{QStringLiteral("10k"), QDir(root).filePath(QStringLiteral("orders-10k")),
                        10000, 10000};
    prepare(big);
    prepare(small);
    registerBenchVariables();
    setVariables();

    Store& store = Store::instance();
    Samples samples;
    std::map<QString, RowCount> rows;
    std::int64_t cascadeRows = 0;
    // The big set comes first in each round, and in round 0 this also lets it fix the calls per
    // sample.
    for (int r = 0; r < rounds; ++r)
        for (const DataSet* set : {&big, &small}) {
            useTablesIn(set->dir);
            // Opened as the screens open them, so that the order delete's own counted open
            // and release leave them open.
            QCoro::waitFor(openCounted(Table::Prais));
            QCoro::waitFor(openCounted(Table::Nezaj));
            if (!store.isOpen(Table::Prais) || !store.isOpen(Table::Nezaj))
                fail("opening");
            // restart() returns the time since the last call and starts over, so each line shows
            // one phase. Progress goes to stderr, which keeps stdout for the results.
            QElapsedTimer phase;
            phase.start();
            const auto done = [&](const char* what) {
                std::fprintf(stderr, "round %d %s: %s %lld ms\n", r, qPrintable(set->name), what,
                             static_cast<long long>(phase.restart()));
            };
            measureFilters(*set, samples);
            done("filters");
            measurePaging(*set, samples);
            done("paging");
            // Counted once and before the writes, on the data as generated.
            if (r == 0 && set == &big)
                for (const FilterCase& c : filterCases())
                    rows[QString::fromLatin1(c.name)] =
                        countListRows(c.table, c.key, compileFilter(c.filter, c.table).filter);
            // The write goals compare the store with plain SQL on the big set alone, so the small
            // set needs no writes.
            if (set == &big)
                measureWrites(*set, samples);
            if (r == 0 && set == &big)
                cascadeRows = countCascadeRows();
            done("writes");
            // Balances the counted opens above before the next pass moves on to the other
            // directory.
            releaseCounted(Table::Prais);
            releaseCounted(Table::Nezaj);
        }

    // The goals below read this map by name, and a name that was never sampled would yield 0
    // without a warning. The strings there must match those of the measuring functions exactly.
    std::map<QString, double> ns;
    for (const auto& [name, values] : samples)
        ns[name] = median(values);
    for (const auto& [name, value] : ns)
        std::printf("%-48s %12.0f ns\n", qPrintable(name), value);
    for (const auto& [name, count] : matchCounts)
        std::printf("matches %-40s %8lld\n", qPrintable(name), static_cast<long long>(count));

    for (const FilterCase& c : filterCases()) {
        const QString n = QString::fromLatin1(c.name);
        // Used twice: against the small set it shows growth with the table's size, where 120 ns
        // against 100 ns prints 1.20, and against plain SQL it shows the store's own overhead.
        const double big1M = ns[QStringLiteral("filter.%1.1M").arg(n)];
        goal(QStringLiteral("store.filter.%1.1M/10k").arg(n),
             big1M / ns[QStringLiteral("filter.%1.10k").arg(n)], 1.5);
        // The tiny read (20 matches) is where the store's fixed cost per query shows.
        goal(QStringLiteral("store.filter.%1.store/plain.1M").arg(n),
             big1M / ns[QStringLiteral("filter.%1.1M.plain").arg(n)],
             n.startsWith(QLatin1String("period_shop")) ? 1.3 : 1.5);
    }
    // The bounds are 20 + 2 + 20 = 42 rows for opening and 20 + 20 = 40 for a page down. Exactly
    // 42 rows print 1.00, and one more exceeds the goal.
    for (const auto& [name, count] : rows) {
        goal(QStringLiteral("store.rows.open.%1/(page+2+readahead)").arg(name),
             double(count.open) / (pageRows + 2 + readAhead), 1);
        goal(QStringLiteral("store.rows.pagedown.%1/(page+readahead)").arg(name),
             double(count.pageDown) / (pageRows + readAhead), 1);
    }
    // The order's record (read again by position) and its 10 lines; the view of the lines
    // reads ahead one batch.
    goal(QStringLiteral("store.rows.cascade/(order+lines+readahead)"),
         double(cascadeRows) / (1 + 10 + readAhead), 1);
    for (const char* op : {"page_forward", "page_backward", "locate"})
        goal(QStringLiteral("store.%1.1M/10k").arg(QLatin1String(op)),
             ns[QStringLiteral("1M.") + QLatin1String(op)] /
                 ns[QStringLiteral("10k.") + QLatin1String(op)],
             1.5);
    goal(QStringLiteral("store.locate.store/plain.1M"),
         ns[QStringLiteral("1M.locate")] / ns[QStringLiteral("1M.locate.plain")], 1.5);
    // These names repeat those given to `pair` in measureWrites.
    for (const char* op : {"order_save", "order_change", "order_delete", "cascade", "insert_10000"})
        goal(QStringLiteral("store.write.%1.store/plain.1M").arg(QLatin1String(op)),
             ns[QStringLiteral("1M.write.") + QLatin1String(op)] /
                 ns[QStringLiteral("1M.plain.write.") + QLatin1String(op)],
             1.5);
    return 0;
}
