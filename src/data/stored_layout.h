#pragma once
// How the tables are laid out in a back end's SQL tables, as far as it does not depend on
// the database: the column names, the text fields that have a folded key copy, the
// indexes (the keys and the internal indexes that serve the screens' filters), the sort
// columns of a key, the layout's version number and the value check before a write.
// Each SQL back end writes its own types and statements from these.
//
// Stored form: one column per field element, named by columnName(); text without trailing
// blanks; bytes, longs and dates as integers; decimals as integer units of their last
// decimal (2.50 in DECIMAL(3,2) is 250); for each folded field its key value (foldKey())
// in the column foldedColumnName().

#include "data/record.h"
#include "data/store.h"
#include "data/tables.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace lurm::storage {

// Table name: the table label in lower case, e.g. "prais".
QString tableName(Table t);

// The text fields that have a folded copy (they are part of some index), in field order.
const std::vector<int>& foldedFields(Table t);
// "id, ver, data, region, ..." : the columns a Record is read from, in that order.
QString recordColumnList(Table t);
// The field element columns in record (slot) order, then the folded copies.
std::vector<QString> writtenColumns(Table t);

// An index: its name and the fields it orders by (text fields by their folded copy, or
// by the text itself for those in `plainText`), ending in the row id. A unique index
// holds a rule that two stations could otherwise break at the same moment (one order
// per shop and day); it ends in its fields, so that the database refuses a second record
// with the same values.
struct IndexDef {
    QString name;
    std::vector<int> fields;
    std::vector<int> plainText = {};
    bool auxiliary = false; // not a key: serves the screens' filters
    bool unique = false;
};
// Whether a file whose keys are sound gets the index without asking when it lacks it
// (an internal filter index, a unique index added since the file was made): records
// that break a unique index make the addition fail, and are reported, never changed.
bool addedUnasked(const IndexDef& index);
// The columns of the index as it is created: indexColumns(), then the row id for every
// index but a unique one.
std::vector<QString> createdIndexColumns(Table t, const IndexDef& index);

// The SQL (the same on every back end) that finds the values a unique index would hold
// more than once: the index's columns, the number of records and the number of such
// values in all, a few values at most.
QString duplicatesQuery(Table t, const IndexDef& index);
// A rule broken, from the rows of duplicatesQuery() (none: the rule holds, empty key).
BrokenRule brokenRule(const IndexDef& index,
                      const std::vector<std::pair<QStringList, std::int64_t>>& rows,
                      std::int64_t valueCount);
// Whether `index` is a unique index that one of `broken` names: it is left out.
bool leftOut(const IndexDef& index, const std::vector<BrokenRule>& broken);
// The names of the indexes of `broken`.
QStringList leftOutNames(const std::vector<BrokenRule>& broken);
// The message of a rebuild that left `broken` out, the first one's values named as
// duplicatesMessage() names them.
QString duplicatesMessage(Table t, const std::vector<BrokenRule>& broken);
// The message that reports such values, each given as the text of the index's columns
// and the number of records: for example "Duplicate Key nez_one_per_shop_day: 2 records
// with Ромашка, 18.12.2026".
QString duplicatesMessage(Table t, const IndexDef& index,
                          const std::vector<std::pair<QStringList, std::int64_t>>& values);
// The columns of an index in order, without the trailing id.
std::vector<QString> indexColumns(Table t, const IndexDef& index);
// The keys of the table followed by the internal indexes that the screens' filters need.
const std::vector<IndexDef>& expectedIndexes(Table t);
// Sort columns of a key (`key` < 0: stored order): folded or plain field columns, then id.
std::vector<QString> sortColumns(Table t, int key);
// Whether the sort column of a key component is text.
std::vector<bool> sortColumnIsText(Table t, int key);
// The key values of `rec` as the sort columns of `key` hold them (texts folded), without id.
std::vector<Record::Value> keyValues(const Record& rec, int key);

// A number that changes whenever the field layout of the table does (names, types,
// widths, decimals, elements): stored with a table, so that another layout is told apart.
int layoutVersion(Table t);
int layoutVersion(const std::vector<FieldDef>& fields);

// A change of a table's fields since its files were first written, as a table written
// before it is brought up to date: a field added after the others (its records take the
// field's initial value, FieldDef::initial, or an empty text), or a text field made wider
// (its texts stay as they are). Every later change of the tables' fields is one more of
// these at the end of layoutChanges(), so that tables of every earlier layout open.
struct LayoutChange {
    enum class Kind { Added, Widened };
    Table table;
    Kind kind;
    const char* field;   // as the table definition names it, "MAG:INN"
    int formerWidth = 0; // Widened: the width before
};
// Every change, oldest first.
std::span<const LayoutChange> layoutChanges();

// The fields of `t` as they stood before its last `undone` changes were made.
std::vector<FieldDef> fieldsBefore(Table t, int undone);
// What brings a table of `t` stored with layout `storedVersion` up to the present one:
// the changes since, oldest first (none when it is the present layout); nullopt for a
// version of no layout the table ever had (another table, or a later program's).
std::optional<std::vector<LayoutChange>> upgradeFrom(Table t, int storedVersion);
// The value an added field's column takes in the records stored before it, as SQL.
QString addedColumnDefault(const FieldDef& f);

// The name of the first field (with "[element]" for arrays) whose value in `rec` does not
// fit it, or an empty text when every value fits.
QString misfitField(const Record& rec);

} // namespace lurm::storage
