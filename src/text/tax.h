#pragma once
// What the tax office asks of the numbers on an invoice: the VAT on an amount at a rate,
// and the taxpayer's numbers, ИНН (10 digits for an organisation, 12 for a sole trader,
// the last one or two being control digits) and КПП (9 characters, an organisation's
// only).

#include "text/decimal.h"

#include <QString>

namespace lurm::tax {

// The VAT at `ratePercent` on `amount`, and the amount with it, each rounded half away
// from zero to kopecks: 10.15 at 10 % gives 1.02 and 11.17 (1.015 and 11.165 rounded).
Decimal vatOf(Decimal amount, int ratePercent);
Decimal withVat(Decimal amount, int ratePercent);

// Why `inn` is no ИНН (a message for the clerk), or an empty text when it is one or is
// empty: 10 or 12 digits whose control digits agree with the others.
QString innProblem(const QString& inn);
// Why `kpp` cannot stand beside `inn`, or an empty text: four digits, two digits or
// capital Latin letters, three digits; none for a sole trader (a 12-digit ИНН).
QString kppProblem(const QString& kpp, const QString& inn);

} // namespace lurm::tax
