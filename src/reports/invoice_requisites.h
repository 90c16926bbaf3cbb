#pragma once
// The supplier's block of an invoice: the lines that name the supplier and its
// requisites, then the shipper, the consignee and the payment document, in the order
// and the wording every invoice prints them. Each invoice places them itself.

#include "shell/settings.h"

#include <QString>
#include <vector>

namespace lurm {

// The eleven lines, the first naming the supplier. The shipper's and the consignee's
// lines end with `shipperRule` and `consigneeRule` underscores to write on.
std::vector<QString> invoiceSupplierLines(const SupplierRequisites& supplier, int shipperRule,
                                          int consigneeRule);

} // namespace lurm
