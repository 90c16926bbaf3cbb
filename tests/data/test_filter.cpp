// Filter expressions: parsed, compiled into SQL with bound values, and run against real
// SQLite tables laid out by the table definitions.

#include "data/filter.h"
#include "data/filter_internal.h"
#include "data/globals.h"
#include "data/record.h"
#include "data/sqlite/internal.h"
#include "data/store.h"
#include "data/store_error.h"
#include "data/tables.h"
#include "text/dates.h"
#include "work_dir.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace lurm;

namespace {

qlonglong day(int y, int m, int d) {
    return QDate(y, m, d).toJulianDay();
}

// The filters of the application's lists and documents.
struct KnownFilter {
    Table table;
    const char* text;
    int parameters;
};
const KnownFilter knownFilters[] = {
    {Table::Nezaj, "(NEZ:data=data)", 1},
    {Table::Prais, "(PRA:data=data)", 1},
    {Table::Prais, "(PRA:region=reg and PRA:data=data)", 2},
    {Table::Prais,
     "(date(month(PRA:data),day(PRA:data),year(PRA:data)) >= date(month(dn),day(dn),year(dn)) "
     "and date(month(PRA:data),day(PRA:data),year(PRA:data)) <= date(month(dk),day(dk),year(dk)) "
     "and PRA:magazin=mag)",
     3},
    {Table::Prais,
     "(date(month(PRA:data),day(PRA:data),year(PRA:data)) >= date(month(dn),day(dn),year(dn)) "
     "and date(month(PRA:data),day(PRA:data),year(PRA:data)) <= date(month(dk),day(dk),year(dk)) "
     ")",
     2},
    {Table::Prais, "PRA:magazin=mag and PRA:data=data", 2},
    {Table::Prais, "PRA:data=data", 1},
    {Table::Prais,
     "date(month(PRA:data),day(PRA:data),year(PRA:data)) >= date(month(dn),day(dn),year(dn)) and "
     "date(month(PRA:data),day(PRA:data),year(PRA:data)) <= date(month(dk),day(dk),year(dk)) and "
     "PRA:magazin=mag",
     3},
    {Table::Nezaj, "NEZ:region=reg and NEZ:data=data", 2},
};

CompiledFilter compiled(const char* text, Table t = Table::Prais, const FilterVariables& own = {}) {
    return compileFilter(QString::fromUtf8(text), t, own);
}

// The SQL the SQLite back end runs for a compiled filter.
storage::SqlFilter sqlOf(const CompiledFilter& c) {
    return storage::writeSql(c.filter, c.table);
}

// A table file of plain SQL, laid out as the store lays it out: an id and one column per
// field element, texts without trailing blanks, decimals as whole units.
class SqlTable {
public:
    SqlTable(const QString& file, Table t) : m_def(tableDef(t)) {
        EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &m_db), SQLITE_OK);
        QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY")};
        for (const FieldDef& f : m_def.fields)
            for (int e = 1; e <= f.elements; ++e)
                columns << columnName(f, e) + (f.type == FieldType::String
                                                   ? QStringLiteral(" TEXT NOT NULL DEFAULT ''")
                                                   : QStringLiteral(" INTEGER NOT NULL DEFAULT 0"));
        exec(QStringLiteral("CREATE TABLE t (") + columns.join(QStringLiteral(", ")) + u')');
    }
    ~SqlTable() { sqlite3_close(m_db); }

    // Adds a record with the given columns; returns its id.
    std::int64_t add(std::initializer_list<std::pair<const char*, QVariant>> values) {
        QStringList names;
        QStringList marks;
        for (const auto& v : values) {
            names << QString::fromLatin1(v.first);
            marks << QStringLiteral("?");
        }
        sqlite3_stmt* s = prepare(QStringLiteral("INSERT INTO t (") + names.join(u',') +
                                  QStringLiteral(") VALUES (") + marks.join(u',') + u')');
        int i = 1;
        for (const auto& v : values)
            bind(s, i++, v.second);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        return sqlite3_last_insert_rowid(m_db);
    }

    // Adds a record buffer's values, as the store keeps them; returns its id.
    std::int64_t add(const Record& r) {
        QStringList names;
        QStringList marks;
        int slot = 0;
        for (const FieldDef& f : m_def.fields)
            for (int e = 1; e <= f.elements; ++e, ++slot) {
                names << columnName(f, e);
                marks << QStringLiteral("?");
            }
        sqlite3_stmt* s = prepare(QStringLiteral("INSERT INTO t (") + names.join(u',') +
                                  QStringLiteral(") VALUES (") + marks.join(u',') + u')');
        for (int i = 0; i < r.slotCount(); ++i)
            std::visit([&](const auto& v) { bind(s, i + 1, QVariant::fromValue(v)); }, r.slot(i));
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        return sqlite3_last_insert_rowid(m_db);
    }

    // The ids of the records that pass the filter, its values read now.
    std::vector<std::int64_t> select(const storage::SqlFilter& f) {
        const QString where =
            f.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + f.condition;
        sqlite3_stmt* s =
            prepare(QStringLiteral("SELECT id FROM t") + where + QStringLiteral(" ORDER BY id"));
        for (std::size_t i = 0; i < f.arguments.size(); ++i)
            bind(s, int(i) + 1, f.arguments[i]());
        std::vector<std::int64_t> ids;
        while (sqlite3_step(s) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        return ids;
    }

    QString plan(const storage::SqlFilter& f) {
        sqlite3_stmt* s =
            prepare(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM t WHERE ") + f.condition);
        QString text;
        while (sqlite3_step(s) == SQLITE_ROW)
            text +=
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))) + u'\n';
        sqlite3_finalize(s);
        return text;
    }

    void exec(const QString& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "") << " in " << sql.toStdString();
        sqlite3_free(error);
    }

private:
    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db) << " in " << sql.toStdString();
        return s;
    }

    static void bind(sqlite3_stmt* s, int i, const QVariant& v) {
        if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = v.toString().toUtf8();
            sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(s, i, v.toLongLong());
        }
    }

    const TableDef& m_def;
    sqlite3* m_db = nullptr;
};

using Ids = std::vector<std::int64_t>;

} // namespace

TEST(Filter, EveryFilterOfTheApplicationCompiles) {
    registerStandardVariables();
    for (const KnownFilter& f : knownFilters) {
        const CompiledFilter c = compileFilter(QString::fromUtf8(f.text), f.table);
        ASSERT_TRUE(c.ok()) << f.text << ": " << c.errorText.toStdString();
        EXPECT_EQ(int(sqlOf(c).arguments.size()), f.parameters) << f.text;
        EXPECT_EQ(sqlOf(c).condition.count(u'?'), f.parameters) << sqlOf(c).condition.toStdString();
    }
    // No filter at all: every record.
    const CompiledFilter none = compileFilter(QStringLiteral("  "), Table::Prais);
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(sqlOf(none).condition.isEmpty());
}

TEST(Filter, MalformedTextsAndUnknownNamesAreErrors) {
    registerStandardVariables();
    struct Case {
        const char* text;
        const char* mentions; // a part of the error text
    };
    const Case cases[] = {
        {"PRA:data=", "ends too early"},
        {"(PRA:data=data", "')' expected"},
        {"PRA:data=data)", "unexpected ')'"},
        {"PRA:data==data", "unexpected '='"},
        {"PRA:nosuch=1", "unknown field 'PRA:nosuch'"},
        {"NEZ:data=data", "not a field of PRAIS"},
        {"XYZ:data=data", "unknown table prefix 'XYZ'"},
        {"PRA:data=today", "unknown name 'today'"},
        {"upper(PRA:magazin)='A'", "unknown function 'upper'"},
        {"PRA:magazin=1", "cannot compare a text with a number"},
        {"PRA:data=mag", "cannot compare a number with a text"},
        {"(PRA:data=data)=1", "cannot compare a condition"},
        {"date(1,2)=PRA:data", "',' expected"},
        {"day('x')=1", "day() needs a number"},
        {"PRA:magazin='Хлеб", "not closed"},
        {"PRA:data=data; DROP TABLE t", "unexpected character ';'"},
        {"PRA:data=data and", "ends too early"},
        {"and PRA:data=data", "needs a condition before it"},
        {"PRA:data[2]=1", "has no elements"},
    };
    for (const Case& c : cases) {
        const CompiledFilter f = compiled(c.text);
        EXPECT_EQ(f.error, Err::InvalidFilter) << c.text;
        EXPECT_TRUE(f.errorText.contains(QString::fromUtf8(c.mentions)))
            << c.text << " -> " << f.errorText.toStdString();
        EXPECT_TRUE(sqlOf(f).condition.isEmpty()) << c.text;
        EXPECT_EQ(f.failure().code, Err::InvalidFilter);
    }
    for (const char* text : {"NEZ:shtuk=1", "NEZ:shtuk[0]=1", "NEZ:shtuk[31]=1", "NEZ:shtuk[x]=1"})
        EXPECT_EQ(compiled(text, Table::Nezaj).error, Err::InvalidFilter) << text;
}

// Filters come from the program, yet whatever compiles must run in SQLite and nothing may
// exhaust a stack: nesting and size are limited, and so are the numbers compared with
// fields. At each limit the filter compiles and runs; one beyond it, it is refused (37).
TEST(Filter, NestingSizeAndNumbersAreLimitedSoThatWhatCompilesRuns) {
    test::WorkDir dir;
    SqlTable t(dir.file(QStringLiteral("recept.db")), Table::Recept);
    const std::int64_t one = t.add({{"ves", 100}, {"rasst_1", 10000}, {"vyhod", 1}});
    const std::int64_t two = t.add({{"ves", 200}, {"rasst_1", 20000}, {"vyhod", 2}});
    registerStandardVariables();
    lastChoices().data = 0;

    const auto repeat = [](const QString& part, int n, const QString& between = {}) {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts << part;
        return parts.join(between);
    };
    const auto brackets = [](int n, const QString& inside) {
        return QString(n, u'(') + inside + QString(n, u')');
    };
    const auto nestedDays = [](int n) { // day(day(...(REC:vyhod)...)) = 0
        return QStringLiteral("day(").repeated(n) + QStringLiteral("REC:vyhod") + QString(n, u')') +
               QStringLiteral(" = 0");
    };
    // A chain of comparisons, two terms each, that selects record `two` only.
    const auto chain = [](int comparisons, const char* word) {
        QStringList parts;
        for (int i = 0; i < comparisons; ++i)
            parts << (QString::fromLatin1(word) == u"or"
                          ? QStringLiteral("REC:vyhod = %1").arg(i + 2)
                      : i == 0 ? QStringLiteral("REC:vyhod > 1")
                               : QStringLiteral("REC:vyhod < %1").arg(i + 2));
        return parts.join(QLatin1Char(' ') + QString::fromLatin1(word) + QLatin1Char(' '));
    };
    const int depth = filtering::maxDepth;
    const int terms = filtering::maxTerms;

    struct Case {
        QString text;
        const char* refusal; // nullptr: compiles and selects `selects`
        Ids selects;
    };
    const std::vector<Case> cases{
        // Brackets: the whole text is one level, each pair of brackets one more.
        {brackets(depth - 1, QStringLiteral("REC:vyhod = 2")), nullptr, Ids{two}},
        {brackets(depth, QStringLiteral("REC:vyhod = 2")), "levels of nesting", {}},
        {brackets(20000, QStringLiteral("REC:vyhod = 2")), "levels of nesting", {}},
        {repeat(QStringLiteral("not "), depth - 1) + QStringLiteral("REC:vyhod = 1"), nullptr,
         (depth - 1) % 2 ? Ids{two} : Ids{one}},
        {repeat(QStringLiteral("not "), depth) + QStringLiteral("REC:vyhod = 1"),
         "levels of nesting",
         {}},
        // Function calls nest too, each as three levels: its SQL nests deeper.
        {nestedDays(3), nullptr, Ids{one, two}},
        {nestedDays(4), "levels of nesting", {}},
        {QStringLiteral("date(date(date(1, 1, REC:vyhod), 1, 1), 1, 1) <> 7 and not (REC:ves = "
                        "2 or not (day(day(REC:vyhod)) = 0))"),
         nullptr, Ids{one}},
        {QStringLiteral("not (REC:ves = 2 or not (day(day(day(REC:vyhod))) = 0))"),
         "levels of nesting",
         {}},
        {brackets(depth - 4, QStringLiteral("REC:ves = 2 or ") + nestedDays(1)), nullptr,
         Ids{one, two}},
        {brackets(depth - 3, QStringLiteral("REC:ves = 2 or ") + nestedDays(1)),
         "levels of nesting",
         {}},
        // Chains of and / or are one level however long, up to the number of terms.
        {chain(terms / 2, "or"), nullptr, Ids{two}},
        {chain(terms / 2, "and"), nullptr, Ids{two}},
        {chain(terms / 2, "and") + QStringLiteral(" and REC:vyhod"), "more than 300 terms", {}},
        {chain(20000, "and"), "more than 300 terms", {}},
        {repeat(QStringLiteral("1 = 1"), 30000, QStringLiteral(" or ")), "more than 300 terms", {}},
        // The deepest and the longest at once.
        {brackets(depth - 4, chain(terms / 2 - 3, "and") + QStringLiteral(" and ") + nestedDays(1) +
                                 QStringLiteral(" and REC:vyhod > 1")),
         nullptr, Ids{two}},
        // A number compared with a field is brought to the field's decimals (REC:rasst
        // has 4, kept as ten-thousandths), where it must fit in 64 bits.
        {QStringLiteral("REC:rasst[1] < 922337203685477"), nullptr, Ids{one, two}},
        {QStringLiteral("REC:rasst[1] < 922337203685478"), "does not fit", {}},
        {QStringLiteral("922337203685478 > REC:rasst[1]"), "does not fit", {}},
        {QStringLiteral("REC:vyhod < 999999999999999999"), nullptr, Ids{one, two}},
        {QStringLiteral("REC:ves = 1.999999999"), nullptr, Ids{}},
        {QStringLiteral("REC:rasst[1] = 2.0000 and 999999999999999999 > 1"), nullptr, Ids{two}},
    };
    for (const Case& c : cases) {
        const std::string shown = c.text.left(80).toStdString();
        const CompiledFilter f = compileFilter(c.text, Table::Recept);
        if (c.refusal) {
            EXPECT_EQ(f.error, Err::InvalidFilter) << shown;
            EXPECT_TRUE(f.errorText.contains(QString::fromLatin1(c.refusal)))
                << shown << " -> " << f.errorText.left(200).toStdString();
            continue;
        }
        ASSERT_TRUE(f.ok()) << shown << ": " << f.errorText.left(200).toStdString();
        EXPECT_EQ(t.select(sqlOf(f)), c.selects) << shown;
    }
}

// A variable's value beyond what a comparison's scale can hold in 64 bits still compares
// rightly with every row; a constant argument of a function is cut to a whole number, as
// a field's value is.
TEST(Filter, VariablesOfAnyValueCompareRightlyAndArgumentsAreCut) {
    test::WorkDir dir;
    SqlTable t(dir.file(QStringLiteral("recept.db")), Table::Recept);
    const std::int64_t low = t.add({{"rasst_1", -5}});
    const std::int64_t high = t.add({{"rasst_1", 5}});
    const std::int64_t fifth = t.add({{"vyhod", 5}});
    registerStandardVariables();
    const CompiledFilter below = compiled("REC:rasst[1] < data", Table::Recept);
    const CompiledFilter above = compiled("REC:rasst[1] > data", Table::Recept);
    ASSERT_TRUE(below.ok() && above.ok());
    for (qlonglong value :
         {INT64_MAX, INT64_MIN, INT64_MAX / 10000 + 1, -(INT64_MAX / 10000 + 1)}) {
        lastChoices().data = value;
        const bool positive = value > 0;
        EXPECT_EQ(t.select(sqlOf(below)), positive ? (Ids{low, high, fifth}) : Ids{}) << value;
        EXPECT_EQ(t.select(sqlOf(above)), positive ? Ids{} : (Ids{low, high, fifth})) << value;
    }
    // Day 2.9 of a month is its day 2, whether the date is built here or in SQLite.
    const std::int64_t year200 = t.add({{"vyhod", 200}});
    lastChoices().data = day(200, 5, 2);
    for (const char* text :
         {"date(5, 2.9, REC:vyhod) = data", "date(5, 2.9, 200) = data and REC:vyhod = 200"}) {
        const CompiledFilter f = compiled(text, Table::Recept);
        ASSERT_TRUE(f.ok()) << f.errorText.toStdString();
        EXPECT_EQ(t.select(sqlOf(f)), Ids{year200}) << text;
    }
}

// The filter worked out over a record in memory selects what SQLite selects with the
// compiled SQL: numbers of every scale, texts, the date functions over valid, blank and
// overflowing parts, chains and their negations.
TEST(Filter, WorkedOutOverARecordItSelectsWhatTheSqlSelects) {
    test::WorkDir dir;
    registerStandardVariables();
    lastChoices().data = day(2024, 5, 13);
    lastChoices().dn = day(2024, 5, 1);
    lastChoices().dk = day(2024, 5, 31);
    lastChoices().reg = QStringLiteral("Центр");
    struct Table_ {
        Table table;
        std::vector<std::function<void(Record&)>> records;
        std::vector<const char*> filters;
    };
    const auto nezaj = [](qlonglong date, const char* region, int m, int d, int y) {
        return [=](Record& r) {
            r.setNumber(NEZ::DATA, date);
            r.setText(NEZ::REGION, QString::fromUtf8(region));
            r.setNumber(NEZ::SHTUK, m, 1);
            r.setNumber(NEZ::SHTUK, d, 2);
            r.setNumber(NEZ::SHTUK, y, 3);
        };
    };
    const auto recept = [](const char* name, const char* weight, int yield, const char* use) {
        return [=](Record& r) {
            r.setText(REC::LURM, QString::fromUtf8(name));
            r.setDecimal(REC::VES, *Decimal::parse(QString::fromLatin1(weight)));
            r.setNumber(REC::VYHOD, yield);
            r.setDecimal(REC::RASST, *Decimal::parse(QString::fromLatin1(use)), 1);
        };
    };
    const std::vector<Table_> tables{
        {Table::Nezaj,
         {nezaj(day(2024, 5, 13), "Центр", 5, 13, 2024), nezaj(0, "Север", 13, 1, 1999),
          nezaj(day(2024, 5, 31), "Центр  ", 2, 30, 9999), nezaj(-7, "", 99999, 99999, 99999),
          nezaj(dates::lastDay, "центр", 0, 0, 0)},
         {"NEZ:region=reg and NEZ:data=data", "(NEZ:data=data)",
          // A stored date rebuilt from its own parts is the stored day number, also one
          // outside the calendar (found by fuzzing).
          "date(month(NEZ:data), day(NEZ:data), year(NEZ:data))",
          "date(NEZ:shtuk[1], NEZ:shtuk[2], NEZ:shtuk[3]) = data or NEZ:data = 0",
          "date(month(NEZ:data), day(NEZ:data), year(NEZ:data)) >= date(month(dn), day(dn), "
          "year(dn)) and date(month(NEZ:data), day(NEZ:data), year(NEZ:data)) <= "
          "date(month(dk), day(dk), year(dk))",
          "day(NEZ:data) = 0 or not (month(NEZ:shtuk[1]) < 3 or NEZ:region > 'Ц')",
          "NEZ:data = date(5, 12.9, NEZ:shtuk[3]) or date(day(NEZ:data), month(NEZ:data), "
          "year(NEZ:data)) = 0",
          "NEZ:shtuk[2] and not NEZ:region ~= reg or year(NEZ:shtuk[1] ) = NEZ:shtuk[3]"}},
        {Table::Recept,
         {recept("Батон", "1.5", 3, "0.2"), recept("O'Brien", "1.51", 0, "0.0001"),
          recept("Батон  нарезной", "9.99", 255, "9.9999"), recept("", "0", 1, "0")},
         {"REC:ves > 1.5", "REC:ves >= 1.505 and REC:rasst[1] < 1", "REC:vyhod",
          "not (REC:vyhod) or REC:lurm = 'O''Brien'", "REC:lurm ~= 'Батон' and REC:lurm <> ''",
          "REC:rasst[1] = 0.2 or REC:rasst[1] > REC:ves or REC:ves = 9.99",
          "REC:rasst[1] < 922337203685477 and REC:ves > 0.000000001"}},
    };
    for (const Table_& tt : tables) {
        SqlTable t(dir.file(QStringLiteral("t%1.db").arg(int(tt.table))), tt.table);
        std::vector<Record> records;
        std::vector<std::int64_t> ids;
        for (const auto& set : tt.records) {
            Record r(tt.table);
            set(r);
            records.push_back(r);
            ids.push_back(t.add(r));
        }
        for (const char* text : tt.filters) {
            const CompiledFilter f = compiled(text, tt.table);
            ASSERT_TRUE(f.ok()) << text << ": " << f.errorText.toStdString();
            Ids matching;
            for (std::size_t i = 0; i < records.size(); ++i)
                if (f.matches(records[i]))
                    matching.push_back(ids[i]);
            EXPECT_EQ(t.select(sqlOf(f)), matching) << text;
        }
    }
}

TEST(Filter, SelectsTheRecordsOfTheWorkDateShopAndRegion) {
    test::WorkDir dir;
    SqlTable t(dir.file(QStringLiteral("prais.db")), Table::Prais);
    const qlonglong d1 = day(2024, 5, 13);
    const qlonglong d2 = day(2024, 5, 14);
    const std::int64_t a = t.add(
        {{"data", d1}, {"region", QStringLiteral("Центр")}, {"magazin", QStringLiteral("Хлеб")}});
    const std::int64_t b = t.add(
        {{"data", d1}, {"region", QStringLiteral("Север")}, {"magazin", QStringLiteral("Булка")}});
    const std::int64_t c = t.add(
        {{"data", d2}, {"region", QStringLiteral("Центр")}, {"magazin", QStringLiteral("Хлеб")}});
    const std::int64_t e = t.add(
        {{"data", d2}, {"region", QStringLiteral("Центр")}, {"magazin", QStringLiteral("хлеб")}});

    // The window's own parameters; the registered ones are set apart to show they are
    // not read.
    registerStandardVariables();
    lastChoices().data = d1;
    lastChoices().mag = QStringLiteral("Булка");
    Parameters g;
    const FilterVariables own = parameterVariables(g);
    const CompiledFilter byDate = compiled("(PRA:data=data)", Table::Prais, own);
    const CompiledFilter byRegion =
        compiled("(PRA:region=reg and PRA:data=data)", Table::Prais, own);
    const CompiledFilter byShop = compiled("PRA:magazin=mag and PRA:data=data", Table::Prais, own);
    ASSERT_TRUE(byDate.ok() && byRegion.ok() && byShop.ok());

    g.data = d1;
    EXPECT_EQ(t.select(sqlOf(byDate)), (Ids{a, b}));
    // The same compiled filter reads the variables again at every load.
    g.data = d2;
    EXPECT_EQ(t.select(sqlOf(byDate)), (Ids{c, e}));
    g.data = 0;
    EXPECT_EQ(t.select(sqlOf(byDate)), Ids{});

    g.data = d1;
    g.reg = QStringLiteral("Центр");
    EXPECT_EQ(t.select(sqlOf(byRegion)), Ids{a});
    // Trailing blanks never count; case does.
    g.data = d2;
    g.mag = QStringLiteral("Хлеб                ");
    EXPECT_EQ(t.select(sqlOf(byShop)), Ids{c});
    g.mag = QStringLiteral("хлеб");
    EXPECT_EQ(t.select(sqlOf(byShop)), Ids{e});
    // A value is only ever a value.
    g.mag = QStringLiteral("x' OR '1'='1");
    EXPECT_EQ(t.select(sqlOf(byShop)), Ids{});
    g.mag.clear();
    EXPECT_EQ(t.select(sqlOf(byShop)), Ids{});

    // Another window's filter reads that window's parameters, and the last choices only
    // reach filters compiled without parameters of their own.
    Parameters other;
    other.data = d1;
    const CompiledFilter otherByDate =
        compiled("(PRA:data=data)", Table::Prais, parameterVariables(other));
    const CompiledFilter lastByDate = compiled("(PRA:data=data)");
    ASSERT_TRUE(otherByDate.ok() && lastByDate.ok());
    g.data = d2;
    lastChoices().data = 0;
    EXPECT_EQ(t.select(sqlOf(otherByDate)), (Ids{a, b}));
    EXPECT_EQ(t.select(sqlOf(byDate)), (Ids{c, e}));
    EXPECT_EQ(t.select(sqlOf(lastByDate)), Ids{});
    lastChoices().data = d2;
    EXPECT_EQ(t.select(sqlOf(lastByDate)), (Ids{c, e}));
    EXPECT_EQ(t.select(sqlOf(otherByDate)), (Ids{a, b}));
}

TEST(Filter, SelectsThePeriodFromItsFirstToItsLastDay) {
    test::WorkDir dir;
    SqlTable t(dir.file(QStringLiteral("prais.db")), Table::Prais);
    t.exec(QStringLiteral("CREATE INDEX t_data ON t (data)"));
    const QString shop = QStringLiteral("Хлеб");
    std::vector<std::int64_t> ids;
    for (int d = 1; d <= 5; ++d)
        ids.push_back(
            t.add({{"data", day(2024, 2, 27) + d - 1}, {"magazin", shop}})); // 27.02 .. 2.03
    const std::int64_t other =
        t.add({{"data", day(2024, 2, 28)}, {"magazin", QStringLiteral("Булка")}});
    const std::int64_t undated = t.add({{"data", 0}, {"magazin", shop}});

    Parameters g;
    const FilterVariables own = parameterVariables(g);
    const CompiledFilter ofShop = compiled(knownFilters[3].text, Table::Prais, own);
    const CompiledFilter ofAll = compiled(knownFilters[4].text, Table::Prais, own);
    ASSERT_TRUE(ofShop.ok() && ofAll.ok());
    g.dn = day(2024, 2, 28);
    g.dk = day(2024, 3, 1);
    g.mag = shop;
    EXPECT_EQ(t.select(sqlOf(ofShop)), (Ids{ids[1], ids[2], ids[3]})); // both ends included
    EXPECT_EQ(t.select(sqlOf(ofAll)), (Ids{ids[1], ids[2], ids[3], other}));
    g.dn = g.dk = day(2024, 2, 29);
    EXPECT_EQ(t.select(sqlOf(ofShop)), Ids{ids[2]});
    g.dn = day(2024, 3, 2);
    g.dk = day(2024, 2, 27); // a period that ends before it begins
    EXPECT_EQ(t.select(sqlOf(ofAll)), Ids{});
    g.dn = g.dk = 0; // no dates: only the undated line
    EXPECT_EQ(t.select(sqlOf(ofShop)), Ids{undated});

    // The date rebuilt from its own parts is the stored date: an index on it serves.
    EXPECT_TRUE(t.plan(sqlOf(ofAll)).contains(QStringLiteral("INDEX t_data (data>? AND data<?)")))
        << t.plan(sqlOf(ofAll)).toStdString();
}

TEST(Filter, DateFunctionsOverFieldsAgreeWithTheCalendar) {
    test::WorkDir dir;
    SqlTable t(dir.file(QStringLiteral("nezaj.db")), Table::Nezaj);
    // date(m, d, y) from three fields of a record, the expected day worked out by hand.
    struct Case {
        int m, d, y;
        std::int64_t expected;
    };
    const Case cases[] = {
        {3, 5, 1999, day(1999, 3, 5)},
        {13, 1, 1999, day(2000, 1, 1)},
        {2, 30, 1999, day(1999, 3, 2)},
        {14, 31, 2023, day(2024, 3, 2)},
        {12, 31, 9999, dates::lastDay},
        {1, 1, 1, dates::firstDay},
        {13, 1, 9999, 0},
        {0, 5, 1999, 0},
        {5, 0, 1999, 0},
        {5, 5, 0, 0},
        {24, 1, 2000, day(2001, 12, 1)},
        {2, 29, 1900, day(1900, 3, 1)},
    };
    std::vector<std::int64_t> ids;
    for (const Case& c : cases)
        ids.push_back(t.add({{"shtuk_1", c.m}, {"shtuk_2", c.d}, {"shtuk_3", c.y}}));

    registerStandardVariables();
    const CompiledFilter f =
        compiled("date(NEZ:shtuk[1], NEZ:shtuk[2], NEZ:shtuk[3]) = data", Table::Nezaj);
    ASSERT_TRUE(f.ok()) << f.errorText.toStdString();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(dates::date(c.m, c.d, c.y), c.expected) << c.m << "/" << c.d << "/" << c.y;
        lastChoices().data = c.expected;
        const Ids found = t.select(sqlOf(f));
        EXPECT_NE(std::find(found.begin(), found.end(), ids[i]), found.end())
            << c.m << "/" << c.d << "/" << c.y;
    }

    // The parts of a stored date, and of none.
    const std::int64_t dated = t.add({{"data", day(2024, 5, 13)}});
    const std::int64_t blank = t.add({{"data", 0}});
    const std::int64_t wrong = t.add({{"data", -7}});
    const auto select = [&](const char* text) {
        const CompiledFilter c = compiled(text, Table::Nezaj);
        EXPECT_TRUE(c.ok()) << text << ": " << c.errorText.toStdString();
        Ids found = t.select(sqlOf(c));
        std::erase_if(found, [&](std::int64_t id) { return id < dated; });
        return found;
    };
    EXPECT_EQ(select("day(NEZ:data)=13 and month(NEZ:data)=5 and year(NEZ:data)=2024"), Ids{dated});
    EXPECT_EQ(select("day(NEZ:data)=0 and month(NEZ:data)=0 and year(NEZ:data)=0"),
              (Ids{blank, wrong}));
    // Day and month swapped: date(13, 5, 2024) is 5 January 2025.
    lastChoices().data = day(2025, 1, 5);
    EXPECT_EQ(select("date(day(NEZ:data), month(NEZ:data), year(NEZ:data)) = data"), Ids{dated});
    EXPECT_EQ(select("date(month(NEZ:data), day(NEZ:data), year(NEZ:data)) = 0"), Ids{blank});
}

TEST(Filter, WordsLiteralsAndNumbersOfEveryScale) {
    test::WorkDir dir;
    SqlTable t(dir.file(QStringLiteral("recept.db")), Table::Recept);
    // REC:VES is DECIMAL(3,2), kept as hundredths.
    const std::int64_t light =
        t.add({{"lurm", QStringLiteral("O'Brien")}, {"ves", 150}, {"vyhod", 0}});
    const std::int64_t mid = t.add({{"lurm", QStringLiteral("Батон")}, {"ves", 151}, {"vyhod", 3}});
    const std::int64_t heavy =
        t.add({{"lurm", QStringLiteral("Батон  нарезной")}, {"ves", 200}, {"vyhod", 0}});
    registerStandardVariables();
    const auto select = [&](const char* text) {
        const CompiledFilter c = compiled(text, Table::Recept);
        EXPECT_TRUE(c.ok()) << text << ": " << c.errorText.toStdString();
        return t.select(sqlOf(c));
    };
    EXPECT_EQ(select("REC:ves > 1.5"), (Ids{mid, heavy}));
    EXPECT_EQ(select("rec:VES = 2"), Ids{heavy});
    EXPECT_EQ(select("REC:ves >= 1.505"), (Ids{mid, heavy}));
    EXPECT_EQ(select("REC:ves <= 1.51 AND NOT REC:ves = 1.5"), Ids{mid});
    EXPECT_EQ(select("REC:ves < 1.5 OR REC:lurm = 'O''Brien'"), Ids{light});
    EXPECT_EQ(select("REC:lurm = 'Батон   '"), Ids{mid}); // trailing blanks never count
    EXPECT_EQ(select("REC:lurm ~= 'Батон' and REC:lurm <> 'O''Brien'"), Ids{heavy});
    EXPECT_EQ(select("REC:vyhod"), Ids{mid}); // a number alone: not zero
    EXPECT_EQ(select("not (REC:vyhod)"), (Ids{light, heavy}));
    EXPECT_EQ(select("REC:ves > 1.5 and 1 = 2"), Ids{});
    EXPECT_EQ(select("REC:ves > 1.5 or 1 = 1"), (Ids{light, mid, heavy}));
}

TEST(Filter, ThroughAViewOfTheStore) {
    test::WorkDir dir;
    Store& store = Store::instance();
    ASSERT_EQ(store.create(Table::Prais), 0);
    ASSERT_EQ(store.open(Table::Prais), 0);
    Record line(Table::Prais);
    const auto add = [&](qlonglong date, const char* shop, const char* product) {
        line.clear();
        line.setNumber(PRA::DATA, date);
        line.setText(PRA::MAGAZIN, QString::fromUtf8(shop));
        line.setText(PRA::LURM, QString::fromUtf8(product));
        EXPECT_EQ(store.add(line), 0);
    };
    add(day(2024, 5, 13), "Хлеб", "Батон");
    add(day(2024, 5, 13), "Булка", "Рогалик");
    add(day(2024, 5, 13), "Хлеб", "Бублик");
    add(day(2024, 5, 14), "Хлеб", "Сушки");

    registerStandardVariables();
    Parameters window;
    const CompiledFilter f =
        compiled("PRA:magazin=mag and PRA:data=data", Table::Prais, parameterVariables(window));
    ASSERT_TRUE(f.ok());
    View view(Table::Prais, PRA::LUR_KEY, f.filter);
    const auto products = [&] {
        QStringList names;
        EXPECT_EQ(view.set(), 0);
        StoreError read;
        while ((read = view.next(line)) == 0)
            names << line.text(PRA::LURM);
        EXPECT_EQ(read.code, Err::NoRecord);
        return names;
    };
    window.data = day(2024, 5, 13);
    window.mag = QStringLiteral("Хлеб");
    EXPECT_EQ(products(), (QStringList{QStringLiteral("Батон"), QStringLiteral("Бублик")}));
    // The window picks another date and shop: the next load of the view follows.
    window.data = day(2024, 5, 14);
    EXPECT_EQ(products(), QStringList{QStringLiteral("Сушки")});
    window.mag = QStringLiteral("Булка");
    EXPECT_EQ(products(), QStringList{});
    // What another window confirms meanwhile does not.
    lastChoices().data = day(2024, 5, 13);
    lastChoices().mag = QStringLiteral("Хлеб");
    EXPECT_EQ(products(), QStringList{});
    EXPECT_EQ(store.close(Table::Prais), 0);
}
