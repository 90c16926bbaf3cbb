// The SQL layout of a table file, derived from the table definition, and its check.
//
// A table file holds one table named after the table label in lower case:
//   id   INTEGER PRIMARY KEY AUTOINCREMENT  the record position, never reused
//   ver  INTEGER                            bumped by a trigger on every update
//   one column per field element            text without trailing blanks; numbers and
//                                           dates as integers; decimals as integer units
//   <field>_fold for each indexed text      the key value (one case, no trailing blanks)
// and one index per key over its components (folded copies for text) and id, the
// internal filter indexes, and the unique indexes of the rules two stations could race. Plain
// BINARY indexes keep the file readable and writable with the ordinary sqlite3 tool.

#include "data/sqlite/internal.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bitset>
#include <optional>

namespace lurm::storage {

namespace {

// Derives the columns, CREATE statements and version trigger of a table file from its definition,
// and compares an attached file with them. expectedColumns is the shared source: createTableSql
// writes its list and checkFields reads the file against the same list, so names, types and order
// stay in step. keyObjects does the same for indexes and the trigger, which checkLayout looks up.
// bindRecord and readRecord move values by position, so they depend on that column order too.
QString sqlType(const FieldDef& f) {
    switch (f.type) {
    case FieldType::String:
        return QStringLiteral("TEXT(%1)").arg(f.width);
    case FieldType::Byte:
        return QStringLiteral("BYTE");
    case FieldType::Long:
        return QStringLiteral("LONG");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Decimal:
        return QStringLiteral("DECIMAL(%1,%2)").arg(f.width).arg(f.decimals);
    }
    return {};
}

// Both sides of a comparison of schema texts pass through here, so letter case and the length of
// white space do not count. Punctuation still does: "(a,b)" and "(a, b)" stay different.
QString normalized(const QString& sql) {
    return sql.simplified().toLower();
}

int pragmaInteger(sqlite3* db, const QString& schema, const char* pragma, int& value) {
    Statement s;
    int rc = s.prepare(db, QStringLiteral("PRAGMA \"%1\".%2").arg(schema, QLatin1String(pragma)));
    if (rc != SQLITE_OK)
        return rc;
    rc = s.step();
    if (rc == SQLITE_ROW) {
        value = int(s.integer(0));
        return SQLITE_OK;
    }
    // SQLITE_DONE here means that no row came and value was not set, so it is turned into an error
    // before the caller reports it.
    return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

StoreError layoutMismatch() {
    return storeError(Err::LayoutMismatch, QStringLiteral("Invalid File Layout"));
}

// The value a column takes when a write does not give it: its field's initial value (a
// station of an earlier version adding a product gives no VAT rate), or an empty text.
QString columnDefault(Table t, const QString& column) {
    for (const FieldDef& f : tableDef(t).fields)
        for (int e = 1; e <= f.elements; ++e)
            if (columnName(f, e) == column)
                return addedColumnDefault(f);
    return QStringLiteral("''");
}

} // namespace

QString schemaName(Table t) {
    return QString::fromLatin1(tableDef(t).label);
}
// Joined without quotes, so the label and the table name must both be usable as plain SQL names.
QString qualifiedName(Table t) {
    return schemaName(t) + QLatin1Char('.') + tableName(t);
}

// The order is a contract: id, ver, the elements of each field, then the folded copies. With a
// single field first and a field of three elements next, the single one is column 2 and the
// elements are columns 3 to 5, counted from 0.
std::vector<Column> expectedColumns(Table t) {
    const TableDef& d = tableDef(t);
    std::vector<Column> columns{{QStringLiteral("id"), QStringLiteral("INTEGER")},
                                {QStringLiteral("ver"), QStringLiteral("INTEGER")}};
    for (const FieldDef& f : d.fields)
        for (int e = 1; e <= f.elements; ++e)
            columns.push_back({columnName(f, e), sqlType(f)});
    // Folded copies come after all field columns, the same order in which bindRecord binds its
    // values.
    for (int f : foldedFields(t))
        columns.push_back({foldedColumnName(d.fields[f]), QStringLiteral("TEXT")});
    return columns;
}

QString createTableSql(Table t) {
    return createTableSql(t, tableName(t));
}

QString createTableSql(Table t, const QString& name) {
    const std::vector<Column> columns = expectedColumns(t);
    QStringList parts{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"),
                      QStringLiteral("ver INTEGER NOT NULL DEFAULT 1")};
    for (std::size_t i = 2; i < columns.size(); ++i)
        parts << QStringLiteral("%1 %2 NOT NULL DEFAULT %3")
                     .arg(columns[i].name, columns[i].type, columnDefault(t, columns[i].name));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

std::vector<SchemaObject> keyObjects(Table t) {
    const TableDef& d = tableDef(t);
    std::vector<SchemaObject> objects;
    for (const IndexDef& index : expectedIndexes(t)) {
        QStringList columns;
        for (const QString& c : createdIndexColumns(t, index))
            columns << c;
        objects.push_back({QStringLiteral("index"), index.name,
                           QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                               .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                                    index.name, tableName(t), columns.join(QStringLiteral(", ")))});
    }
    // Every change of a field bumps the version; the trigger's own update of ver does
    // not fire it again.
    QStringList fieldColumns;
    for (const FieldDef& f : d.fields)
        for (int e = 1; e <= f.elements; ++e)
            fieldColumns << columnName(f, e);
    const QString trigger = tableName(t) + QStringLiteral("_version");
    objects.push_back(
        {QStringLiteral("trigger"), trigger,
         QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 BEGIN UPDATE %3 SET ver = "
                        "old.ver + 1 WHERE id = old.id; END")
             .arg(trigger, fieldColumns.join(QStringLiteral(", ")), tableName(t))});
    return objects;
}

StoreError checkFields(sqlite3* db, const QString& schema, Table t) {
    int appId = 0;
    int version = 0;
    int rc = pragmaInteger(db, schema, "application_id", appId);
    if (rc == SQLITE_OK)
        rc = pragmaInteger(db, schema, "user_version", version);
    if (rc != SQLITE_OK)
        return sqliteError(db, rc);
    if (appId != applicationId || version != layoutVersion(t))
        return layoutMismatch();

    Statement s;
    rc = s.prepare(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?1, ?2)"));
    if (rc != SQLITE_OK)
        return sqliteError(db, rc);
    s.bind(1, tableName(t));
    s.bind(2, schema);
    const std::vector<Column> expected = expectedColumns(t);
    std::size_t n = 0;
    while ((rc = s.step()) == SQLITE_ROW) {
        if (n >= expected.size() || s.text(0) != expected[n].name ||
            s.text(1).compare(expected[n].type, Qt::CaseInsensitive) != 0)
            return layoutMismatch();
        ++n;
    }
    if (rc != SQLITE_DONE)
        return sqliteError(db, rc);
    return n == expected.size() ? StoreError{} : layoutMismatch();
}

namespace {

// The columns of the fields that `changes` add (each element of an array field).
QStringList addedColumns(Table t, const std::vector<LayoutChange>& changes) {
    QStringList columns;
    const TableDef& d = tableDef(t);
    for (const LayoutChange& c : changes)
        if (c.kind == LayoutChange::Kind::Added) {
            const FieldDef& f = d.fields[std::size_t(d.fieldIndex(QString::fromLatin1(c.field)))];
            for (int e = 1; e <= f.elements; ++e)
                columns << columnName(f, e);
        }
    return columns;
}

// The value a column of the present layout takes from a record stored before `changes`:
// its own for a column that was there (a widened text keeps its text), the field's
// initial value for one added (a folded copy of an added text is refreshed afterwards).
QString copiedValue(Table t, const Column& column, const QStringList& added) {
    return added.contains(column.name) ? columnDefault(t, column.name) : column.name;
}

} // namespace

StoreError upgradeFields(sqlite3* db, Table t, bool& upgraded) {
    upgraded = false;
    int appId = 0;
    int version = 0;
    int rc = pragmaInteger(db, QStringLiteral("main"), "application_id", appId);
    if (rc == SQLITE_OK)
        rc = pragmaInteger(db, QStringLiteral("main"), "user_version", version);
    if (rc != SQLITE_OK)
        return sqliteError(db, rc);
    if (appId != applicationId)
        return layoutMismatch();
    const std::optional<std::vector<LayoutChange>> changes = upgradeFrom(t, version);
    if (!changes)
        return layoutMismatch();
    if (changes->empty())
        return {};
    // SQLite cannot change a column's declared type, so the table is written anew in the
    // present layout under another name and takes the old one's place: every record with
    // its position, its version and the positions never given again.
    const QString name = tableName(t);
    const QString renewed = name + QStringLiteral("_renewed");
    const QStringList added = addedColumns(t, *changes);
    QStringList to;
    QStringList from;
    for (const Column& c : expectedColumns(t)) {
        to << c.name;
        from << copiedValue(t, c, added);
    }
    QStringList sql{
        QStringLiteral("DROP TABLE IF EXISTS %1").arg(renewed),
        createTableSql(t, renewed),
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
            .arg(renewed, to.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")), name),
        QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(renewed),
        QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT '%1', seq FROM "
                       "sqlite_sequence WHERE name = '%2'")
            .arg(renewed, name),
        QStringLiteral("DROP TABLE %1").arg(name),
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(renewed, name)};
    for (const SchemaObject& o : keyObjects(t))
        sql << o.sql;
    sql << QStringLiteral("PRAGMA user_version=%1").arg(layoutVersion(t));
    rc = exec(db, sql.join(QStringLiteral(";\n")));
    if (rc != SQLITE_OK)
        return sqliteError(db, rc);
    upgraded = true;
    return {};
}

StoreError checkLayout(sqlite3* db, const QString& schema, Table t, bool* onlyAuxiliary,
                       const QStringList& leftOut) {
    if (onlyAuxiliary)
        *onlyAuxiliary = false;
    if (StoreError e = checkFields(db, schema, t))
        return e;
    Statement s;
    int rc = s.prepare(db, QStringLiteral("SELECT type, name, sql FROM \"%1\".sqlite_schema WHERE "
                                          "type IN ('index', 'trigger')")
                               .arg(schema));
    if (rc != SQLITE_OK)
        return sqliteError(db, rc);
    QHash<QString, QString> stored; // "type/name" -> sql
    while ((rc = s.step()) == SQLITE_ROW)
        stored.insert(s.text(0) + QLatin1Char('/') + s.text(1), normalized(s.text(2)));
    if (rc != SQLITE_DONE)
        return sqliteError(db, rc);
    bool keysSound = true;
    bool auxiliarySound = true;
    for (const SchemaObject& o : keyObjects(t)) {
        const auto it = stored.constFind(o.type + QLatin1Char('/') + o.name);
        if (it != stored.constEnd() && *it == normalized(o.sql))
            continue;
        if (o.type == QLatin1String("index") && leftOut.contains(o.name))
            continue;
        const bool auxiliary = std::ranges::any_of(expectedIndexes(t), [&](const IndexDef& i) {
            return addedUnasked(i) && i.name == o.name;
        });
        (auxiliary ? auxiliarySound : keysSound) = false;
    }
    if (keysSound && auxiliarySound)
        return {};
    if (onlyAuxiliary)
        *onlyAuxiliary = keysSound;
    return storeError(Err::KeysInvalid, QStringLiteral("Invalid Key File"));
}

// Returns the next free parameter number. With first 1, ten slots and two folded fields, the slots
// take 1 to 10, the folds 11 and 12, and 13 comes back for the caller's further values. Folds are
// computed from the record here, so they follow its texts on each write.
int bindRecord(Statement& s, const Record& rec, int first) {
    int index = first;
    for (int slot = 0; slot < rec.slotCount(); ++slot)
        s.bind(index++, rec.slot(slot));
    for (int f : foldedFields(rec.table()))
        s.bind(index++, foldKey(rec.text(f)));
    return index;
}

// The statement must select id, ver and then the field columns in slot order. slot runs on across
// fields while e restarts, so slot 0 is read from column 2 and slot 4 from column 6.
void readRecord(const Statement& s, Record& rec) {
    rec.setIdentity(s.integer(0), s.integer(1));
    const TableDef& d = rec.def();
    int slot = 0;
    for (const FieldDef& f : d.fields) {
        const bool isText = f.type == FieldType::String;
        for (int e = 0; e < f.elements; ++e, ++slot)
            rec.setSlot(slot, s.value(2 + slot, isText));
    }
}

} // namespace lurm::storage
