#pragma once
// What the clerk is told when a table opens without a unique key that its records break
// (tables written before the rule of one order per shop and day, or one recipe per
// product): which values stand more than once, that the rule is kept meanwhile, and how
// to mend it inside the application.

#include "data/store.h"
#include "data/tables.h"

#include <QString>
#include <vector>

namespace lurm {

struct BrokenRulesNotice {
    QString caption;
    QString text;
};

// How many of the values held more than once the notice names before "и ещё N".
inline constexpr std::size_t repeatedValuesNamed = 3;

// The notice for `broken`, the rules that the records of `t` break (not empty).
BrokenRulesNotice brokenRulesNotice(Table t, const std::vector<BrokenRule>& broken);

} // namespace lurm
