// The SQL layout of a table file, derived from the table definition, and its check.
//
// A table file holds one table named after the table label in lower case:
//   id   INTEGER PRIMARY KEY AUTOINCREMENT  the record position, never reused
//   ver  INTEGER                            bumped by a trigger on every update
//   one column per field element            text without trailing blanks; numbers and
//                                           dates as integers; decimals as integer units
//   <field>_fold for each indexed text      the key value (one case, no trailing blanks)
// and one index per key over its components (folded copies for text) and id. Plain
// BINARY indexes keep the file readable and writable with the ordinary sqlite3 tool.

#include "data/sqlite/internal.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bitset>

namespace lurm::storage {

namespace {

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

QString lowerName(const char* name) {
    return QString::fromLatin1(name).toLower().replace(QLatin1Char(':'), QLatin1Char('_'));
}

// Indexes that serve the screens' filters on the order tables: the lines and orders of
// one date or a range of dates in shop or product order, and those of one region, without
// reading the other dates' rows. The region is indexed by its text as stored: the filters
// compare it exactly, and it has no folded copy.
std::vector<IndexDef> auxiliaryIndexes(Table t) {
    switch (t) {
    case Table::Prais:
        return {
            {QStringLiteral("pra_aux_data_mag"), {PRA::DATA, PRA::MAGAZIN}, {}, true},
            {QStringLiteral("pra_aux_data_lur"), {PRA::DATA, PRA::LURM}, {}, true},
            {QStringLiteral("pra_aux_region_data"), {PRA::REGION, PRA::DATA}, {PRA::REGION}, true}};
    case Table::Nezaj:
        return {
            {QStringLiteral("nez_aux_data_mag"), {NEZ::DATA, NEZ::MAGAZIN}, {}, true},
            {QStringLiteral("nez_aux_region_data"), {NEZ::REGION, NEZ::DATA}, {NEZ::REGION}, true}};
    default:
        return {};
    }
}

std::vector<IndexDef> makeIndexes(Table t) {
    const TableDef& d = tableDef(t);
    std::vector<IndexDef> result;
    for (const KeyDef& k : d.keys)
        result.push_back({lowerName(k.name), k.components});
    for (IndexDef& aux : auxiliaryIndexes(t))
        result.push_back(std::move(aux));
    return result;
}

std::vector<int> makeFoldedFields(Table t) {
    const TableDef& d = tableDef(t);
    std::vector<int> result;
    for (int f = 0; f < int(d.fields.size()); ++f) {
        if (d.fields[f].type != FieldType::String)
            continue;
        for (const IndexDef& index : expectedIndexes(t))
            if (std::ranges::find(index.fields, f) != index.fields.end() &&
                std::ranges::find(index.plainText, f) == index.plainText.end()) {
                result.push_back(f);
                break;
            }
    }
    return result;
}

QString indexColumn(const FieldDef& f) {
    return f.type == FieldType::String ? foldedColumnName(f) : columnName(f);
}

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
    return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

int reportLayoutMismatch() {
    return report(Err::LayoutMismatch, QStringLiteral("Invalid File Layout"));
}

} // namespace

QString schemaName(Table t) {
    return QString::fromLatin1(tableDef(t).label);
}
QString tableName(Table t) {
    return schemaName(t).toLower();
}
QString qualifiedName(Table t) {
    return schemaName(t) + QLatin1Char('.') + tableName(t);
}

const std::vector<IndexDef>& expectedIndexes(Table t) {
    static const std::array<std::vector<IndexDef>, tableCount> all = [] {
        std::array<std::vector<IndexDef>, tableCount> a;
        for (Table table : allTables)
            a[static_cast<int>(table)] = makeIndexes(table);
        return a;
    }();
    return all[static_cast<int>(t)];
}

const std::vector<int>& foldedFields(Table t) {
    static const std::array<std::vector<int>, tableCount> all = [] {
        std::array<std::vector<int>, tableCount> a;
        for (Table table : allTables)
            a[static_cast<int>(table)] = makeFoldedFields(table);
        return a;
    }();
    return all[static_cast<int>(t)];
}

std::vector<Column> expectedColumns(Table t) {
    const TableDef& d = tableDef(t);
    std::vector<Column> columns{{QStringLiteral("id"), QStringLiteral("INTEGER")},
                                {QStringLiteral("ver"), QStringLiteral("INTEGER")}};
    for (const FieldDef& f : d.fields)
        for (int e = 1; e <= f.elements; ++e)
            columns.push_back({columnName(f, e), sqlType(f)});
    for (int f : foldedFields(t))
        columns.push_back({foldedColumnName(d.fields[f]), QStringLiteral("TEXT")});
    return columns;
}

QString recordColumnList(Table t) {
    QStringList names{QStringLiteral("id"), QStringLiteral("ver")};
    for (const FieldDef& f : tableDef(t).fields)
        for (int e = 1; e <= f.elements; ++e)
            names << columnName(f, e);
    return names.join(QStringLiteral(", "));
}

std::vector<QString> indexColumns(Table t, const IndexDef& index) {
    std::vector<QString> columns;
    for (int f : index.fields) {
        const FieldDef& def = tableDef(t).fields[f];
        const bool plain = std::ranges::find(index.plainText, f) != index.plainText.end();
        columns.push_back(plain ? columnName(def) : indexColumn(def));
    }
    return columns;
}

std::vector<QString> sortColumns(Table t, int key) {
    std::vector<QString> columns;
    if (key >= 0)
        for (int f : tableDef(t).keys[key].components)
            columns.push_back(indexColumn(tableDef(t).fields[f]));
    columns.push_back(QStringLiteral("id"));
    return columns;
}

std::vector<bool> sortColumnIsText(Table t, int key) {
    std::vector<bool> isText;
    if (key >= 0)
        for (int f : tableDef(t).keys[key].components)
            isText.push_back(tableDef(t).fields[f].type == FieldType::String);
    isText.push_back(false);
    return isText;
}

QString createTableSql(Table t) {
    const std::vector<Column> columns = expectedColumns(t);
    QStringList parts{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"),
                      QStringLiteral("ver INTEGER NOT NULL DEFAULT 1")};
    for (std::size_t i = 2; i < columns.size(); ++i) {
        const bool text = columns[i].type.startsWith(QLatin1String("TEXT"));
        parts << QStringLiteral("%1 %2 NOT NULL DEFAULT %3")
                     .arg(columns[i].name, columns[i].type,
                          text ? QStringLiteral("''") : QStringLiteral("0"));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(tableName(t), parts.join(QStringLiteral(", ")));
}

std::vector<SchemaObject> keyObjects(Table t) {
    const TableDef& d = tableDef(t);
    std::vector<SchemaObject> objects;
    for (const IndexDef& index : expectedIndexes(t)) {
        QStringList columns;
        for (const QString& c : indexColumns(t, index))
            columns << c;
        columns << QStringLiteral("id");
        objects.push_back({QStringLiteral("index"), index.name,
                           QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                               .arg(index.name, tableName(t), columns.join(QStringLiteral(", ")))});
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

int layoutVersion(Table t) {
    QStringList parts;
    for (const FieldDef& f : tableDef(t).fields)
        parts << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(QLatin1String(f.name))
                     .arg(int(f.type))
                     .arg(f.width)
                     .arg(f.decimals)
                     .arg(f.elements);
    const QByteArray hash =
        QCryptographicHash::hash(parts.join(QLatin1Char(';')).toUtf8(), QCryptographicHash::Md5);
    const auto byte = [&](int i) { return std::uint32_t(std::uint8_t(hash[i])); };
    const std::uint32_t v = (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)) & 0x7fffffff;
    return v == 0 ? 1 : int(v);
}

int checkFields(sqlite3* db, const QString& schema, Table t) {
    int appId = 0;
    int version = 0;
    int rc = pragmaInteger(db, schema, "application_id", appId);
    if (rc == SQLITE_OK)
        rc = pragmaInteger(db, schema, "user_version", version);
    if (rc != SQLITE_OK)
        return reportSqlite(db, rc);
    if (appId != applicationId || version != layoutVersion(t))
        return reportLayoutMismatch();

    Statement s;
    rc = s.prepare(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?1, ?2)"));
    if (rc != SQLITE_OK)
        return reportSqlite(db, rc);
    s.bind(1, tableName(t));
    s.bind(2, schema);
    const std::vector<Column> expected = expectedColumns(t);
    std::size_t n = 0;
    while ((rc = s.step()) == SQLITE_ROW) {
        if (n >= expected.size() || s.text(0) != expected[n].name ||
            s.text(1).compare(expected[n].type, Qt::CaseInsensitive) != 0)
            return reportLayoutMismatch();
        ++n;
    }
    if (rc != SQLITE_DONE)
        return reportSqlite(db, rc);
    return n == expected.size() ? reportOk() : reportLayoutMismatch();
}

int checkLayout(sqlite3* db, const QString& schema, Table t, bool* onlyAuxiliary) {
    if (onlyAuxiliary)
        *onlyAuxiliary = false;
    if (int code = checkFields(db, schema, t))
        return code;
    Statement s;
    int rc = s.prepare(db, QStringLiteral("SELECT type, name, sql FROM \"%1\".sqlite_schema WHERE "
                                          "type IN ('index', 'trigger')")
                               .arg(schema));
    if (rc != SQLITE_OK)
        return reportSqlite(db, rc);
    QHash<QString, QString> stored; // "type/name" -> sql
    while ((rc = s.step()) == SQLITE_ROW)
        stored.insert(s.text(0) + QLatin1Char('/') + s.text(1), normalized(s.text(2)));
    if (rc != SQLITE_DONE)
        return reportSqlite(db, rc);
    bool keysSound = true;
    bool auxiliarySound = true;
    for (const SchemaObject& o : keyObjects(t)) {
        const auto it = stored.constFind(o.type + QLatin1Char('/') + o.name);
        if (it != stored.constEnd() && *it == normalized(o.sql))
            continue;
        const bool auxiliary = std::ranges::any_of(
            expectedIndexes(t), [&](const IndexDef& i) { return i.auxiliary && i.name == o.name; });
        (auxiliary ? auxiliarySound : keysSound) = false;
    }
    if (keysSound && auxiliarySound)
        return reportOk();
    if (onlyAuxiliary)
        *onlyAuxiliary = keysSound;
    return report(Err::KeysInvalid, QStringLiteral("Invalid Key File"));
}

namespace {

bool slotFits(const FieldDef& f, const Record::Value& v) {
    if (f.type == FieldType::String) {
        const QString* s = std::get_if<QString>(&v);
        return s && fitsTextField(*s, f.width);
    }
    const std::int64_t* n = std::get_if<std::int64_t>(&v);
    if (!n)
        return false;
    switch (f.type) {
    case FieldType::Byte:
        return *n >= 0 && *n <= 255;
    case FieldType::Long:
    case FieldType::Date:
        return *n >= INT32_MIN && *n <= INT32_MAX;
    case FieldType::Decimal:
        return *n > -powerOfTen(f.width) && *n < powerOfTen(f.width);
    case FieldType::String:
        break;
    }
    return false;
}

} // namespace

int checkValues(const Record& rec) {
    const TableDef& d = rec.def();
    int slot = 0;
    for (const FieldDef& f : d.fields)
        for (int e = 1; e <= f.elements; ++e, ++slot)
            if (!slotFits(f, rec.slot(slot))) {
                QString name = QString::fromLatin1(f.name);
                if (f.elements > 1)
                    name += QStringLiteral("[%1]").arg(e);
                return report(Err::ValueTooLarge, QStringLiteral("Value Does Not Fit ") + name);
            }
    return 0;
}

int bindRecord(Statement& s, const Record& rec, int first) {
    int index = first;
    for (int slot = 0; slot < rec.slotCount(); ++slot)
        s.bind(index++, rec.slot(slot));
    for (int f : foldedFields(rec.table()))
        s.bind(index++, foldKey(rec.text(f)));
    return index;
}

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
