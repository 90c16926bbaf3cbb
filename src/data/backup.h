#pragma once
// Backups of the bakery's tables, for the menu item "Резервная копия" and for lurm-backup.
//
// The SQLite tables are copied, every table file at one moment while other stations may
// be writing, into a folder of plain table files: the application opens that folder as a
// data directory, and restoring is copying it back. The copy is made in a hidden folder
// beside the one asked for and renamed to it only when it is whole, so that a backup that
// fails or is cancelled leaves nothing that could pass for a backup.
//
// The tables on a database server are the server's to back up: its dump program
// (pg_dump) writes them into one file of the folder.

#include "data/database_address.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace lurm {

class SqliteBackup;
class BackupFolder;

class TablesBackup {
public:
    // Pages copied per step by default: a few MiB, small enough that a window shows the
    // progress of a large directory, large enough that a bakery's tables take few steps.
    static constexpr int defaultStepPages = 1024;

    // Begins the backup of the SQLite tables of the store's directory into the folder
    // `out`, which must not exist yet or be empty, in a folder that exists. Nothing, with
    // `failure` saying why, when that is not so or the tables cannot be read.
    static std::unique_ptr<TablesBackup> begin(const QString& out, QString& failure);
    // A backup not finished leaves nothing behind.
    ~TablesBackup();
    TablesBackup(const TablesBackup&) = delete;
    TablesBackup& operator=(const TablesBackup&) = delete;

    // Copies the next part: empty, or why the backup failed (nothing is left of it then).
    QString step(int pages = defaultStepPages);
    bool copied() const;
    // Progress in pages, both of every table together.
    std::int64_t pagesCopied() const;
    std::int64_t pagesInAll() const;
    // Once every table is copied: puts the folder in place under its name. Empty, or
    // why not (nothing is left of it then).
    QString finish();

private:
    TablesBackup() = default;
    std::unique_ptr<BackupFolder> m_folder;
    std::unique_ptr<SqliteBackup> m_copy;
};

// The whole backup of the SQLite tables into `out` at once (lurm-backup): empty, or why it
// failed. `progress` is told the pages copied and all pages after every step; its false
// cancels the backup.
QString backUpTables(const QString& out,
                     const std::function<bool(std::int64_t, std::int64_t)>& progress = {});

// The folder in `parent` for a backup made on `day`: "lurm-2027-01-02", or "lurm-2027-01-02-2",
// "-3" ... when that name is taken.
QString datedBackupFolder(const QString& parent, const QDate& day);

// The dump of a database server's tables, in the folder of its backup.
inline constexpr const char* dumpFileName = "lurm.dump";
// The arguments of pg_dump that write the tables at `address` into `file` in its custom
// format (the one pg_restore reads): each part of the address an argument of its own, and
// never a password (it comes from ~/.pgpass or the server's peer authentication).
QStringList dumpArguments(const DatabaseAddress& address, const QString& file);
// Runs pg_dump (looked up in PATH) for the tables at `address` into `out`/lurm.dump, `out`
// as for backUpTables(): empty, or why it failed, with pg_dump's own message.
QString dumpServer(const DatabaseAddress& address, const QString& out);

} // namespace lurm
