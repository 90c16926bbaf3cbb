// Filters: the first byte picks the table, the rest is the filter text. A filter that
// compiles has its parameters evaluated, and its SQL must run in SQLite over a table
// laid out as the store lays it out: whatever compiles, runs.

#include "data/filter.h"
#include "data/globals.h"
#include "data/tables.h"
#include "fuzz_support.h"

#include <QStringList>
#include <sqlite3.h>

using namespace lurm;

namespace {

// An in-memory database with one table per table definition, each with two records.
sqlite3* database() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        for (Table t : allTables) {
            const TableDef& def = tableDef(t);
            QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY")};
            for (const FieldDef& f : def.fields)
                for (int e = 1; e <= f.elements; ++e)
                    columns << QLatin1Char('"') + columnName(f, e) +
                                   (f.type == FieldType::String
                                        ? QStringLiteral("\" TEXT NOT NULL DEFAULT 'Хлеб'")
                                        : QStringLiteral("\" INTEGER NOT NULL DEFAULT 2460000"));
            const QString name = QStringLiteral("t%1").arg(int(t));
            const QString sql = QStringLiteral("CREATE TABLE %1 (%2); INSERT INTO %1 (id) "
                                               "VALUES (1), (2);")
                                    .arg(name, columns.join(QStringLiteral(", ")));
            sqlite3_exec(d, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        }
        registerStandardVariables();
        lastChoices().data = 2460000;
        lastChoices().dn = 2459000;
        lastChoices().dk = INT64_MAX;
        lastChoices().mag = QStringLiteral("Хлеб");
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
    const QString input = fuzz::text(data + 1, size - 1);
    const CompiledFilter f = compileFilter(input, table);
    if (!f.ok() || f.sql.condition.isEmpty())
        return 0;
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM t%1 WHERE %2")
                               .arg(int(table))
                               .arg(f.sql.condition)
                               .toUtf8();
    sqlite3_stmt* s = nullptr;
    const int prepared = sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    if (prepared != SQLITE_OK)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    fuzz::check(prepared == SQLITE_OK, "compiled filter does not prepare", input);
    fuzz::check(sqlite3_bind_parameter_count(s) == int(f.sql.arguments.size()),
                "placeholders and parameters differ", input);
    for (std::size_t i = 0; i < f.sql.arguments.size(); ++i) {
        const QVariant v = f.sql.arguments[i]();
        if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = v.toString().toUtf8();
            sqlite3_bind_text(s, int(i) + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(s, int(i) + 1, v.toLongLong());
        }
    }
    const int stepped = sqlite3_step(s);
    sqlite3_finalize(s);
    fuzz::check(stepped == SQLITE_ROW, "compiled filter does not run", input);
    return 0;
}
