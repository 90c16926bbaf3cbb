#pragma once
// "Постоянные заявки": each shop's standing order for a weekday, typed as the day's sheet
// is typed (shops × products, the same keys, copy and paste, totals), one sheet per weekday
// chosen on the tabs above it. Leaving a changed row saves the shop's standing order for
// that weekday; a row blanked out removes it after one question. Beside the tabs, the
// number of days whose orders the orders list makes ahead when it is opened.

#include "screens/day_sheet.h"

class QSpinBox;
class QTabBar;

namespace lurm {

class StandingSheet : public DaySheet {
    Q_OBJECT
public:
    // The standing orders of `weekday` (1 Monday .. 7 Sunday) over the product places
    // loaded into `window`. MAGAZIN, REGION and POSTZAJ must be open while it exists.
    StandingSheet(const Parameters& window, int weekday, QWidget* parent = nullptr);

    int weekday() const { return m_weekday; }
    QTabBar* weekdays() const { return m_weekdays; }
    // The bakery's setting of the days made ahead (data/bakery_settings.h).
    QSpinBox* daysAhead() const { return m_daysAhead; }

protected:
    StoreError readRecords(std::vector<SheetRow>& rows,
                           const QHash<QString, int>& rowOfShop) override;
    QCoro::Task<bool> writeRow(int row) override;
    QCoro::Task<bool> deleteRow(SheetRow row) override;
    QString deleteQuestion(const QStringList& shops) const override;
    bool readsTable(Table t) const override;

private:
    QCoro::Task<void> weekdayChosen(int index);
    // Shows the standing order another station saved for the row's shop, after warning 38.
    QCoro::Task<bool> showOthers(int row, const std::array<int, placeCount + 1>& typed);
    std::array<int, placeCount + 1> quantitiesOf(const Record& standing) const;

    int m_weekday = 1;
    QTabBar* m_weekdays = nullptr;
    QSpinBox* m_daysAhead = nullptr;
};

// The window as the menu starts it: the access code first, as for the day's orders; the
// sheet opens on the weekday of today.
QCoro::Task<void> standingOrdersScreen();
// The window over the places loaded into `window`, on `weekday`; completes when closed.
QCoro::Task<void> runStandingSheet(Parameters window, int weekday);

} // namespace lurm
