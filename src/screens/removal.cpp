#include "screens/removal.h"

#include "data/open.h"
#include "data/store.h"
#include "data/warnings.h"
#include "engine/bound_values.h"
#include "engine/list_engine.h"
#include "layouts/catalogue.h"
#include "layouts/removal_window.h"
#include "orders/removal.h"
#include "preview/progress_window.h"
#include "screens/backup.h"
#include "screens/parameter_dialogs.h"
#include "shell/coro.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/dates.h"
#include "text/picture.h"

#include <QDate>
#include <QPointer>
#include <memory>

namespace lurm {

namespace {

// Records removed per slice: small enough that the window answers between slices.
int removalSlice = 5000;

QString linesWord() {
    return QString::fromLatin1(tableDef(Table::Prais).word);
}

// "Всего :": every order line of every date.
StoreError showLineCount(LayoutWindow& window) {
    std::int64_t lines = 0;
    if (StoreError e = Store::instance().count(Table::Prais, {}, lines); e.failed())
        return e;
    showText(window, layout::removalCount, format(*Picture::parse(QStringLiteral("@n_9")), lines));
    return {};
}

// "3 заявок и 6 строк заявок", with the returns of those days when there are any.
QString counted(const orders::RemovalCount& count) {
    const QString orders =
        QStringLiteral("%1 заявок и %2 строк заявок").arg(count.orders).arg(count.lines);
    if (count.returnLines == 0)
        return orders;
    return QStringLiteral("%1, %2 строк возвратов").arg(orders).arg(count.returnLines);
}

QString question(const orders::RemovalCount& count, std::int64_t lastDay) {
    return QStringLiteral("Удалить %1 по %2 включительно вместе с историей этих заявок "
                          "(записей истории: %3)?")
        .arg(counted(count), QDate::fromJulianDay(lastDay).toString(QStringLiteral("dd.MM.yy")))
        .arg(count.history);
}

// How a removal under its progress window ended.
struct RemovalEnd {
    StoreError error;       // the error after which nothing was removed
    bool cancelled = false; // "Cancel", or the progress window closed: nothing was removed
};

// Removes everything up to the last day, a slice at a time under a progress window, in
// one transaction. "Cancel" (or closing the progress window) between two slices rolls
// the whole removal back.
QCoro::Task<RemovalEnd> removeInSlices(orders::Removal& removal,
                                       const orders::RemovalCount& total) {
    if (StoreError e = removal.begin(); e.failed())
        co_return RemovalEnd{e};
    QPointer<ProgressWindow> progress = new ProgressWindow;
    openChild(progress);
    progress->setWindowTitle(QStringLiteral("Удаление старых данных"));
    QObject context;
    const std::int64_t all = std::max<std::int64_t>(1, total.all());
    RemovalEnd end;
    while (!removal.done()) {
        if (!progress || progress->cancelRequested()) {
            end.cancelled = true;
            break;
        }
        if ((end.error = removal.step(removalSlice)).failed())
            break;
        progress->showPercent(int(100 * removal.removed().all() / all));
        co_await NextTurn{&context};
    }
    if (progress)
        outerWindow(progress)->close();
    if (!end.cancelled && end.error == Err::None)
        end.error = removal.commit();
    if (end.cancelled || end.error.failed())
        removal.rollback();
    co_return end;
}

QCoro::Task<void> removeOldData(QPointer<LayoutWindow> window) {
    const std::int64_t seed = dates::today();
    QCoro::Task<std::optional<std::int64_t>> asking = askDate(window, seed);
    const std::optional<std::int64_t> lastDay = co_await asking;
    if (!lastDay || !window)
        co_return; // only "Ввод" starts a removal
    CallerDisabled busy(window);
    // The window's lists hold the orders and their lines; the returns are opened here.
    TableUse returns({Table::Vozvrat});
    co_await returns.open();
    if (!returns.isOpen())
        co_return;
    orders::Removal removal(*lastDay);
    orders::RemovalCount total;
    if (const StoreError read = removal.count(total); read.failed()) {
        co_await warn(Warning::ReadError, read, linesWord());
        co_return;
    }
    const QString caption = QStringLiteral("Удаление старых данных");
    const QString questionText = question(total, *lastDay);
    // What is removed cannot be brought back but from a backup: the question offers one
    // first (where the station makes its own), and the removal goes on only once it is made.
    QCoro::Task<int> asked = backsUpItsOwnTables() ? askOrBackUpFirst(caption, questionText)
                                                   : ask(caption, questionText);
    const int answer = co_await asked;
    if (answer == Button::BackUpFirst) {
        QCoro::Task<bool> backingUp = makeBackup();
        if (!co_await backingUp || !window)
            co_return;
    } else if (answer != Button::Yes) {
        co_return;
    }
    QCoro::Task<RemovalEnd> removing = removeInSlices(removal, total);
    const RemovalEnd end = co_await removing;
    if (end.cancelled) {
        QCoro::Task<void> told = tell(QStringLiteral("Удаление старых данных"),
                                      QStringLiteral("Удаление отменено: ничего не удалено."));
        co_await told;
        co_return;
    }
    if (end.error.failed()) {
        co_await warn(Warning::DeleteError, end.error, linesWord());
        co_return;
    }
    const QString removedText = QStringLiteral("Удалено %1.").arg(counted(removal.removed()));
    QCoro::Task<void> told = tell(caption, removedText);
    co_await told;
    if (window)
        outerWindow(window)->close();
}

} // namespace

void setRemovalSlice(int records) {
    removalSlice = std::max(1, records);
}

ListDescription removalList() {
    auto window = std::make_shared<QPointer<LayoutWindow>>();
    ListDescription lines{.module = layout::moduleOf(layout::removalWindow),
                          .table = Table::Prais,
                          .key = PRA::MAG_LUR_KEY,
                          .columns = {PRA::MAGAZIN, PRA::DATA},
                          .steps = StepMethod::Strings,
                          // The history of the removed days goes with them.
                          .extraTables = {Table::Istorija},
                          .updateButtons = false,
                          .onOpen = [window](LayoutWindow& w) { *window = &w; },
                          .onReload = showLineCount};
    lines.extraButtons[layout::removalButton] = [window] {
        startScreen([window] { return removeOldData(*window); });
    };
    lines.companions.push_back({.module = layout::moduleOf(layout::removalWindow),
                                .table = Table::Nezaj,
                                .key = NEZ::MAG_KEY,
                                .columns = {NEZ::MAGAZIN, NEZ::DATA},
                                .steps = StepMethod::Ends,
                                .updateButtons = false,
                                .listControl = layout::removalOrders});
    return lines;
}

QCoro::Task<void> removalScreen() {
    ListDescription list = removalList();
    co_await runList(list);
}

} // namespace lurm
