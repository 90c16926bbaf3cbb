// The back-end-neutral part of the stored layout of a table (stored_layout.h): names,
// folded copies, indexes, sort columns, the layout version and the value check.

#include "data/stored_layout.h"

#include "text/decimal.h"

#include <QCryptographicHash>
#include <QDate>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>

namespace lurm::storage {

namespace {

// How many values held more than once a report names.
constexpr std::size_t duplicatesShown = 3;

// The colon becomes an underscore, so a name in the form of LUR:NDS turns into lur_nds, which SQL
// takes as an identifier without quotes.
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
        // The third list of each entry is plainText. While it is empty, a text field enters the
        // index through its folded column; PRA::REGION stands in it and so is indexed by the
        // stored column.
        return {
            {QStringLiteral("pra_aux_data_mag"), {PRA::DATA, PRA::MAGAZIN}, {}, true},
            {QStringLiteral("pra_aux_data_lur"), {PRA::DATA, PRA::LURM}, {}, true},
            {QStringLiteral("pra_aux_region_data"), {PRA::REGION, PRA::DATA}, {PRA::REGION}, true}};
    case Table::Nezaj:
        return {
            {QStringLiteral("nez_aux_data_mag"), {NEZ::DATA, NEZ::MAGAZIN}, {}, true},
            {QStringLiteral("nez_aux_region_data"), {NEZ::REGION, NEZ::DATA}, {NEZ::REGION}, true}};
    case Table::Postsdel:
        return {{QStringLiteral("psd_aux_data"), {PSD::DATA}, {}, true}};
    case Table::Postzaj:
        return {{QStringLiteral("pos_aux_den_mag"), {POS::DEN, POS::MAGAZIN}, {}, true}};
    case Table::Vozvrat:
        return {{QStringLiteral("voz_aux_data_mag"), {VOZ::DATA, VOZ::MAGAZIN}, {}, true},
                {QStringLiteral("voz_aux_data_lur"), {VOZ::DATA, VOZ::LURM}, {}, true}};
    default:
        return {};
    }
}

// The rules that two stations could break at the same moment, each held by the
// database itself: one order per shop and day, one recipe per product, one value per
// setting, one standing order per shop and weekday, one mark of a made order per shop and
// day, one returned quantity per product of a shop's day. The names count
// exactly as stored (trailing blanks aside): a name that differs only in letter case is
// another shop or product.
std::vector<IndexDef> uniqueIndexes(Table t) {
    switch (t) {
    case Table::Nezaj:
        return {{.name = QStringLiteral("nez_one_per_shop_day"),
                 .fields = {NEZ::MAGAZIN, NEZ::DATA},
                 .plainText = {NEZ::MAGAZIN},
                 .unique = true}};
    case Table::Recept:
        return {{.name = QStringLiteral("rec_one_per_product"),
                 .fields = {REC::LURM},
                 .plainText = {REC::LURM},
                 .unique = true}};
    case Table::Vozvrat:
        // A shop's return of a day is its lines: one per product.
        return {{.name = QStringLiteral("voz_one_per_shop_day_product"),
                 .fields = {VOZ::MAGAZIN, VOZ::DATA, VOZ::LURM},
                 .plainText = {VOZ::MAGAZIN, VOZ::LURM},
                 .unique = true}};
    case Table::Nastroj:
        return {{.name = QStringLiteral("nas_one_per_name"),
                 .fields = {NAS::NAME},
                 .plainText = {NAS::NAME},
                 .unique = true}};
    // A login is one user whatever its letter case: "Ivanova" cannot log in as "ivanova".
    case Table::Polzovat:
        return {
            {.name = QStringLiteral("pol_one_per_login"), .fields = {POL::LOGIN}, .unique = true}};
    case Table::Postzaj:
        // Shop comes first here and weekday second, the reverse of pos_aux_den_mag, so each of the
        // two indexes serves lookups by a different leading field.
        return {{.name = QStringLiteral("pos_one_per_shop_weekday"),
                 .fields = {POS::MAGAZIN, POS::DEN},
                 .plainText = {POS::MAGAZIN},
                 .unique = true}};
    case Table::Postsdel:
        return {{.name = QStringLiteral("psd_one_per_shop_day"),
                 .fields = {PSD::MAGAZIN, PSD::DATA},
                 .plainText = {PSD::MAGAZIN},
                 .unique = true}};
    // One login per shop, and a login names one shop whatever its letter case.
    case Table::Sajt:
        return {{.name = QStringLiteral("saj_one_per_shop"),
                 .fields = {SAJ::MAGAZIN},
                 .plainText = {SAJ::MAGAZIN},
                 .unique = true},
                {.name = QStringLiteral("saj_one_per_login"),
                 .fields = {SAJ::LOGIN},
                 .unique = true}};
    default:
        return {};
    }
}

// Key indexes come first and in the order of the table's keys, then the auxiliary ones, then the
// unique ones. A table without entries in the two helper lists simply gets its key indexes.
std::vector<IndexDef> makeIndexes(Table t) {
    const TableDef& d = tableDef(t);
    std::vector<IndexDef> result;
    // A key index leaves plainText empty, so its text components are indexed folded. sortColumns
    // names the same columns in the same order, which lets a view's seeks run as index ranges.
    for (const KeyDef& k : d.keys)
        result.push_back({lowerName(k.name), k.components});
    for (IndexDef& aux : auxiliaryIndexes(t))
        result.push_back(std::move(aux));
    for (IndexDef& unique : uniqueIndexes(t))
        result.push_back(std::move(unique));
    return result;
}

// Works from expectedIndexes, so building the index list must never ask for the folded fields in
// return: each list is filled while a static is initialised, and a circle would enter that
// initialisation again.
std::vector<int> makeFoldedFields(Table t) {
    const TableDef& d = tableDef(t);
    std::vector<int> result;
    for (int f = 0; f < int(d.fields.size()); ++f) {
        if (d.fields[f].type != FieldType::String)
            continue;
        // One index that uses the field outside its plainText is enough to need the folded copy,
        // even if another index takes the same field as stored. The break keeps a field used by
        // several indexes from being listed twice.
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

// The value must hold the variant alternative that belongs to the field's type before its range is
// looked at; a number in a text field, or text in a number field, does not fit.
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
        // A date is held as a day number and gets the same 32-bit range as a Long, although the
        // slot itself has 64 bits.
        return *n >= INT32_MIN && *n <= INT32_MAX;
    case FieldType::Decimal:
        // The width limits the digits of the stored integer: with a width of 5 the values -99999
        // to 99999 fit and 100000 does not.
        return *n > -powerOfTen(f.width) && *n < powerOfTen(f.width);
    case FieldType::String:
        break;
    }
    return false;
}

} // namespace

QString tableName(Table t) {
    return QString::fromLatin1(tableDef(t).label).toLower();
}

// Built for all tables on the first call and kept until the program ends, so the returned
// reference may be held. The table's enum value is the array position and has to stay below
// tableCount.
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

// The order is a contract: a view selects this list and hands the statement to readRecord. The
// folded copies are not in it, since they serve only searching and sorting.
QString recordColumnList(Table t) {
    QStringList names{QStringLiteral("id"), QStringLiteral("ver")};
    // A field with three elements gives three columns, numbered from 1.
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

// The closing id makes a key index match the full sort order of sortColumns, so records with equal
// keys also come in a fixed order. A unique index must not get it: with the id included no two
// rows would ever be equal, and the rule would hold nothing back.
std::vector<QString> createdIndexColumns(Table t, const IndexDef& index) {
    std::vector<QString> columns = indexColumns(t, index);
    if (!index.unique)
        columns.push_back(QStringLiteral("id"));
    return columns;
}

bool addedUnasked(const IndexDef& index) {
    return index.auxiliary || index.unique;
}

// Groups by the very columns the index uses, so two logins that differ only in letter case count
// as one value, while shop names in a plainText index do not.
QString duplicatesQuery(Table t, const IndexDef& index) {
    QStringList columns;
    for (const QString& c : indexColumns(t, index))
        columns << c;
    const QString list = columns.join(QStringLiteral(", "));
    // The window count runs after HAVING and before LIMIT, so each row also carries the number of
    // all duplicated values. With ten of them, four rows come back, each with 10 in its last
    // column; the fourth row only tells that there are more than the three shown.
    return QStringLiteral("SELECT %1, count(*), count(*) OVER () FROM %2 GROUP BY %1 HAVING "
                          "count(*) > 1 ORDER BY %1 LIMIT %3")
        .arg(list, tableName(t))
        .arg(duplicatesShown + 1);
}

// Expects the parts of each value in the order of the index's fields, with the number of records
// holding it. Values beyond the first three are reduced to the word "more".
QString duplicatesMessage(Table t, const IndexDef& index,
                          const std::vector<std::pair<QStringList, std::int64_t>>& values) {
    QStringList shown;
    for (std::size_t v = 0; v < values.size() && v < duplicatesShown; ++v) {
        QStringList parts;
        for (std::size_t i = 0; i < index.fields.size(); ++i) {
            const FieldDef& f = tableDef(t).fields[index.fields[i]];
            const QString text =
                i < std::size_t(values[v].first.size()) ? values[v].first[int(i)] : QString();
            // Dates arrive as the text of their Julian day number: 2451545 is shown as 01.01.2000.
            parts << (f.type == FieldType::Date
                          ? QDate::fromJulianDay(text.toLongLong()).toString(u"dd.MM.yyyy")
                          : text);
        }
        // The count is put in first and the stored text last, so that a %1 or %2 inside a name is
        // not taken for a placeholder.
        shown << QStringLiteral("%1 records with %2")
                     .arg(values[v].second)
                     .arg(parts.join(QStringLiteral(", ")));
    }
    if (values.size() > duplicatesShown)
        shown << QStringLiteral("more");
    return QStringLiteral("Duplicate Key %1: %2").arg(index.name, shown.join(QStringLiteral("; ")));
}

// The number of duplicated values is passed separately because the rows may be only the first few
// that duplicatesQuery lets through. Without rows the rule is not broken and an empty result comes
// back.
BrokenRule brokenRule(const IndexDef& index,
                      const std::vector<std::pair<QStringList, std::int64_t>>& rows,
                      std::int64_t valueCount) {
    if (rows.empty())
        return {};
    return {index.name, index.fields, rows, valueCount};
}

// Only a unique index can be left out; a key or auxiliary index gives false even if its name were
// listed.
bool leftOut(const IndexDef& index, const std::vector<BrokenRule>& broken) {
    return index.unique && std::ranges::any_of(broken, [&](const BrokenRule& rule) {
               return rule.key == index.name;
           });
}

QStringList leftOutNames(const std::vector<BrokenRule>& broken) {
    QStringList names;
    for (const BrokenRule& rule : broken)
        names << rule.key;
    return names;
}

// Describes the first broken rule only. The text is empty when the list is empty or when that
// rule's name belongs to no index of this table.
QString duplicatesMessage(Table t, const std::vector<BrokenRule>& broken) {
    for (const IndexDef& index : expectedIndexes(t))
        if (!broken.empty() && index.name == broken.front().key)
            return duplicatesMessage(t, index, broken.front().values);
    return {};
}

// A negative key means row order, by id alone. The id must stay last: a view takes the number of
// columns less one as its number of key components.
std::vector<QString> sortColumns(Table t, int key) {
    std::vector<QString> columns;
    if (key >= 0)
        for (int f : tableDef(t).keys[key].components)
            columns.push_back(indexColumn(tableDef(t).fields[f]));
    columns.push_back(QStringLiteral("id"));
    return columns;
}

// Runs parallel to sortColumns, entry by entry. A view uses it to decide which remembered key
// values need folding before a seek.
std::vector<bool> sortColumnIsText(Table t, int key) {
    std::vector<bool> isText;
    if (key >= 0)
        for (int f : tableDef(t).keys[key].components)
            isText.push_back(tableDef(t).fields[f].type == FieldType::String);
    isText.push_back(false);
    return isText;
}

// The stored fields come first, then the folded copies in the order of foldedFields, so values
// written by position must follow the same sequence. The id and ver columns are not included.
std::vector<QString> writtenColumns(Table t) {
    std::vector<QString> columns;
    const TableDef& d = tableDef(t);
    for (const FieldDef& f : d.fields)
        for (int e = 1; e <= f.elements; ++e)
            columns.push_back(columnName(f, e));
    for (int f : foldedFields(t))
        columns.push_back(foldedColumnName(d.fields[f]));
    return columns;
}

// Text is folded because key indexes hold the folded copy, and an unfolded value would miss its
// record. A negative key gives an empty list; any other must be a valid key number of the record's
// table.
std::vector<Record::Value> keyValues(const Record& rec, int key) {
    std::vector<Record::Value> values;
    if (key < 0)
        return values;
    const TableDef& def = rec.def();
    for (int f : def.keys[key].components) {
        if (def.fields[f].type == FieldType::String)
            values.push_back(foldKey(rec.text(f)));
        else
            values.push_back(rec.slot(def.slotOf(f)));
    }
    return values;
}

int layoutVersion(Table t) {
    return layoutVersion(tableDef(t).fields);
}

// Fingerprints name, type, width, decimals and element count of the fields in their order.
// Renaming or reordering fields, or renumbering the FieldType values, therefore changes the
// result; indexes and initial values do not.
int layoutVersion(const std::vector<FieldDef>& fields) {
    QStringList parts;
    for (const FieldDef& f : fields)
        parts << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(QLatin1String(f.name))
                     .arg(int(f.type))
                     .arg(f.width)
                     .arg(f.decimals)
                     .arg(f.elements);
    const QByteArray hash =
        QCryptographicHash::hash(parts.join(QLatin1Char(';')).toUtf8(), QCryptographicHash::Md5);
    // The cast to eight unsigned bits comes first because char may be signed, and a byte above 127
    // would otherwise fill the upper bits with ones.
    const auto byte = [&](int i) { return std::uint32_t(std::uint8_t(hash[i])); };
    // Clearing the top bit keeps the number positive as an int: the bytes FF 00 00 01 give
    // 7F000001. A result of 0 is turned into 1, so 0 is never a layout's version.
    const std::uint32_t v = (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)) & 0x7fffffff;
    return v == 0 ? 1 : int(v);
}

// Entries of one table must stand oldest first, because undoing starts from the last. A field
// change not recorded here leaves upgradeFrom unable to recognise tables stored before it.
std::span<const LayoutChange> layoutChanges() {
    using enum LayoutChange::Kind;
    // The invoices a tax office accepts: a VAT rate per product; a sole trader's ИНН of 12
    // digits, an organisation's КПП and the consignee's address of a shop.
    static const LayoutChange changes[] = {
        {Table::Lurm, Added, "LUR:NDS"},
        {Table::Magazin, Widened, "MAG:INN", 10},
        {Table::Magazin, Added, "MAG:KPP"},
        {Table::Magazin, Added, "MAG:DOSTAVKA"},
    };
    return changes;
}

namespace {

// The changes of `t`, oldest first.
std::vector<LayoutChange> changesOf(Table t) {
    std::vector<LayoutChange> result;
    for (const LayoutChange& c : layoutChanges())
        if (c.table == t)
            result.push_back(c);
    return result;
}

// Takes one change back from `fields`.
void undo(std::vector<FieldDef>& fields, const LayoutChange& change) {
    // Both names are plain character pointers; the wrappers make the comparison go by text and not
    // by address.
    const auto named = std::ranges::find_if(fields, [&](const FieldDef& f) {
        return QLatin1String(f.name) == QLatin1String(change.field);
    });
    // A listed change whose field the table lacks stops a debug build here; with assertions off,
    // the change is passed over.
    Q_ASSERT(named != fields.end());
    if (named == fields.end())
        return;
    if (change.kind == LayoutChange::Kind::Added)
        fields.erase(named);
    else
        named->width = change.formerWidth;
}

} // namespace

// Works on a copy of the present fields and takes back the newest changes first. For
// Table::Magazin, undone = 2 removes MAG:DOSTAVKA and then MAG:KPP, but leaves MAG:INN widened. A
// number above the recorded changes takes back all of them.
std::vector<FieldDef> fieldsBefore(Table t, int undone) {
    std::vector<FieldDef> fields = tableDef(t).fields;
    const std::vector<LayoutChange> changes = changesOf(t);
    for (int i = 0; i < undone && i < int(changes.size()); ++i)
        undo(fields, changes[changes.size() - 1 - std::size_t(i)]);
    return fields;
}

// Tries the present layout first, then ever older ones, until the version matches. An empty list
// means nothing has to change; nullopt means that no known layout has this version.
std::optional<std::vector<LayoutChange>> upgradeFrom(Table t, int storedVersion) {
    const std::vector<LayoutChange> changes = changesOf(t);
    for (std::size_t undone = 0; undone <= changes.size(); ++undone)
        if (layoutVersion(fieldsBefore(t, int(undone))) == storedVersion)
            return std::vector<LayoutChange>(changes.end() - std::ptrdiff_t(undone), changes.end());
    return std::nullopt;
}

// Gives an SQL literal: text starts as the empty string in quotes, whatever the field's initial
// value, and other types start from that value.
QString addedColumnDefault(const FieldDef& f) {
    return f.type == FieldType::String ? QStringLiteral("''") : QString::number(f.initial);
}

// Returns the first field whose value does not fit, or an empty string when all fit. Elements
// count from 1 in the name, so the second element of a field gets [2] after it.
QString misfitField(const Record& rec) {
    const TableDef& d = rec.def();
    int slot = 0;
    for (const FieldDef& f : d.fields)
        for (int e = 1; e <= f.elements; ++e, ++slot)
            if (!slotFits(f, rec.slot(slot))) {
                QString name = QString::fromLatin1(f.name);
                if (f.elements > 1)
                    name += QStringLiteral("[%1]").arg(e);
                return name;
            }
    return {};
}

} // namespace lurm::storage
