#include "screens/backup.h"

#include "data/backup.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/warnings.h"
#include "preview/progress_window.h"
#include "shell/coro.h"
#include "shell/folder_dialog.h"
#include "shell/windows.h"

#include <QDate>
#include <QDir>
#include <QMdiArea>
#include <QPointer>
#include <algorithm>

namespace lurm {

namespace {

const QString caption = QStringLiteral("Резервная копия");
int stepPages = TablesBackup::defaultStepPages;

struct CopyEnd {
    QString failure;
    bool cancelled = false;
};

// Copies the tables a step at a time under a progress window; "Cancel" (or closing the
// window) between two steps stops it. Each step is short, so that the other stations'
// saves wait for the copy's locks no longer than a moment.
QCoro::Task<CopyEnd> copyUnderProgress(TablesBackup& backup) {
    QPointer<ProgressWindow> progress = new ProgressWindow;
    progress->setWindowTitle(caption);
    openChild(progress);
    QObject context;
    CopyEnd end;
    while (!backup.copied()) {
        if (!progress || progress->cancelRequested()) {
            end.cancelled = true;
            break;
        }
        if (end.failure = backup.step(stepPages); !end.failure.isEmpty())
            break;
        const std::int64_t all = std::max<std::int64_t>(1, backup.pagesInAll());
        progress->showPercent(int(100 * backup.pagesCopied() / all));
        co_await NextTurn{&context};
    }
    if (progress)
        outerWindow(progress)->close();
    co_return end;
}

QCoro::Task<void> sayNotMade(QString failure) {
    QCoro::Task<void> told =
        tell(caption, QStringLiteral("Резервная копия не сделана: %1.").arg(failure));
    co_await told;
}

} // namespace

void setBackupStepPages(int pages) {
    stepPages = std::max(1, pages);
}

bool backsUpItsOwnTables() {
    return &Store::instance() == static_cast<Store*>(&SqliteStore::instance());
}

QCoro::Task<bool> makeBackup() {
    if (!backsUpItsOwnTables()) {
        QCoro::Task<void> told =
            tell(caption, QStringLiteral("Таблицы хранятся на сервере базы данных: резервные копии "
                                         "делает его администратор командой lurm-backup "
                                         "postgresql://пользователь@сервер:порт/база ПАПКА "
                                         "(она вызывает pg_dump сервера)."));
        co_await told;
        co_return false;
    }
    const QString question = QStringLiteral("Папка для резервной копии");
    QCoro::Task<QString> asked = askFolder(mdiArea(), question);
    const QString parent = co_await asked;
    if (parent.isEmpty())
        co_return false;
    const QString out = datedBackupFolder(parent, QDate::currentDate());
    QString failure;
    std::unique_ptr<TablesBackup> backup = TablesBackup::begin(out, failure);
    if (!backup) {
        co_await sayNotMade(failure);
        co_return false;
    }
    QCoro::Task<CopyEnd> copying = copyUnderProgress(*backup);
    const CopyEnd end = co_await copying;
    if (end.cancelled) {
        backup.reset(); // nothing of it is left
        QCoro::Task<void> told =
            tell(caption, QStringLiteral("Резервная копия отменена: ничего не записано."));
        co_await told;
        co_return false;
    }
    failure = end.failure.isEmpty() ? backup->finish() : end.failure;
    backup.reset();
    if (!failure.isEmpty()) {
        co_await sayNotMade(failure);
        co_return false;
    }
    const QString madeText = QStringLiteral("Резервная копия таблиц записана в папку %1.")
                                 .arg(QDir::toNativeSeparators(out));
    QCoro::Task<void> told = tell(caption, madeText);
    co_await told;
    co_return true;
}

QCoro::Task<void> backupScreen() {
    QCoro::Task<bool> making = makeBackup();
    co_await making;
}

} // namespace lurm
