#include "data/backup.h"

#include "data/sqlite/sqlite_backup.h"
#include "data/sqlite/sqlite_store.h"
#include "data/tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace lurm {

namespace {

bool holdsTableFiles(const QDir& dir) {
    for (Table t : allTables)
        if (dir.exists(SqliteStore::instance().fileName(t)))
            return true;
    return false;
}

// Why `out` cannot receive a backup, or empty when it can.
QString refusal(const QString& out) {
    const QFileInfo info(out);
    if (!QFileInfo(info.absolutePath()).isDir())
        return QCoreApplication::translate("Backup", "the folder %1 does not exist")
            .arg(info.absolutePath());
    if (!info.exists())
        return {};
    if (!info.isDir())
        return QCoreApplication::translate("Backup", "%1 is not a folder").arg(out);
    const QDir dir(out);
    if (holdsTableFiles(dir))
        return QCoreApplication::translate("Backup", "%1 already holds tables").arg(out);
    if (!dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return QCoreApplication::translate("Backup", "%1 is not empty").arg(out);
    return {};
}

} // namespace

// The hidden folder beside the backup's folder that the backup is written into, renamed to
// the backup's name once it is whole, and removed with everything in it otherwise.
class BackupFolder {
public:
    static std::unique_ptr<BackupFolder> make(const QString& out, QString& failure) {
        failure = refusal(out);
        if (!failure.isEmpty())
            return nullptr;
        const QFileInfo info(out);
        auto folder = std::unique_ptr<BackupFolder>(new BackupFolder(
            info.absoluteFilePath(),
            QDir(info.absolutePath())
                .filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part-XXXXXX"))));
        if (!folder->m_temporary.isValid()) {
            failure = QCoreApplication::translate("Backup", "cannot write in %1: %2")
                          .arg(info.absolutePath(), folder->m_temporary.errorString());
            return nullptr;
        }
        return folder;
    }

    QString path() const { return m_temporary.path(); }

    // Puts the folder in place under the backup's name: empty, or why not.
    QString rename() {
        QString failure = refusal(m_out); // made meanwhile by someone else?
        if (!failure.isEmpty())
            return failure;
        if (QFileInfo::exists(m_out))
            QDir().rmdir(m_out); // empty, as refusal() found it
        if (!QDir().rename(m_temporary.path(), m_out))
            return QCoreApplication::translate("Backup", "cannot rename %1 to %2")
                .arg(m_temporary.path(), m_out);
        m_temporary.setAutoRemove(false);
        return {};
    }

private:
    BackupFolder(QString out, const QString& pattern)
        : m_out(std::move(out)), m_temporary(pattern) {}
    QString m_out;
    QTemporaryDir m_temporary;
};

std::unique_ptr<TablesBackup> TablesBackup::begin(const QString& out, QString& failure) {
    std::unique_ptr<TablesBackup> backup(new TablesBackup);
    backup->m_folder = BackupFolder::make(out, failure);
    if (!backup->m_folder)
        return nullptr;
    StoreError error;
    backup->m_copy = SqliteBackup::begin(backup->m_folder->path(), error);
    if (!backup->m_copy) {
        failure = QCoreApplication::translate("Backup", "cannot read the tables of %1: %2")
                      .arg(SqliteStore::instance().directory(), describe(error));
        return nullptr;
    }
    return backup;
}

TablesBackup::~TablesBackup() = default;

QString TablesBackup::step(int pages) {
    if (!m_copy)
        return QCoreApplication::translate("Backup", "the backup has ended");
    if (const StoreError error = m_copy->step(pages); error.failed()) {
        m_copy.reset();
        m_folder.reset();
        return QCoreApplication::translate("Backup", "the copy of the tables failed: %1")
            .arg(describe(error));
    }
    return {};
}

bool TablesBackup::copied() const {
    return m_copy && m_copy->finished();
}

std::int64_t TablesBackup::pagesCopied() const {
    return m_copy ? m_copy->pagesCopied() : 0;
}

std::int64_t TablesBackup::pagesInAll() const {
    return m_copy ? m_copy->pagesInAll() : 0;
}

QString TablesBackup::finish() {
    if (!copied())
        return QCoreApplication::translate("Backup", "the tables are not copied yet");
    m_copy.reset(); // the read transaction ends: the other stations may write again
    const QString failure = m_folder->rename();
    m_folder.reset();
    return failure;
}

QString backUpTables(const QString& out,
                     const std::function<bool(std::int64_t, std::int64_t)>& progress) {
    QString failure;
    std::unique_ptr<TablesBackup> backup = TablesBackup::begin(out, failure);
    if (!backup)
        return failure;
    while (!backup->copied()) {
        if (failure = backup->step(); !failure.isEmpty())
            return failure;
        if (progress && !progress(backup->pagesCopied(), backup->pagesInAll()))
            return QCoreApplication::translate("Backup", "the backup was cancelled");
    }
    return backup->finish();
}

QString datedBackupFolder(const QString& parent, const QDate& day) {
    const QString name = QStringLiteral("lurm-") + day.toString(Qt::ISODate);
    const QDir dir(parent);
    QString candidate = name;
    for (int n = 2; QFileInfo::exists(dir.filePath(candidate)); ++n)
        candidate = name + QStringLiteral("-%1").arg(n);
    return dir.filePath(candidate);
}

QStringList dumpArguments(const DatabaseAddress& address, const QString& file) {
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                     QStringLiteral("--file=") + file, QStringLiteral("--host=") + address.host,
                     QStringLiteral("--port=") + QString::number(address.port)};
    if (!address.user.isEmpty())
        args << QStringLiteral("--username=") + address.user;
    // After "--" the database is a name, whatever it begins with.
    args << QStringLiteral("--") << address.database;
    return args;
}

QString dumpServer(const DatabaseAddress& address, const QString& out) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (program.isEmpty())
        return QCoreApplication::translate(
            "Backup", "pg_dump is not installed (Debian: apt-get install postgresql-client)");
    QString failure;
    std::unique_ptr<BackupFolder> folder = BackupFolder::make(out, failure);
    if (!folder)
        return failure;
    QProcess dump;
    dump.setProcessChannelMode(QProcess::SeparateChannels);
    dump.setStandardInputFile(QProcess::nullDevice());
    dump.start(program, dumpArguments(address, QDir(folder->path()).filePath(dumpFileName)));
    if (!dump.waitForFinished(-1) || dump.exitStatus() != QProcess::NormalExit ||
        dump.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        return QCoreApplication::translate("Backup", "pg_dump failed: %1")
            .arg(said.isEmpty() ? dump.errorString() : said);
    }
    return folder->rename();
}

} // namespace lurm
