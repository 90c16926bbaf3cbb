#pragma once
// "Файл" → "Резервная копия": a copy of every table, as the tables stand at one moment
// while other stations may go on writing, into a dated folder ("lurm-2027-01-02") of a
// folder the user picks, under a progress window that can cancel it. The removal of old
// data offers the same before it removes anything.
//
// On a station whose tables are on a database server the server's administrator makes the
// backups (lurm-backup runs the server's pg_dump): the station says so.

#include <qcoro/qcorotask.h>

namespace lurm {

// Whether the station's tables are SQLite files, which the station itself backs up.
bool backsUpItsOwnTables();
// The whole backup with its questions and messages: the folder asked for, the copy under
// a progress window, and a message naming the folder. True once the backup is whole;
// false when the user chose no folder or cancelled, or the backup failed (and was said
// so), with nothing left of it.
QCoro::Task<bool> makeBackup();
QCoro::Task<void> backupScreen();
// Pages copied per turn of the event loop (TablesBackup::defaultStepPages): tests take
// fewer, so that a backup of a few thousand records runs long enough to be cancelled.
void setBackupStepPages(int pages);

} // namespace lurm
