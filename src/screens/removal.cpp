#include "screens/removal.h"

#include "data/dates.h"
#include "data/store.h"
#include "data/warnings.h"
#include "engine/bound_values.h"
#include "engine/list_engine.h"
#include "engine/text/picture.h"
#include "layouts/catalogue.h"
#include "layouts/removal_window.h"
#include "orders/removal.h"
#include "reports/progress_window.h"
#include "screens/parameter_dialogs.h"
#include "shell/coro.h"
#include "shell/window_builder.h"
#include "shell/windows.h"

#include <QDate>
#include <QPointer>
#include <memory>

namespace lurm {

namespace {

// Records removed per slice: small enough that the window answers between slices.
constexpr int removalSlice = 5000;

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

QString question(const orders::RemovalCount& count, std::int64_t lastDay) {
    return QStringLiteral("Удалить %1 заявок и %2 строк заявок по %3 включительно?")
        .arg(count.orders)
        .arg(count.lines)
        .arg(QDate::fromJulianDay(lastDay).toString(QStringLiteral("dd.MM.yy")));
}

// Removes everything up to the last day, a slice at a time under a progress window, in
// one transaction. Completes with no error, or the error after which nothing was removed.
QCoro::Task<StoreError> removeInSlices(orders::Removal& removal,
                                       const orders::RemovalCount& total) {
    if (StoreError e = removal.begin(); e.failed())
        co_return e;
    QPointer<ProgressWindow> progress = new ProgressWindow;
    openChild(progress);
    progress->setWindowTitle(QStringLiteral("Удаление старых данных"));
    QObject context;
    const std::int64_t all = std::max<std::int64_t>(1, total.orders + total.lines);
    StoreError code;
    while (!removal.done()) {
        if ((code = removal.step(removalSlice)).failed())
            break;
        if (progress)
            progress->showPercent(
                int(100 * (removal.removed().orders + removal.removed().lines) / all));
        co_await NextTurn{&context};
    }
    if (progress)
        outerWindow(progress)->close();
    if (code == Err::None)
        code = removal.commit();
    if (code.failed())
        removal.rollback();
    co_return code;
}

QCoro::Task<void> removeOldData(QPointer<LayoutWindow> window) {
    const std::int64_t seed = dates::today();
    QCoro::Task<std::optional<std::int64_t>> asking = askDate(window, seed);
    const std::optional<std::int64_t> lastDay = co_await asking;
    if (!lastDay || !window)
        co_return; // only "Ввод" starts a removal
    CallerDisabled busy(window);
    orders::Removal removal(*lastDay);
    orders::RemovalCount total;
    if (const StoreError read = removal.count(total); read.failed()) {
        co_await warn(Warning::ReadError, read, linesWord());
        co_return;
    }
    const QString caption = QStringLiteral("Удаление старых данных");
    const QString questionText = question(total, *lastDay);
    QCoro::Task<int> asked = ask(caption, questionText);
    const int answer = co_await asked;
    if (answer != Button::Yes)
        co_return;
    QCoro::Task<StoreError> removing = removeInSlices(removal, total);
    if (const StoreError removed = co_await removing; removed.failed()) {
        co_await warn(Warning::DeleteError, removed, linesWord());
        co_return;
    }
    const QString removedText = QStringLiteral("Удалено %1 заявок и %2 строк заявок.")
                                    .arg(removal.removed().orders)
                                    .arg(removal.removed().lines);
    QCoro::Task<void> told = tell(caption, removedText);
    co_await told;
    if (window)
        outerWindow(window)->close();
}

} // namespace

ListDescription removalList() {
    auto window = std::make_shared<QPointer<LayoutWindow>>();
    ListDescription lines{.module = layout::moduleOf(layout::lurm049),
                          .table = Table::Prais,
                          .key = PRA::MAG_LUR_KEY,
                          .columns = {PRA::MAGAZIN, PRA::DATA},
                          .steps = StepMethod::Strings,
                          .updateButtons = false,
                          .onOpen = [window](LayoutWindow& w) { *window = &w; },
                          .onReload = showLineCount};
    lines.extraButtons[layout::removalButton] = [window] {
        startScreen([window] { return removeOldData(*window); });
    };
    lines.companions.push_back({.module = layout::moduleOf(layout::lurm049),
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
