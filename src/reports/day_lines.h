#pragma once
// What the documents over a day's order lines share, the delivery note and the invoice:
// the scan of the lines of one shop or of every shop of the day, the look-ups of a
// line's product and shop, the fields that print the run's input, the pictures of
// quantities and money, and the document's title.

#include "reports/engine/report_layout.h"
#include "reports/report_job.h"

#include <span>

namespace lurm {

enum class ShopScope {
    OneShop,  // the lines of the input's shop
    AllShops, // every shop of the day, each on pages of its own
};

// The scan of the order lines of day `input.data`, of shop `input.mag` for one shop (in
// the order of key `oneShopKey`) or of every shop (by shop), reading `tables`.
ReportJob dayLinesJob(ShopScope scope, int oneShopKey, std::vector<Table> tables,
                      reports::ReportInput input);

// Joins the line's product to the row (cleared when there is none: blank columns, zero
// amounts), and the shop it was ordered for (cleared likewise: blank requisites).
void lookUpProduct(reports::ReportRow& row);
void lookUpShop(reports::ReportRow& row);

// A column of a document's table and its title of one or two lines.
struct ColumnTitle {
    double from, to; // the column's borders
    const char* first;
    const char* second = nullptr;
};
// The titles of a table's columns in a band 12 mm high, centred in their columns, boxed
// with the column borders from 1 mm below the band's top to its bottom.
reports::Band columnTitles(std::span<const ColumnTitle> titles);

// The run input's day, document number and shop, as variable texts show them.
reports::RowReader inputDate();
reports::RowReader inputNumber();
reports::RowReader inputShop();
// The delivery note an invoice goes with: its number (the invoice's own unless another is
// given) and its date (the invoice's day unless another is given).
reports::RowReader inputShippingNumber();
reports::RowReader inputShippingDate();

// Quantities, amounts and totals are shown wide enough for anything the fields can
// give: 99,999 pieces of a line at 9.99, with VAT added, and thirty such lines in a
// shop's totals. A smaller number prints in the designed columns all the same, being
// right justified.
inline const QString piecesPicture = QStringLiteral("@n6b");
inline const QString piecesTotalPicture = QStringLiteral("@n9b");
inline const QString moneyPicture = QStringLiteral("@n12.2b");
inline const QString moneyTotalPicture = QStringLiteral("@n13.2b");
// The page number after the document number of the day's notes and invoices: a day of
// hundreds of shops runs to hundreds of pages, and every page keeps a number of its own.
inline const QString pageNumberPicture = QStringLiteral("@n_5");

// A figure right justified in the table column from `from` to `to`, 1 mm inside its
// right border; one too wide for the column is printed smaller, clear of its left border.
reports::TextItem fittedInColumn(reports::TextItem item, double from, double to);

// A document's title for its print job and file: "Накладная № 0042 от 05.03.2026".
QString numberedTitle(const QString& kind, const reports::ReportInput& input);
// A day as titles write it: "05.03.2026".
QString titleDate(std::int64_t day);

} // namespace lurm
