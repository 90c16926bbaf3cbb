/*
 * Shows the recorded changes to orders in a table, for one order, a whole day or one login's part
 * of the day, and starts the printing of the same selection. The entries of m_scopes and the combo
 * box run in parallel, so the current index picks both what reload reads and what printShown
 * prints. reload fills the choices and the table together; it runs before the window opens, when
 * the user picks another choice, and when the Istorija table changes.
 */
#include "screens/order_history.h"

#include "data/open.h"
#include "data/table_changes.h"
#include "data/warnings.h"
#include "orders/history.h"
#include "preview/report_run.h"
#include "shell/windows.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>
#include <tuple>

namespace lurm {

namespace {

// An entry from the site is labelled as such even when its login is empty; only the others fall
// back to the text for no login.
QString who(const orders::HistoryEntry& e) {
    if (e.web)
        return QStringLiteral("%1 (сайт)").arg(e.login);
    return e.login.isEmpty() ? QStringLiteral("(без входа)") : e.login;
}

QStringList cellsOf(const orders::HistoryEntry& e) {
    // An entry without a place concerns no single product, so its quantities stay blank. With a
    // place, zero is printed: a change from 0 to 5 reads "0" and "5".
    const bool place = e.place != 0;
    // The order of these nine cells has to match the header labels set in the HistoryWindow
    // constructor.
    return {QDateTime::fromMSecsSinceEpoch(e.at).toString(QStringLiteral("dd.MM.yy hh:mm:ss")),
            who(e),
            e.station,
            e.shop,
            orders::actionText(e.what),
            e.product,
            place ? QString::number(e.before) : QString(),
            place ? QString::number(e.after) : QString(),
            e.late ? QStringLiteral("после закрытия") : QString()};
}

// The window: what it may show (the order, the whole day, the day of each user), the
// rows of the choice, and the buttons.
class HistoryWindow : public QWidget {
public:
    explicit HistoryWindow(HistoryScope first) : m_first(std::move(first)) {
        m_choice = new QComboBox(this);
        m_choice->setObjectName(QLatin1String(history_window::choiceName));
        auto* choiceLabel = new QLabel(QStringLiteral("&Показать:"), this);
        choiceLabel->setBuddy(m_choice);
        m_choice->setAccessibleName(QStringLiteral("Показать"));

        m_rows = new QTableWidget(0, 9, this);
        m_rows->setObjectName(QLatin1String(history_window::tableName));
        m_rows->setAccessibleName(QStringLiteral("История"));
        m_rows->setHorizontalHeaderLabels(
            {QStringLiteral("Время"), QStringLiteral("Пользователь"), QStringLiteral("Станция"),
             QStringLiteral("Магазин"), QStringLiteral("Действие"), QStringLiteral("Изделие"),
             QStringLiteral("Было"), QStringLiteral("Стало"), QStringLiteral("Отметка")});
        m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_rows->verticalHeader()->hide();
        m_rows->horizontalHeader()->setStretchLastSection(true);

        auto* print = new QPushButton(QStringLiteral("&Печать"), this);
        auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
        connect(print, &QPushButton::clicked, this, &HistoryWindow::printShown);
        connect(close, &QPushButton::clicked, this, [this] { outerWindow(this)->close(); });
        // A read that fails on a later reload leaves the rows shown before.
        connect(m_choice, &QComboBox::activated, this, [this] { std::ignore = reload(); });
        // Another station's write shows at once.
        connect(&TableChanges::instance(), &TableChanges::changed, this, [this](Table t) {
            if (t == Table::Istorija)
                std::ignore = reload();
        });

        auto* top = new QHBoxLayout;
        top->addWidget(choiceLabel);
        top->addWidget(m_choice, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(print);
        buttons->addWidget(close);
        auto* all = new QVBoxLayout(this);
        all->addLayout(top);
        all->addWidget(m_rows);
        all->addLayout(buttons);
        resize(860, 360);
    }

    // Reads the choices (the day's users) and the rows of the choice shown; a read that
    // fails is told once the window shows.
    StoreError reload() {
        // The choice is noted before fillChoices rebuilds the list. On the first run there are no
        // scopes yet and the index is -1, so the scope the window was opened with is wanted.
        const int chosen = std::max(0, m_choice->currentIndex());
        const HistoryScope wanted = chosen < int(m_scopes.size()) ? m_scopes[chosen] : m_first;
        std::vector<orders::HistoryEntry> day;
        // The whole day is read even when a single order is shown, because the users offered in
        // the choice are gathered from it.
        if (StoreError e = orders::historyOfDay(m_first.day, std::nullopt, day); e.failed())
            return e;
        fillChoices(day, wanted);
        // Read into a local vector first, so that a failure returns before any row of the table
        // has been replaced.
        std::vector<orders::HistoryEntry> rows;
        if (StoreError e = read(shown(), rows); e.failed())
            return e;
        setWindowTitle(historyTitle(shown()));
        m_rows->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            const QStringList cells = cellsOf(rows[r]);
            for (int c = 0; c < cells.size(); ++c)
                m_rows->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        m_rows->resizeColumnsToContents();
        return {};
    }

private:
    const HistoryScope& shown() const { return m_scopes[std::max(0, m_choice->currentIndex())]; }

    // An order number decides alone, whatever the login. Without one, a missing login stands for
    // all users, while an empty login stands for the entries made without logging in.
    static StoreError read(const HistoryScope& scope, std::vector<orders::HistoryEntry>& out) {
        if (scope.order != 0)
            return orders::historyOfOrder(scope.order, out);
        return orders::historyOfDay(scope.day, scope.login, out);
    }

    // The order (if one was highlighted), the whole day, and the day of each user in it.
    void fillChoices(const std::vector<orders::HistoryEntry>& day, const HistoryScope& keep) {
        // The set drops repeated logins and sorts them, so the choices keep a steady order from
        // one reload to the next.
        std::set<QString> logins;
        for (const orders::HistoryEntry& e : day)
            logins.insert(e.login);
        m_scopes.clear();
        if (m_first.order != 0)
            m_scopes.push_back(m_first);
        // Added on each run, so there is at least one choice even for a day without entries.
        m_scopes.push_back({.day = m_first.day});
        for (const QString& login : logins)
            m_scopes.push_back({.day = m_first.day, .login = login});
        m_choice->clear();
        // If the kept choice is no longer on offer, the first one is shown: the order the window
        // was opened on, or else the whole day.
        int current = 0;
        for (int i = 0; i < int(m_scopes.size()); ++i) {
            const HistoryScope& s = m_scopes[i];
            // One item is added per scope, in the same order, which keeps the combo box index
            // valid for m_scopes.
            m_choice->addItem(
                s.order != 0 ? QStringLiteral("Заявка магазина %1").arg(s.shop)
                : s.login    ? QStringLiteral("Весь день: %1")
                                .arg(s.login->isEmpty() ? QStringLiteral("(без входа)") : *s.login)
                          : QStringLiteral("Весь день: все пользователи"));
            if (s.order == keep.order && s.login == keep.login)
                current = i;
        }
        // The reload is tied to activated, which Qt sends only for a user's pick, so setting the
        // index here does not start another one.
        m_choice->setCurrentIndex(current);
    }

    void printShown() {
        // The job is made from the scope at the time of the click and copied into the lambda, so a
        // later change of choice does not alter it.
        const ReportJob job = orderHistoryJob(shown());
        startScreen([job]() -> QCoro::Task<void> {
            QCoro::Task<int> run = runReport(job);
            co_await run;
        });
    }

    // Its day holds for the window's whole life; the choices only narrow that day or go back to
    // the order given here.
    HistoryScope m_first;
    std::vector<HistoryScope> m_scopes;
    QComboBox* m_choice = nullptr;
    QTableWidget* m_rows = nullptr;
};

} // namespace

QCoro::Task<void> orderHistoryScreen(HistoryScope scope) {
    // A local of the coroutine, so it lives until the window has closed and covers the later
    // reloads too.
    TableUse tables({Table::Istorija, Table::Nastroj});
    co_await tables.open();
    QPointer<HistoryWindow> window = new HistoryWindow(std::move(scope));
    // The first read comes before opening, so the window appears already filled; its failure is
    // kept and told afterwards.
    const StoreError read = window->reload();
    openChild(window);
    if (read.failed()) {
        QCoro::Task<int> shown = warn(Warning::ReadError, read, QStringLiteral("istorija"));
        co_await shown;
    }
    // The user may have closed the window while the warning was up; the QPointer is then null and
    // there is nothing left to wait for.
    if (window) {
        QCoro::Task<void> closing = untilClosed(window);
        co_await closing;
    }
}

} // namespace lurm
