#pragma once
// The invoice (LURM046, and LURM043 for every shop of the day): the VAT document for the
// goods a shop received on a day. Supplier and buyer with their requisites, one row per
// order line with quantity, price without VAT, amount, VAT rate, VAT amount and amount
// with VAT, the totals and the signatures; one copy on a landscape page, every shop on
// pages of its own.
//
// The window that offers the invoice asks for the shop and the document number and hands
// them over in the run's input, with its work date, and the number and date of the
// delivery note the invoice goes with (line 5а, "Документ об отгрузке"). The invoice of every shop
// numbers each page with the document number followed by the page number, so that the shops'
// invoices of one day carry numbers of their own; the invoice of one shop carries the
// number as it was typed.
//
// The wording of the heading and the arithmetic of the amounts are shared with the
// invoice for a period, which arranges the same texts on a portrait page.

#include "data/bakery_settings.h"
#include "reports/day_lines.h"
#include "reports/engine/report_layout.h"
#include "reports/report_job.h"
#include "text/decimal.h"

#include <QStringList>
#include <map>
#include <memory>
#include <span>

namespace lurm {

// The computed values of an invoice line.
namespace InvoiceValue {
inline constexpr int Amount = 0;  // price without VAT times quantity
inline constexpr int Vat = 1;     // the VAT at the product's rate
inline constexpr int WithVat = 2; // the amount and its VAT
} // namespace InvoiceValue

// The VAT at `ratePercent` on `amount` (a sum in kopecks) and the amount with it, each
// rounded half away from zero to kopecks as it is stored: 10.15 at 10 % gives 1.02 and
// 11.17.
struct InvoiceAmounts {
    Decimal amount;
    Decimal vat;
    Decimal withVat;
};
InvoiceAmounts invoiceAmounts(Decimal amount, int ratePercent);

// The sums of a document's lines at each VAT rate, for the totals by rate that an invoice
// holding more than one rate prints under its totals.
using RateSums = std::map<int, InvoiceAmounts>;
// A line added to `sums` at its rate.
void addToRateSums(RateSums& sums, int ratePercent, const InvoiceAmounts& line);
// "в т.ч. по ставке 22 %:", the label of the totals at a rate.
QString rateTotalsLabel(int ratePercent);

// The supplier's lines of an invoice heading, from the top: the supplier, the address
// and telephone, the account and bank, БИК and town, ИНН/КПП, ОКОНХ, ОКПО, the
// correspondent account, the consignor ("он же" when the supplier ships from its own
// address), the consignee's label (the document prints the shop's name and delivery
// address after it, invoiceConsignee()), and the payment document. The first line is
// printed bold.
QStringList invoiceSupplierLines(const SupplierRequisites& supplier);
// The consignee of a line's shop: its name and its delivery address (its address when it
// gives none).
reports::RowReader invoiceConsignee();
// "ИНН/КПП", as the invoice prints a taxpayer's numbers: "7707083893/773601001", or the
// ИНН alone for a sole trader.
QString innAndKpp(const QString& inn, const QString& kpp);

// The buyer's requisites of an invoice heading after the line naming the buyer, in the
// order they are printed: the label and what follows it.
struct BuyerRequisite {
    const char* label;
    reports::RowReader value;
    const char* picture;
};
std::span<const BuyerRequisite> invoiceBuyerRequisites();

// The layout of the invoice with the supplier's requisites in its heading; its footer
// has room for the totals at `rates` VAT rates (none when no document can hold more than
// one), which `sums` gives for each shop as its lines are read.
reports::ReportLayout invoiceLayout(ShopScope scope, const SupplierRequisites& supplier,
                                    int rates = 0,
                                    std::shared_ptr<const std::map<QString, RateSums>> sums = {});

// The run of the invoice over the order lines of day `input.data` (of shop `input.mag`
// for one shop), numbered `input.nomer`.
ReportJob invoiceJob(ShopScope scope, reports::ReportInput input,
                     const SupplierRequisites& supplier);

} // namespace lurm
