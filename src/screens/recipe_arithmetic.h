#pragma once
// How a recipe's computed values follow from what is typed into it: the item count and
// the semi-finished amount from the yield and the weight, and each raw material's amount
// per item from its amount per batch. Each result is rounded half away from zero to the
// decimals of its field. A weight or an item count of zero gives zero, not a division by
// zero.

#include "text/decimal.h"

namespace lurm::recipe {

// Items a batch gives: yield / weight, whole items.
inline Decimal itemCount(Decimal yield, Decimal weight) {
    return weight.isZero() ? Decimal() : Decimal::divide(yield, weight, 0);
}

// The semi-finished amount: weight × yield / 100, to 3 decimals.
inline Decimal semiFinished(Decimal yield, Decimal weight) {
    return Decimal::divide(weight * yield, Decimal(100), 3);
}

// A raw material's amount for one item: amount per batch / items, to 4 decimals.
inline Decimal perItem(Decimal amount, Decimal items) {
    return items.isZero() ? Decimal() : Decimal::divide(amount, items, 4);
}

} // namespace lurm::recipe
