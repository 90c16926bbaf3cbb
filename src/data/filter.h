#pragma once
// Filter expressions of lists and documents, e.g. "(PRA:data=data)" or
// "NEZ:region=reg and NEZ:data=data": parsed once into a tree and compiled into an SQL
// condition whose values are bound parameters, read from the registered process-wide
// variables every time a view is loaded. No value ever becomes part of the SQL text.

#include "data/store.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace lurm {

struct CompiledFilter {
    SqlFilter sql;
    int error = 0;    // 0, or Err::InvalidFilter for a malformed text or unknown name
    QString errorText;
    bool ok() const { return error == 0; }
};

// Compiles `text` over the fields of table `t` (names case-insensitive, with their
// prefix) and the registered variables.
CompiledFilter compileFilter(const QString& text, Table t);

// Makes `name` (case-insensitive) usable in filter expressions; `read` gives its value
// at each reload: a qint64 for numbers and dates, a QString for text.
void registerVariable(const QString& name, std::function<QVariant()> read);
// Registers data, dn, dk, mag and reg from globals().
void registerStandardVariables();

} // namespace lurm
