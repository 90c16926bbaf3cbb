// Filters: the first byte picks the table, the rest is the filter text. A filter that
// compiles must run in SQLite over a table laid out as the store lays it out (whatever
// compiles, runs), and select there exactly the records that it selects when it works
// itself out over them in memory.

#include "data/filter.h"
#include "data/globals.h"
#include "data/sqlite/internal.h"
#include "data/tables.h"
#include "fuzz_support.h"
#include "text/dates.h"

#include <QStringList>
#include <sqlite3.h>

using namespace lurm;

namespace {

// Records of every shape a stored record may have: numbers at the top and the bottom of
// their fields, zeros and blanks, small values and a valid date.
std::vector<Record> recordsOf(Table t) {
    std::vector<Record> out;
    for (int shape = 0; shape < 4; ++shape) {
        Record r(t);
        int slot = 0;
        for (const FieldDef& f : r.def().fields)
            for (int e = 1; e <= f.elements; ++e, ++slot) {
                std::int64_t n = 0;
                QString s;
                switch (f.type) {
                case FieldType::String:
                    s = QStringList{QStringLiteral("Хлеб"), QString(),
                                    QStringLiteral("Батон нарезной"), QStringLiteral("ё")}[shape];
                    break;
                case FieldType::Byte:
                    n = std::array<std::int64_t, 4>{255, 0, 13, 1}[shape];
                    break;
                case FieldType::Long:
                    n = std::array<std::int64_t, 4>{INT32_MAX, 0, 5, INT32_MIN}[shape];
                    break;
                case FieldType::Date:
                    n = std::array<std::int64_t, 4>{dates::lastDay, 0, 2460000, -7}[shape];
                    break;
                case FieldType::Decimal: {
                    const std::int64_t top = powerOfTen(f.width) - 1;
                    n = std::array<std::int64_t, 4>{top, 0, 5 + e, -top}[shape];
                    break;
                }
                }
                if (f.type == FieldType::String)
                    r.setSlot(slot, s);
                else
                    r.setSlot(slot, n);
            }
        out.push_back(r);
    }
    return out;
}

void bind(sqlite3_stmt* s, int i, const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(s, i, v.toLongLong());
    }
}

// An in-memory database with one table per table definition, holding recordsOf() it.
sqlite3* database() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        for (Table t : allTables) {
            QStringList columns;
            QStringList marks;
            for (const FieldDef& f : tableDef(t).fields)
                for (int e = 1; e <= f.elements; ++e) {
                    columns << QLatin1Char('"') + columnName(f, e) + QLatin1Char('"');
                    marks << QStringLiteral("?");
                }
            const QString name = QStringLiteral("t%1").arg(int(t));
            sqlite3_exec(d,
                         QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, %2)")
                             .arg(name, columns.join(QStringLiteral(", ")))
                             .toUtf8()
                             .constData(),
                         nullptr, nullptr, nullptr);
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(d,
                               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(name, columns.join(u','), marks.join(u','))
                                   .toUtf8()
                                   .constData(),
                               -1, &s, nullptr);
            for (const Record& r : recordsOf(t)) {
                for (int i = 0; i < r.slotCount(); ++i)
                    std::visit([&](const auto& v) { bind(s, i + 1, QVariant::fromValue(v)); },
                               r.slot(i));
                sqlite3_step(s);
                sqlite3_reset(s);
            }
            sqlite3_finalize(s);
        }
        registerStandardVariables();
        lastChoices().data = 2460000;
        lastChoices().dn = 2459000;
        lastChoices().dk = INT64_MAX;
        lastChoices().mag = QStringLiteral("Хлеб");
        lastChoices().reg = QStringLiteral("ё");
        return d;
    }();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    sqlite3* db = database();
    const Table table = allTables[data[0] % tableCount];
    static std::array<std::vector<Record>, tableCount> records;
    std::vector<Record>& rows = records[int(table)];
    if (rows.empty())
        rows = recordsOf(table);
    const QString input = fuzz::text(data + 1, size - 1);
    const CompiledFilter compiled = compileFilter(input, table);
    if (!compiled.ok())
        return 0;
    // The SQL the SQLite back end runs for it.
    const storage::SqlFilter f = storage::writeSql(compiled.filter, table);
    if (f.condition.isEmpty())
        return 0;
    const QByteArray sql = QStringLiteral("SELECT id FROM t%1 WHERE %2 ORDER BY id")
                               .arg(int(table))
                               .arg(f.condition)
                               .toUtf8();
    sqlite3_stmt* s = nullptr;
    const int prepared = sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    if (prepared != SQLITE_OK)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    fuzz::check(prepared == SQLITE_OK, "compiled filter does not prepare", input);
    fuzz::check(sqlite3_bind_parameter_count(s) == int(f.arguments.size()),
                "placeholders and parameters differ", input);
    for (std::size_t i = 0; i < f.arguments.size(); ++i)
        bind(s, int(i) + 1, f.arguments[i]());
    std::vector<std::int64_t> selected;
    int stepped = 0;
    while ((stepped = sqlite3_step(s)) == SQLITE_ROW)
        selected.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    fuzz::check(stepped == SQLITE_DONE, "compiled filter does not run", input);
    std::vector<std::int64_t> matching;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (compiled.matches(rows[i]))
            matching.push_back(std::int64_t(i) + 1);
    fuzz::check(selected == matching, "SQL and evaluation select differently", input);
    return 0;
}
