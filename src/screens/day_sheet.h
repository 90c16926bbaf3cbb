#pragma once
// The day's orders as one sheet ("Заявки дня (таблица)"): behind the date and the access
// code, every shop of a region (or of all regions) a row, every product place a column,
// the row totals on the right and the column totals under the sheet, typed like a
// spreadsheet. A row is one shop's order of the day: leaving a changed row saves the
// order with its lines through the same code as the order form, and a row blanked out
// deletes the order after one question. The sheet is read again when it is entered and
// when another station changed its shops, regions or orders, keeping typing not saved.

#include "data/globals.h"
#include "data/store_error.h"

#include <QHash>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <qcoro/qcorotask.h>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QKeyEvent;
class QScrollBar;
class QTableView;
class QTimer;

namespace lurm {

class Record;
namespace orders {
struct OrderSave;
}

struct SheetRow;
class DaySheetModel;
class SheetTotalsModel;
class SheetView;

// What a sheet of shops and products is of, as its window names it and what it offers:
// the day's orders, the standing orders of a weekday, or the day's returns. What it reads
// and writes, the subclass gives (DaySheet's virtual members).
struct SheetLook {
    QString caption;              // of its questions and messages: "Заявки дня"
    QString title;                // of its window
    QString positionSection;      // of the window's position in lurm.INI
    QString countsText;           // of the line above the sheet, %1 shops and %2 of them stored
    QString cellSample;           // the widest text of a cell
    QString unsavedQuestion;      // asked on closing with typing not saved, %1 the shops
    bool offersLastTime = true;   // "Как в прошлый раз": the shop's previous order
    bool deletesBlankRows = true; // a row blanked out deletes after a question; else saved
};

class DaySheet : public QWidget {
    Q_OBJECT
public:
    // The sheet of `window.data` over the product places loaded into `window`. The
    // tables MAGAZIN, REGION, NEZAJ, PRAIS and POSTSDEL must be open while it exists.
    explicit DaySheet(const Parameters& window, QWidget* parent = nullptr);
    ~DaySheet() override;

    // Reads the regions, the shops of the chosen region and their orders of the day
    // again, keeping the rows that hold typing not saved yet. No error or the store's error.
    StoreError reload();
    // The table whose read failed in the last reload().
    Table unreadTable() const { return m_unread; }

    QTableView* sheet() const;
    QTableView* totals() const;
    QComboBox* regionChoice() const { return m_regions; }
    DaySheetModel* model() const { return m_model; }
    const Parameters& parameters() const { return m_window; }
    // True while rows are being saved (a question or a warning may be open).
    bool isSaving() const { return m_saving; }

    QSize sizeHint() const override;

    const SheetLook& look() const { return m_look; }

protected:
    // A sheet of another kind of shops and products, as `look` names it.
    DaySheet(const Parameters& window, SheetLook look, QWidget* parent);

    // The records the rows stand for: the day's orders (each row's `order`, `saved` and
    // mark) of the shops in `rows`, found by name in `rowOfShop`. A read that failed is
    // returned, and its table kept for unreadTable() (setUnreadTable()).
    virtual StoreError readRecords(std::vector<SheetRow>& rows,
                                   const QHash<QString, int>& rowOfShop);
    // Saves row `row` (changed; not blank unless the look saves blank rows); true when it
    // was saved as typed.
    virtual QCoro::Task<bool> writeRow(int row);
    // Deletes what the blanked row stands for, after the question; true when it is gone.
    virtual QCoro::Task<bool> deleteRow(SheetRow row);
    // The question before blanked rows delete their records; `shops` named in quotes.
    virtual QString deleteQuestion(const QStringList& shops) const;
    // Whether another station's change of `t` makes the sheet read again.
    virtual bool readsTable(Table t) const;

    // Leaving the rows shown (for another region, say): the row being typed is saved
    // first. True when no row keeps typing not saved, and the sheet still exists.
    QCoro::Task<bool> leaveRows();
    // Reads the sheet again and tells a failed read (closing the sheet); `keepTyping`:
    // digits being typed into the current cell go on being typed after it.
    QCoro::Task<void> reloadShown(bool keepTyping = false);
    // Remembers what was typed into `shop`'s row where another station's save replaced
    // it: the recall key brings it back.
    void keepForRecall(const QString& shop, const std::array<int, placeCount + 1>& typed) {
        m_recall[shop] = typed;
    }
    void setUnreadTable(Table t) { m_unread = t; }
    // The row of buttons and counts above the sheet.
    QHBoxLayout* topRow() const { return m_top; }
    // The row the cursor is on, or -1.
    int currentRow() const;

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool onKey(QKeyEvent* event);
    void windowLeft();
    void windowEntered();
    void onCurrentChanged(const QModelIndex& now, const QModelIndex& before);
    void typeDigit(QChar digit);
    void blankSelection();
    void copySelection();
    void paste();
    void recall();
    QCoro::Task<void> fillAsLastTime();
    void moveTo(int row, int column);
    // Saves `rows` (the changed ones among them) after the saves already under way.
    void save(std::vector<int> rows);
    QCoro::Task<void> saveQueued();
    QCoro::Task<void> saveRows(std::vector<int> rows);
    QCoro::Task<int> rowSaved(orders::OrderSave saved, Record& order, bool stored);
    QCoro::Task<void> closeAsked();
    QCoro::Task<void> regionChosen(int index);
    // Another station changed `t`: read again after the burst, or after the saves.
    void onTableChanged(Table t);
    void applyChanges();
    std::vector<int> changedRows() const;
    void fillRegions();
    void showCounts();
    void fitShopNames();
    void layOut();

    Parameters m_window;
    SheetLook m_look;
    QHBoxLayout* m_top = nullptr;
    QComboBox* m_regions = nullptr;
    QLabel* m_counts = nullptr;
    SheetView* m_view = nullptr;
    QTableView* m_totals = nullptr;
    QScrollBar* m_across = nullptr;
    QScrollBar* m_down = nullptr;
    DaySheetModel* m_model = nullptr;
    SheetTotalsModel* m_totalsModel = nullptr;
    int m_regionShown = 0; // the region choice the rows are of
    Table m_unread = Table::Nezaj;

    // Typing into the current cell: digits typed so far, and what the cell held when the
    // cursor came to it (what Esc gives back).
    bool m_typing = false;
    QString m_typed;
    int m_cellBefore = 0;

    bool m_saving = false;
    std::vector<int> m_queue;    // rows waiting to be saved
    bool m_reloadWanted = false; // an activation came while saving
    bool m_wasInactive = false;
    bool m_watchingFrame = false;
    bool m_mayClose = false;
    QTimer* m_changes = nullptr; // gathers the announcements of another station's changes
    std::map<QString, std::array<int, placeCount + 1>> m_recall; // typing a conflict replaced
};

// The sheet of `window.data` with the places already loaded into `window`: opens its
// tables, shows the window where the user left it, and completes when it has closed.
QCoro::Task<void> runDaySheet(Parameters window);
// The same for a sheet of another kind, made once `tables` are open.
QCoro::Task<void> runSheet(std::vector<Table> tables, std::function<DaySheet*()> make);

// The sheet as the menu starts it: the date and password dialog first; a password that
// is not the access code ends it at once.
QCoro::Task<void> daySheetScreen();

} // namespace lurm
