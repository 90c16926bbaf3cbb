#pragma once
// The day's returns as one sheet ("Возвраты дня"): every shop of a region (or of all
// regions) a row, every product place a column, each cell the quantity the shop brings
// back beside what it was delivered that day ("3/12"), typed like the day's orders. A
// row is one shop's return of the day: leaving a changed row saves it through the order
// services, which refuse a return larger than the delivery; a row blanked out leaves the
// shop's day without a return. For the shop of the current row it prints the return note
// and the correction invoice.

#include "screens/day_sheet.h"

namespace lurm {

class ReturnsSheet : public DaySheet {
    Q_OBJECT
public:
    // The sheet of `window.data` over the product places loaded into `window`. The
    // tables MAGAZIN, REGION, PRAIS and VOZVRAT must be open while it exists.
    explicit ReturnsSheet(const Parameters& window, QWidget* parent = nullptr);

protected:
    StoreError readRecords(std::vector<SheetRow>& rows,
                           const QHash<QString, int>& rowOfShop) override;
    QCoro::Task<bool> writeRow(int row) override;
    bool readsTable(Table t) const override;

private:
    // The return note or the correction invoice of the current row's shop.
    enum class Document { ReturnNote, CorrectionInvoice };
    QCoro::Task<void> print(Document document);
};

// The returns sheet of `window.data` with the places already loaded into `window`; it
// opens at the row of `shop` when one is given. Completes when the sheet has closed.
QCoro::Task<void> runReturnsSheet(Parameters window, QString shop = {});

// The sheet as the menu starts it: the date first, guarded as the day's orders are
// (askGuardedOrdersDay).
QCoro::Task<void> returnsSheetScreen();

} // namespace lurm
