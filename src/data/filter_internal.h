#pragma once
// The parts of the filter compiler: the tree that parsing builds (filter_parse.cpp), the
// evaluation of its parts without fields (filter_evaluate.cpp) and the SQL written for
// the parts over fields (sqlite/filter_sql.cpp).

#include "data/filter.h"
#include "data/record.h"
#include "data/store.h"
#include "data/tables.h"
#include "text/decimal.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace lurm::filtering {

// What a filter may hold, so that whatever compiles also runs: SQLite refuses an
// expression deeper than 1000 levels and a statement whose brackets nest too deep for
// its parser, and every level here costs stack in the parser, the evaluation and SQLite.
// Brackets, not and function calls nest at most maxDepth levels deep, the whole text
// being the first level, a function call counting as functionLevels (SQLite parses at
// most seven calls nested in each other's SQL); a filter holds at most maxTerms operands
// (fields, variables, numbers, texts, function calls).
inline constexpr int maxDepth = 12;
inline constexpr int functionLevels = 3;
inline constexpr int maxTerms = 300;

enum class Type { Number, Text, Condition };

struct Value {
    Type type = Type::Number;
    Decimal number;
    QString text;
    bool condition = false;
};

struct Node;
using NodePtr = std::shared_ptr<const Node>;

struct Node {
    enum class Kind { Literal, Variable, Field, Function, Compare, And, Or, Not };

    Kind kind = Kind::Literal;
    Type type = Type::Number;
    int scale = 0;                  // decimals of a number
    Value literal;                  // Literal
    QString name;                   // Variable, Function (lower case), Compare (operator)
    std::function<QVariant()> read; // Variable
    int field = -1;                 // Field
    int element = 1;                // Field
    std::vector<NodePtr> args;      // Function arguments; operands, in order (And and Or
                                    // hold a whole chain)
    bool constant = true;           // no field anywhere below
};

// Thrown inside the compiler only; compileFilter() turns it into Err::InvalidFilter.
struct ParseError {
    QString text;
};

// The tree of `text` over the fields of `table` and the variables `own` and registered
// (`own` wins), a condition; throws ParseError.
NodePtr parse(QStringView text, Table table, const FilterVariables& own);

// The value of a part without fields, its variables read now; with a record, of any
// part, its fields read from the record.
Value evaluate(const Node& n, const Record* record = nullptr);

// True for date(month(x), day(x), year(x)) of one field x, the way the filters rebuild a
// stored date: it is taken as the field itself, so that an index on the field serves.
// The two differ only for a stored day number outside the years 1 to 9999 (which rebuilds
// to 0); no form or document writes one.
bool rebuildsOwnField(const Node& n);

// Lower-case name -> the function that reads the variable's current value.
const std::function<QVariant()>* findVariable(const QString& lowerCaseName);

} // namespace lurm::filtering
