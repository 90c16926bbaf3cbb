#pragma once
// Filter expressions of lists and documents, e.g. "(PRA:data=data)" or
// "NEZ:region=reg and NEZ:data=data": parsed once into a tree, which the store's back end
// turns into its query, the values bound as parameters read from the variables of the
// window or document that owns the view every time the view is loaded. No value ever
// becomes part of a query's text.

#include "data/store.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace lurm {

namespace filtering {
struct Node;
}

struct CompiledFilter {
    Filter filter;               // empty without a text, or when the text did not compile
    Table table = Table::Region; // the table whose fields it names
    int error = 0;               // 0, or Err::InvalidFilter for a text that cannot be compiled
    QString errorText;
    bool ok() const { return error == 0; }
    // The error as warnings show it (none when it compiled).
    StoreError failure() const { return {error, errorText}; }
    // Whether `record` (of the filter's table) passes, its variables read now (see
    // Filter::matches). No filter, or one that did not compile, passes every record.
    bool matches(const Record& record) const { return filter.matches(record); }
};

struct Parameters;

// Variables by lower-case name, each with the function that reads its value at a reload:
// a qint64 for numbers and dates, a QString for text.
using FilterVariables = QHash<QString, std::function<QVariant()>>;

// Compiles `text` over the fields of table `t` (names case-insensitive, with their
// prefix), the variables `own` and the registered variables (`own` wins). A text that
// does not parse, names what does not exist, nests brackets, nots and function calls
// more than 12 levels deep (the whole text is one level, a function call three), holds
// more than 300 terms, or compares a field with a number that does not fit at the
// field's decimals is an error (37), so that a filter that compiles always runs in
// the back end.
CompiledFilter compileFilter(const QString& text, Table t, const FilterVariables& own = {});

// data, dn, dk, mag and reg read from `p` at every reload; `p` must outlive the filters.
FilterVariables parameterVariables(const Parameters& p);

// Makes `name` (case-insensitive) usable in filter expressions; `read` gives its value
// at each reload: a qint64 for numbers and dates, a QString for text.
void registerVariable(const QString& name, std::function<QVariant()> read);
// Registers data, dn, dk, mag and reg from lastChoices(), for tools and tests.
void registerStandardVariables();

} // namespace lurm
