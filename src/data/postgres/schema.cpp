// The tables in the database, derived from the table definitions, and their check.
//
// Each table of the application is one SQL table named after its label in lower case:
//   id   bigserial primary key    the record position, never given again
//   ver  bigint                   the version, bumped by every update
//   one column per field element  text (code order, "C") without trailing blanks;
//                                 numbers, dates and decimal units as bigint
//   <field>_fold per indexed text the key value as the application folds it
// and one btree index per key over its components (folded copies for text) and id, plus
// the internal indexes that serve the screens' filters and the unique indexes of the
// rules two stations could race. The catalogue lurm_tables names
// the application's tables (by their object id) with their field layout, so that a
// foreign table that happens to bear the same name is told apart: one put in the place of
// the application's table, or the table dropped and made again by hand. Its column is a
// regclass, which a dump writes as the table's name and a restore turns into the restored
// table's new object id; catalogues of earlier versions, whose bare oid a restore left
// pointing nowhere, are migrated at the first opening.

#include "data/postgres/internal.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <optional>

namespace lurm::pg {

namespace {

struct Column {
    QString name;
    bool text;
};

std::vector<Column> expectedColumns(Table t) {
    const TableDef& d = tableDef(t);
    std::vector<Column> columns{{QStringLiteral("id"), false}, {QStringLiteral("ver"), false}};
    for (const FieldDef& f : d.fields)
        for (int e = 1; e <= f.elements; ++e)
            columns.push_back({columnName(f, e), f.type == FieldType::String});
    for (int f : storage::foldedFields(t))
        columns.push_back({foldedColumnName(d.fields[f]), true});
    return columns;
}

QString createTableSql(Table t) {
    const std::vector<Column> columns = expectedColumns(t);
    QStringList parts{QStringLiteral("id bigserial PRIMARY KEY"),
                      QStringLiteral("ver bigint NOT NULL DEFAULT 1")};
    // A column a write does not give takes its field's initial value, as one added to a
    // table of an earlier layout does.
    QStringList defaults;
    for (const FieldDef& f : tableDef(t).fields)
        for (int e = 1; e <= f.elements; ++e)
            defaults << storage::addedColumnDefault(f);
    for (std::size_t i = 2; i < columns.size(); ++i)
        parts << columns[i].name + (columns[i].text
                                        ? QStringLiteral(" text COLLATE \"C\" NOT NULL DEFAULT ''")
                                        : QStringLiteral(" bigint NOT NULL DEFAULT ") +
                                              defaults[qsizetype(i - 2)]);
    return QStringLiteral("CREATE TABLE ") + storage::tableName(t) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString indexSql(Table t, const storage::IndexDef& index) {
    QStringList columns;
    for (const QString& c : storage::createdIndexColumns(t, index))
        columns << c;
    return QStringLiteral("CREATE ") + (index.unique ? QStringLiteral("UNIQUE ") : QString()) +
           QStringLiteral("INDEX ") + index.name + QStringLiteral(" ON ") + storage::tableName(t) +
           QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString expectedIndexColumns(Table t, const storage::IndexDef& index) {
    QStringList columns;
    for (const QString& c : storage::createdIndexColumns(t, index))
        columns << c;
    return columns.join(QLatin1Char(','));
}

StoreError layoutMismatch() {
    return {Err::LayoutMismatch, QStringLiteral("Invalid File Layout"), 0, {}};
}

// Ends a transaction of its own after a failure, keeping the failure.
StoreError failed(Connection& c, StoreError e) {
    std::ignore = c.run(QStringLiteral("ROLLBACK"));
    return e;
}

StoreError setLockWait(Connection& c, int ms) {
    Params p;
    const QString wait = p.add(std::int64_t(std::max(1, ms)));
    return c.run(
        QStringLiteral("SELECT set_config('lock_timeout', ") + wait + QStringLiteral(", true)"), p);
}

// The object id of the table, or an empty text when there is none in the current schema.
StoreError findTable(Connection& c, Table t, QString& oid, bool& plainTable) {
    Params p;
    const QString name = p.add(storage::tableName(t));
    Result r;
    if (StoreError e = c.run(QStringLiteral("SELECT c.oid, c.relkind FROM pg_class c WHERE "
                                            "c.relname = ") +
                                 name +
                                 QStringLiteral(" AND c.relnamespace = (SELECT n.oid FROM "
                                                "pg_namespace n WHERE n.nspname = "
                                                "current_schema())"),
                             p, &r))
        return e;
    oid = r.rows() > 0 ? r.text(0, 0) : QString();
    plainTable = r.rows() > 0 && r.text(0, 1) == QLatin1String("r");
    return {};
}

StoreError ensureCatalogue(Connection& c) {
    return c.run(QStringLiteral("CREATE TABLE IF NOT EXISTS lurm_tables (name text PRIMARY KEY, "
                                "relid regclass NOT NULL, layout bigint NOT NULL)"));
}

// Whether the catalogue is of an earlier version, naming its tables by bare object id.
StoreError catalogueByNumber(Connection& c, bool& byNumber) {
    Result r;
    if (StoreError e = c.run(QStringLiteral("SELECT format_type(a.atttypid, a.atttypmod) FROM "
                                            "pg_attribute a WHERE a.attrelid = "
                                            "to_regclass('lurm_tables') AND a.attname = 'relid' "
                                            "AND NOT a.attisdropped"),
                             {}, &r))
        return e;
    byNumber = r.rows() == 1 && r.text(0, 0) == QLatin1String("oid");
    return {};
}

} // namespace

QString castOf(bool isText) {
    return isText ? QStringLiteral("::text") : QStringLiteral("::bigint");
}

StoreError checkLayout(Connection& c, Table t, bool* onlyAuxiliary, const QStringList& leftOut) {
    if (onlyAuxiliary)
        *onlyAuxiliary = false;
    QString oid;
    bool plain = false;
    if (StoreError e = findTable(c, t, oid, plain))
        return e;
    if (oid.isEmpty())
        return {Err::FileNotFound, QStringLiteral("File Not Found"), 0, {}};
    if (!plain)
        return layoutMismatch();
    Result r;
    if (StoreError e =
            c.run(QStringLiteral("SELECT to_regclass('lurm_tables') IS NOT NULL"), {}, &r))
        return e;
    if (r.text(0, 0) != QLatin1String("t"))
        return layoutMismatch();
    {
        Params p;
        const QString name = p.add(storage::tableName(t));
        const QString relid = p.add(oid.toUtf8());
        if (StoreError e =
                c.run(QStringLiteral("SELECT layout FROM lurm_tables WHERE name = ") + name +
                          QStringLiteral(" AND relid::oid = ") + relid + QStringLiteral("::oid"),
                      p, &r))
            return e;
        if (r.rows() != 1 || r.integer(0, 0) != storage::layoutVersion(t))
            return layoutMismatch();
    }
    {
        Params p;
        const QString relid = p.add(oid.toUtf8());
        if (StoreError e = c.run(
                QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
                               "coalesce(co.collname, '') FROM pg_attribute a LEFT JOIN "
                               "pg_collation co ON co.oid = a.attcollation WHERE a.attrelid = ") +
                    relid +
                    QStringLiteral("::oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY "
                                   "a.attnum"),
                p, &r))
            return e;
        // Columns are read by name, so their order does not count: a table upgraded from
        // an earlier layout has its added fields after the folded copies.
        const std::vector<Column> expected = expectedColumns(t);
        if (r.rows() != int(expected.size()))
            return layoutMismatch();
        for (const Column& want : expected) {
            bool found = false;
            for (int i = 0; i < r.rows() && !found; ++i)
                found =
                    r.text(i, 0) == want.name &&
                    r.text(i, 1) == (want.text ? QLatin1String("text") : QLatin1String("bigint")) &&
                    (!want.text || r.text(i, 2) == QLatin1String("C"));
            if (!found)
                return layoutMismatch();
        }
    }
    Params p;
    const QString relid = p.add(oid.toUtf8());
    if (StoreError e = c.run(
            QStringLiteral(
                "SELECT ic.relname, i.indisvalid AND i.indexprs IS NULL AND i.indpred IS NULL "
                "AND am.amname = 'btree', array_to_string(ARRAY(SELECT a.attname FROM "
                "unnest(i.indkey::int2[]) WITH ORDINALITY k(n, o) JOIN pg_attribute a ON "
                "a.attrelid = i.indrelid AND a.attnum = k.n ORDER BY k.o), ','), i.indisunique "
                "FROM pg_index i "
                "JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_am am ON am.oid = ic.relam "
                "WHERE i.indrelid = ") +
                relid + QStringLiteral("::oid"),
            p, &r))
        return e;
    bool keysSound = true;
    bool auxiliarySound = true;
    for (const storage::IndexDef& index : storage::expectedIndexes(t)) {
        bool found = false;
        for (int i = 0; i < r.rows() && !found; ++i)
            found = r.text(i, 0) == index.name && r.text(i, 1) == QLatin1String("t") &&
                    r.text(i, 2) == expectedIndexColumns(t, index) &&
                    (r.text(i, 3) == QLatin1String("t")) == index.unique;
        if (!found && !(index.unique && leftOut.contains(index.name)))
            (storage::addedUnasked(index) ? auxiliarySound : keysSound) = false;
    }
    if (keysSound && auxiliarySound)
        return {};
    if (onlyAuxiliary)
        *onlyAuxiliary = keysSound;
    return {Err::KeysInvalid, QStringLiteral("Invalid Key File"), 0, {}};
}

StoreError createTable(Connection& c, Table t) {
    if (StoreError e = c.run(QStringLiteral("BEGIN")))
        return e;
    if (StoreError e = setLockWait(c, maintenanceWaitMs))
        return failed(c, e);
    // Creators of tables take turns on the catalogue, so that two stations creating the
    // same table at once make it once.
    if (StoreError e = ensureCatalogue(c))
        return failed(c, e);
    if (StoreError e = c.run(QStringLiteral("LOCK TABLE lurm_tables IN SHARE ROW EXCLUSIVE MODE")))
        return failed(c, e);
    QString oid;
    bool plain = false;
    if (StoreError e = findTable(c, t, oid, plain))
        return failed(c, e);
    if (!oid.isEmpty()) {
        // Already there: fine if it is this table; anything else is never overwritten.
        std::ignore = c.run(QStringLiteral("ROLLBACK"));
        const StoreError check = checkLayout(c, t);
        if (check.code == Err::None || check.code == Err::KeysInvalid)
            return {};
        if (check.code != Err::LayoutMismatch)
            return check;
        return {Err::FileSystem, QStringLiteral("Server Error: another table of that name exists"),
                EEXIST, QStringLiteral("a table named %1 exists").arg(storage::tableName(t))};
    }
    if (StoreError e = c.run(createTableSql(t)))
        return failed(c, e);
    for (const storage::IndexDef& index : storage::expectedIndexes(t))
        if (StoreError e = c.run(indexSql(t, index)))
            return failed(c, e);
    {
        Params p;
        const QString name = p.add(storage::tableName(t));
        if (StoreError e = c.run(QStringLiteral("DELETE FROM lurm_tables WHERE name = ") + name, p))
            return failed(c, e);
    }
    Params p;
    const QString name = p.add(storage::tableName(t));
    const QString layout = p.add(std::int64_t(storage::layoutVersion(t)));
    if (StoreError e =
            c.run(QStringLiteral("INSERT INTO lurm_tables (name, relid, layout) VALUES (") + name +
                      QStringLiteral("::text, ") + name + QStringLiteral("::text::regclass, ") +
                      layout + QStringLiteral("::bigint)"),
                  p))
        return failed(c, e);
    return c.run(QStringLiteral("COMMIT"));
}

namespace {

StoreError refreshFolded(Connection& c, Table t);

// The column an added field (or its folded copy) takes, with the value of the records
// stored before it.
QString addedColumnSql(const QString& name, bool text, const QString& initial) {
    return QStringLiteral("ADD COLUMN ") + name +
           (text ? QStringLiteral(" text COLLATE \"C\" NOT NULL DEFAULT ")
                 : QStringLiteral(" bigint NOT NULL DEFAULT ")) +
           initial;
}

// The columns that `changes` add, each with its default. A widened text needs nothing:
// the database's text has no width.
QStringList addedColumnsSql(Table t, const std::vector<storage::LayoutChange>& changes) {
    const TableDef& d = tableDef(t);
    const std::vector<int>& folded = storage::foldedFields(t);
    QStringList parts;
    for (const storage::LayoutChange& change : changes) {
        if (change.kind != storage::LayoutChange::Kind::Added)
            continue;
        const int field = d.fieldIndex(QString::fromLatin1(change.field));
        const FieldDef& f = d.fields[std::size_t(field)];
        const bool text = f.type == FieldType::String;
        for (int e = 1; e <= f.elements; ++e)
            parts << addedColumnSql(columnName(f, e), text, storage::addedColumnDefault(f));
        if (std::ranges::find(folded, field) != folded.end())
            parts << addedColumnSql(foldedColumnName(f), true, QStringLiteral("''"));
    }
    return parts;
}

} // namespace

StoreError upgradeTable(Connection& c, Table t) {
    if (StoreError e = c.run(QStringLiteral("BEGIN")))
        return e;
    if (StoreError e = setLockWait(c, maintenanceWaitMs))
        return failed(c, e);
    // Taken before the layout is read: a station upgrading the same table at the same
    // moment waits here, then finds it upgraded.
    if (StoreError e = c.run(QStringLiteral("LOCK TABLE ") + storage::tableName(t) +
                             QStringLiteral(" IN ACCESS EXCLUSIVE MODE")))
        return failed(c, e);
    QString oid;
    bool plain = false;
    if (StoreError e = findTable(c, t, oid, plain))
        return failed(c, e);
    Result r;
    Params p;
    const QString name = p.add(storage::tableName(t));
    const QString relid = p.add(oid.toUtf8());
    if (StoreError e =
            c.run(QStringLiteral("SELECT layout FROM lurm_tables WHERE name = ") + name +
                      QStringLiteral(" AND relid::oid = ") + relid + QStringLiteral("::oid"),
                  p, &r))
        return failed(c, e);
    if (!plain || r.rows() != 1)
        return failed(c, layoutMismatch());
    const std::optional<std::vector<storage::LayoutChange>> changes =
        storage::upgradeFrom(t, int(r.integer(0, 0)));
    if (!changes)
        return failed(c, layoutMismatch());
    if (changes->empty())
        return c.run(QStringLiteral("COMMIT"));
    if (const QStringList added = addedColumnsSql(t, *changes); !added.isEmpty())
        if (StoreError e = c.run(QStringLiteral("ALTER TABLE ") + storage::tableName(t) +
                                 QLatin1Char(' ') + added.join(QStringLiteral(", "))))
            return failed(c, e);
    if (StoreError e = refreshFolded(c, t))
        return failed(c, e);
    Params q;
    const QString layout = q.add(std::int64_t(storage::layoutVersion(t)));
    const QString table = q.add(storage::tableName(t));
    if (StoreError e = c.run(QStringLiteral("UPDATE lurm_tables SET layout = ") + layout +
                                 QStringLiteral("::bigint WHERE name = ") + table,
                             q))
        return failed(c, e);
    return c.run(QStringLiteral("COMMIT"));
}

StoreError migrateCatalogue(Connection& c) {
    bool byNumber = false;
    if (StoreError e = catalogueByNumber(c, byNumber); e || !byNumber)
        return e;
    if (StoreError e = c.run(QStringLiteral("BEGIN")))
        return e;
    if (StoreError e = setLockWait(c, maintenanceWaitMs))
        return failed(c, e);
    // The creators' lock: a station opening at the same moment waits here, then finds the
    // catalogue migrated already.
    if (StoreError e = c.run(QStringLiteral("LOCK TABLE lurm_tables IN SHARE ROW EXCLUSIVE MODE")))
        return failed(c, e);
    if (StoreError e = catalogueByNumber(c, byNumber); e || !byNumber)
        return failed(c, e);
    // The object ids are kept as they are, never looked up again by name: a foreign table
    // that took the place of one of the application's stays foreign.
    if (StoreError e = c.run(QStringLiteral(
            "ALTER TABLE lurm_tables ALTER COLUMN relid TYPE regclass USING relid::regclass")))
        return failed(c, e);
    return c.run(QStringLiteral("COMMIT"));
}

namespace {

// Brings every folded key text in line with its field, so that the recreated indexes
// order by the application's folding rule.
StoreError refreshFolded(Connection& c, Table t) {
    const std::vector<int>& folded = storage::foldedFields(t);
    if (folded.empty())
        return {};
    const TableDef& d = tableDef(t);
    QStringList read{QStringLiteral("id")};
    for (int f : folded)
        read << columnName(d.fields[f]) << foldedColumnName(d.fields[f]);
    Result r;
    if (StoreError e = c.run(QStringLiteral("SELECT ") + read.join(QStringLiteral(", ")) +
                                 QStringLiteral(" FROM ") + storage::tableName(t),
                             {}, &r))
        return e;
    for (int row = 0; row < r.rows(); ++row) {
        Params p;
        QStringList sets;
        bool same = true;
        for (std::size_t i = 0; i < folded.size(); ++i) {
            const QString key = foldKey(r.text(row, 1 + 2 * int(i)));
            same = same && key == r.text(row, 2 + 2 * int(i));
            sets << foldedColumnName(d.fields[folded[i]]) + QStringLiteral(" = ") + p.add(key);
        }
        if (same)
            continue;
        const QString id = p.add(r.integer(row, 0));
        if (StoreError e =
                c.run(QStringLiteral("UPDATE ") + storage::tableName(t) + QStringLiteral(" SET ") +
                          sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ") + id +
                          QStringLiteral("::bigint"),
                      p))
            return e;
    }
    return {};
}

} // namespace

namespace {

// The unique indexes whose rule the records break, with what stands more than once, into
// `broken`. Such an index is left out, never built by merging or removing records: which
// of two orders of a shop's day is the right one is for the bakery to say.
StoreError findBrokenRules(Connection& c, Table t, std::vector<BrokenRule>& broken) {
    broken.clear();
    for (const storage::IndexDef& index : storage::expectedIndexes(t)) {
        if (!index.unique)
            continue;
        Result r;
        if (StoreError e = c.run(storage::duplicatesQuery(t, index), {}, &r))
            return e;
        std::vector<std::pair<QStringList, std::int64_t>> values;
        const int columns = int(index.fields.size());
        for (int row = 0; row < r.rows(); ++row) {
            QStringList parts;
            for (int i = 0; i < columns; ++i)
                parts << r.text(row, i);
            values.emplace_back(parts, r.integer(row, columns));
        }
        if (!values.empty())
            broken.push_back(storage::brokenRule(index, values, r.integer(0, columns + 1)));
    }
    return {};
}

} // namespace

StoreError rebuildIndexes(Connection& c, Table t, bool onlyAuxiliary,
                          std::vector<BrokenRule>& broken) {
    if (StoreError e = c.run(QStringLiteral("BEGIN")))
        return e;
    if (StoreError e = setLockWait(c, maintenanceWaitMs))
        return failed(c, e);
    if (StoreError e = c.run(QStringLiteral("LOCK TABLE ") + storage::tableName(t) +
                             QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE")))
        return failed(c, e);
    const StoreError check = checkLayout(c, t);
    if (check.code != Err::None && check.code != Err::KeysInvalid)
        return failed(c, check);
    for (const storage::IndexDef& index : storage::expectedIndexes(t))
        if (!onlyAuxiliary || storage::addedUnasked(index))
            if (StoreError e = c.run(QStringLiteral("DROP INDEX IF EXISTS ") + index.name))
                return failed(c, e);
    if (!onlyAuxiliary)
        if (StoreError e = refreshFolded(c, t))
            return failed(c, e);
    if (StoreError e = findBrokenRules(c, t, broken))
        return failed(c, e);
    for (const storage::IndexDef& index : storage::expectedIndexes(t))
        if ((!onlyAuxiliary || storage::addedUnasked(index)) && !storage::leftOut(index, broken))
            if (StoreError e = c.run(indexSql(t, index)))
                return failed(c, e);
    if (StoreError e = c.run(QStringLiteral("COMMIT")))
        return e;
    // Every other index is built; the table opens without the ones its records break.
    if (!onlyAuxiliary && !broken.empty())
        return {Err::DuplicateKey, storage::duplicatesMessage(t, broken), 0, {}};
    return {};
}

StoreError anyTable(Connection& c, bool& any) {
    any = false;
    Result r;
    if (StoreError e =
            c.run(QStringLiteral("SELECT to_regclass('lurm_tables') IS NOT NULL"), {}, &r))
        return e;
    if (r.text(0, 0) != QLatin1String("t"))
        return {};
    if (StoreError e = c.run(QStringLiteral("SELECT count(*) FROM lurm_tables l JOIN pg_class c "
                                            "ON c.oid = l.relid::oid"),
                             {}, &r))
        return e;
    any = r.integer(0, 0) > 0;
    return {};
}

void readRecord(const Result& r, int row, Record& rec) {
    rec.setIdentity(r.integer(row, 0), r.integer(row, 1));
    int slot = 0;
    for (const FieldDef& f : rec.def().fields) {
        const bool isText = f.type == FieldType::String;
        for (int e = 0; e < f.elements; ++e, ++slot)
            rec.setSlot(slot, r.value(row, 2 + slot, isText));
    }
}

std::vector<QString> recordParams(Params& p, const Record& rec) {
    std::vector<QString> placeholders;
    for (int slot = 0; slot < rec.slotCount(); ++slot)
        placeholders.push_back(p.add(rec.slot(slot)));
    for (int f : storage::foldedFields(rec.table()))
        placeholders.push_back(p.add(foldKey(rec.text(f))));
    return placeholders;
}

} // namespace lurm::pg
