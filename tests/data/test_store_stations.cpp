// The record store with several processes on the same files: change detection between
// stations, locks and waits, file rights, and a writer killed in the middle of a commit.
//
// Each test plays the parent; its child is the same test run again in another process
// (child_process.h), told its part by the role string.

#include "child_process.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "record_count.h"
#include "sqlite_file.h"
#include "work_dir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lurm;
using namespace lurm::test;

namespace {

// One instance per process: parent and child each have their own, so whatever one learns of the
// other comes through the table files.
Store& store() {
    return Store::instance();
}

// The first word picks the part, the second is a shop id or a step number where the role carries
// one. An empty role gives a list with one empty word, so index 1 is valid only for roles that
// were built with it.
QStringList roleWords() {
    return childRole().split(QLatin1Char(' '));
}

// Each child that uses the store calls this before its first open, so that it works on the
// parent's files.
void enterChildDirectory() {
    useTablesIn(qEnvironmentVariable("LURM_TEST_DIR"));
}

// Prints the name, the store's code and the system's code on one line, for instance "writable 0
// 0", which the parent looks for as plain text.
void sayResult(const char* what, const StoreError& e) {
    std::printf("%s %d %d\n", what, e.code, e.fsCode);
    std::fflush(stdout);
}

// Uses EXPECT because a fatal ASSERT is only allowed in a function returning void. The id is
// returned even when the add has failed.
std::int64_t addShop(const QString& name) {
    Record r(Table::Magazin);
    r.setText(MAG::MAGAZIN, name);
    EXPECT_EQ(store().add(r), 0);
    return r.rowId();
}

// Child: writes the address of shop `id`, or removes the shop.
void playOtherStation() {
    const QStringList words = roleWords();
    enterChildDirectory();
    ASSERT_EQ(store().open(Table::Magazin), 0);
    Record r(Table::Magazin);
    // Read without watch(), so this station writes over whatever is there and the conflict shows
    // up only in the parent.
    ASSERT_EQ(store().reget(r, words[1].toLongLong()), 0);
    if (words[0] == QLatin1String("remove")) {
        ASSERT_EQ(store().remove(r), 0);
        return;
    }
    // The address has spaces of its own and was split with the rest: "change 7 ул. Чужая, 1" gives
    // five words, and joining from the third on restores "ул. Чужая, 1".
    r.setText(MAG::ADREC, words.mid(2).join(QLatin1Char(' ')));
    ASSERT_EQ(store().put(r), 0);
}

// Returns only after the child has ended, so its change is already in the file when the parent
// takes its next step. A failed ASSERT here leaves this helper but not the calling test.
void otherStation(const WorkDir& dir, const QString& role) {
    const ChildResult r = runChild(ChildOptions(role, dir.path()));
    ASSERT_TRUE(r.exitedNormally && r.exitCode == 0) << r.output.toStdString();
}

// Reads into a fresh, unwatched record, so the answer comes from the table and not from the buffer
// a test is editing.
QString storedAddress(std::int64_t id) {
    Record r(Table::Magazin);
    EXPECT_EQ(store().reget(r, id), 0);
    return r.text(MAG::ADREC);
}

} // namespace

TEST(StoreStations, WatchedRecordWrittenByAnotherStationIsRefused) {
    // The child has to branch off before WorkDir, since it works in the parent's directory and the
    // tables there already exist.
    if (!childRole().isEmpty())
        return playOtherStation();
    WorkDir dir;
    ASSERT_EQ(store().create(Table::Magazin), 0);
    ASSERT_EQ(store().open(Table::Magazin), 0);
    const std::int64_t watchedId = addShop(QStringLiteral("Ромашка"));
    const std::int64_t plainId = addShop(QStringLiteral("Колосок"));

    // As a list does before calling its form: re-read the record with watching armed.
    Record rec(Table::Magazin);
    ASSERT_EQ(store().watch(rec), 0);
    ASSERT_EQ(store().reget(rec, watchedId), 0);
    otherStation(dir, QStringLiteral("change %1 ул. Чужая, 1").arg(watchedId));

    rec.setText(MAG::ADREC, QStringLiteral("ул. Моя, 2"));
    EXPECT_EQ(store().put(rec), Err::RecordChanged);
    // The refused put must also have left the file alone: the other station's address is still
    // there.
    EXPECT_EQ(storedAddress(watchedId), QStringLiteral("ул. Чужая, 1"));

    // As the update routine does after 89: watch again, show the other version; the next
    // save is compared against that version and goes through.
    ASSERT_EQ(store().watch(rec), 0);
    ASSERT_EQ(store().reget(rec, watchedId), 0);
    EXPECT_EQ(rec.text(MAG::ADREC), QStringLiteral("ул. Чужая, 1"));
    // The second reget replaced the whole buffer, so our address has to be entered again before
    // saving.
    rec.setText(MAG::ADREC, QStringLiteral("ул. Моя, 2"));
    ASSERT_EQ(store().put(rec), 0);
    ASSERT_EQ(store().put(rec), 0) << "our own write does not count as another station's";
    EXPECT_EQ(storedAddress(watchedId), QStringLiteral("ул. Моя, 2"));

    // A record read without watching is simply written over.
    Record plain(Table::Magazin);
    ASSERT_EQ(store().reget(plain, plainId), 0);
    otherStation(dir, QStringLiteral("change %1 ул. Чужая, 3").arg(plainId));
    plain.setText(MAG::ADREC, QStringLiteral("ул. Моя, 4"));
    EXPECT_EQ(store().put(plain), 0);
    EXPECT_EQ(storedAddress(plainId), QStringLiteral("ул. Моя, 4"));

    // A watched record that another station deleted is not found.
    otherStation(dir, QStringLiteral("remove %1").arg(watchedId));
    // The record is still watched from the saves above, yet a missing row is reported as not found
    // and not as changed.
    EXPECT_EQ(store().put(rec), Err::RecordNotFound);
}

TEST(StoreStations, FileLockedByAnotherStationIs32UntilReleased) {
    if (!childRole().isEmpty()) {
        // Holds a lock that keeps every other station from even reading the file.
        SqliteFile f(qEnvironmentVariable("LURM_TEST_DIR") + QStringLiteral("/PRAIS.db"));
        ASSERT_EQ(f.exec(QStringLiteral("BEGIN EXCLUSIVE")), SQLITE_OK);
        // Said only once the lock is held. The parent waits for this line, otherwise its open
        // could get in before the lock.
        say("locked");
        waitForParent();
        // Nothing was written, so the rollback just releases the lock and the table stays as the
        // parent created it.
        f.exec(QStringLiteral("ROLLBACK"));
        return;
    }
    WorkDir dir;
    ASSERT_EQ(store().create(Table::Prais), 0);
    ChildProcess holder(ChildOptions(QStringLiteral("hold"), dir.path()));
    ASSERT_TRUE(holder.waitForLine(QStringLiteral("locked")));

    EXPECT_EQ(store().open(Table::Prais), Err::Locked);
    EXPECT_FALSE(store().isOpen(Table::Prais));
    EXPECT_EQ(store().recover(Table::Prais, 1), Err::Locked);

    // Closing the input ends the child's waitForParent(). finish() then waits for its exit, so the
    // lock is certainly gone before the next recover.
    holder.closeInput();
    ASSERT_EQ(holder.finish().exitCode, 0);
    EXPECT_EQ(store().recover(Table::Prais, 10), 0);
    EXPECT_EQ(store().open(Table::Prais), 0);
}

TEST(StoreStations, TransactionWaitsOnlyForTheFilesItNeeds) {
    if (!childRole().isEmpty()) {
        // A long write transaction on PRAIS: others may still read it, not write it.
        SqliteFile f(qEnvironmentVariable("LURM_TEST_DIR") + QStringLiteral("/PRAIS.db"));
        ASSERT_EQ(f.exec(QStringLiteral("BEGIN IMMEDIATE")), SQLITE_OK);
        say("writing");
        waitForParent();
        f.exec(QStringLiteral("ROLLBACK"));
        return;
    }
    WorkDir dir;
    for (Table t : {Table::Nezaj, Table::Prais}) {
        ASSERT_EQ(store().create(t), 0);
        ASSERT_EQ(store().open(t), 0);
    }
    ChildProcess writer(ChildOptions(QStringLiteral("write"), dir.path()));
    ASSERT_TRUE(writer.waitForLine(QStringLiteral("writing")));

    const StoreError begun = store().begin({Table::Nezaj, Table::Prais}, 300);
    EXPECT_EQ(begun.code, Err::Locked);
    EXPECT_FALSE(store().inTransaction());
    EXPECT_FALSE(begun.text.isEmpty());
    EXPECT_EQ(recordCount(store(), Table::Prais), 0) << "reading is not blocked";

    ASSERT_EQ(store().begin({Table::Nezaj}, 300), 0);
    Record order(Table::Nezaj);
    order.setText(NEZ::MAGAZIN, QStringLiteral("Ромашка"));
    EXPECT_EQ(store().add(order), 0);
    EXPECT_EQ(store().commit(), 0);

    writer.closeInput();
    ASSERT_EQ(writer.finish().exitCode, 0);
    ASSERT_EQ(store().begin({Table::Nezaj, Table::Prais}, 300), 0);
    EXPECT_EQ(store().commit(), 0);
}

TEST(StoreStations, FileWithoutRightsIsAFileSystemError) {
    if (!childRole().isEmpty()) {
        // Printed before any table is touched, so the parent can tell which user the child ran as
        // even if a later step fails.
        std::printf("uid %d\n", int(getuid()));
        enterChildDirectory();
        sayResult("hidden", store().open(Table::Prais));
        sayResult("readonly", store().open(Table::Region));
        sayResult("writable", store().open(Table::Syrje));
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "setpriv is not available";
    WorkDir dir;
    // Qt keeps each class of user in its own hex digit, with 4 read, 2 write and 1 execute, so
    // 0x7777 is everything for everyone. The other user needs to enter the directory, and SQLite
    // needs to create journals in it.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    for (Table t : {Table::Prais, Table::Region, Table::Syrje})
        ASSERT_EQ(store().create(t), 0);
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                    QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Rights are cut only after all three tables exist. This one gets none at all, not even for
    // its owner.
    ASSERT_TRUE(QFile::setPermissions(dir.file(QStringLiteral("PRAIS.db")), {}));
    ASSERT_TRUE(QFile::setPermissions(dir.file(QStringLiteral("REGION.db")),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(dir.file(QStringLiteral("SYRJE.db")), rw));

    ChildOptions options(QStringLiteral("nobody"), dir.path());
    options.unprivileged = true;
    const ChildResult r = runChild(options);
    // Root passes over permission bits, so a child still running as uid 0 would prove nothing. No
    // "uid " line at all means the child never got as far as the test.
    if (r.output.contains(QStringLiteral("uid 0")) || !r.output.contains(QStringLiteral("uid ")))
        GTEST_SKIP() << "could not run as an unprivileged user: " << r.output.toStdString();
    // Code and system code as sayResult prints them: with EACCES 13 and the store's file system
    // code 90, the text sought is " 90 13".
    const QString eacces = QStringLiteral(" %1 %2").arg(Err::FileSystem).arg(EACCES);
    EXPECT_TRUE(r.output.contains(QStringLiteral("hidden") + eacces)) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("readonly") + eacces))
        << "a file that may only be read is not opened read-only: " << r.output.toStdString();
    // The counter-check: the same user in the same directory can open a table with full rights, so
    // the two refusals come from the files' own rights.
    EXPECT_TRUE(r.output.contains(QStringLiteral("writable 0 0"))) << r.output.toStdString();
}

TEST(StoreStations, FileSystemErrorShowsTheSystemText) {
    // The text a warning shows for code 90 is the system's, with its code.
    WorkDir dir;
    ASSERT_EQ(store().create(Table::Region), 0);
    QFile::remove(dir.file(QStringLiteral("REGION.db")));
    // A directory in the table's place cannot be opened as a file by any user, so this works for
    // root too, unlike permission bits.
    ASSERT_TRUE(QDir().mkdir(dir.file(QStringLiteral("REGION.db"))));
    const StoreError opened = store().open(Table::Region);
    ASSERT_EQ(opened.code, Err::FileSystem);
    EXPECT_EQ(opened.text, QStringLiteral("File System Error"));
    EXPECT_NE(opened.fsCode, 0);
    EXPECT_TRUE(describe(opened).endsWith(QStringLiteral(" (%1)").arg(opened.fsCode)));
}

TEST(StoreStations, KilledWriterLeavesBothFilesOrNeither) {
    if (!childRole().isEmpty()) {
        // Writes one order and its five lines per transaction, as long as it lives; each
        // writer for a shop of its own, as there is one order per shop and day.
        enterChildDirectory();
        ASSERT_EQ(store().open(Table::Nezaj), 0);
        ASSERT_EQ(store().open(Table::Prais), 0);
        const QString shop = QStringLiteral("Ромашка ") + roleWords()[1];
        for (int n = 1;; ++n) {
            ASSERT_EQ(store().begin({Table::Nezaj, Table::Prais}, 10000), 0);
            Record order(Table::Nezaj);
            order.setText(NEZ::MAGAZIN, shop);
            order.setNumber(NEZ::DATA, n);
            ASSERT_EQ(store().add(order), 0);
            for (int i = 0; i < 5; ++i) {
                Record line(Table::Prais);
                line.setText(PRA::MAGAZIN, shop);
                line.setNumber(PRA::DATA, n);
                line.setText(PRA::LURM, QStringLiteral("Изделие %1").arg(i));
                ASSERT_EQ(store().add(line), 0);
            }
            ASSERT_EQ(store().commit(), 0);
            std::printf("committed %d\n", n);
            std::fflush(stdout);
        }
    }
    WorkDir dir;
    ASSERT_EQ(store().create(Table::Nezaj), 0);
    ASSERT_EQ(store().create(Table::Prais), 0);
    std::int64_t orders = 0;
    for (int kill : {1, 2, 5, 9, 14}) {
        {
            ChildProcess writer(ChildOptions(QStringLiteral("writer %1").arg(kill), dir.path()));
            ASSERT_TRUE(writer.waitForLine(QStringLiteral("committed %1").arg(kill)));
            writer.kill(); // SIGKILL, wherever it is
            writer.finish();
        }
        ASSERT_EQ(store().open(Table::Nezaj), 0);
        ASSERT_EQ(store().open(Table::Prais), 0);
        const std::int64_t now = recordCount(store(), Table::Nezaj);
        EXPECT_GE(now, orders + kill);
        EXPECT_EQ(recordCount(store(), Table::Prais), 5 * now) << "after the kill at " << kill;
        orders = now;
        ASSERT_EQ(store().close(Table::Nezaj), 0);
        ASSERT_EQ(store().close(Table::Prais), 0);
    }
}

namespace {

// In a child: a file-system layer over SQLite's own that kills the process at the n-th
// step of deleting a file (just before or just after each deletion). Deleting the
// super-journal, then each file's journal, is how a commit over two files completes, so
// these are the points where a crash could leave one file committed and the other not.
namespace killpoint {
sqlite3_vfs* real = nullptr;
// Static because SQLite keeps the pointer it is given at registration and uses it for as long as
// the layer is registered.
sqlite3_vfs shim;
// Negative means disarmed. The child sets it just before commit, so deletions made while opening
// or filling the tables do not count.
int countdown = -1;

// With countdown 1 the first call only lowers it to 0 and the second one kills. SIGKILL cannot be
// caught, so no destructor or SQLite cleanup runs.
void step() {
    if (countdown >= 0 && countdown-- == 0)
        std::raise(SIGKILL);
}

// Each deletion takes two steps: an even countdown dies before a file is removed, an odd one just
// after. 2, for example, dies before the second deletion.
int deleteFile(sqlite3_vfs*, const char* name, int syncDirectory) {
    step();
    const int rc = real->xDelete(real, name, syncDirectory);
    step();
    return rc;
}

void install() {
    real = sqlite3_vfs_find(nullptr);
    // The copy keeps every other method and size of the default layer; only the name and the
    // deletion differ.
    shim = *real;
    shim.zName = "lurm-killpoint";
    shim.xDelete = deleteFile;
    // The 1 makes it the default layer. Connections choose theirs when they are opened, so
    // install() must come before the first open.
    sqlite3_vfs_register(&shim, 1);
}
} // namespace killpoint

// Keeps the ratio of five lines to one order that the test checks after each crash.
void addOrderWithLines(int date) {
    Record order(Table::Nezaj);
    order.setText(NEZ::MAGAZIN, QStringLiteral("Ромашка"));
    order.setNumber(NEZ::DATA, date);
    ASSERT_EQ(store().add(order), 0);
    for (int i = 0; i < 5; ++i) {
        Record line(Table::Prais);
        line.setText(PRA::MAGAZIN, QStringLiteral("Ромашка"));
        line.setNumber(PRA::DATA, date);
        ASSERT_EQ(store().add(line), 0);
    }
}

} // namespace

TEST(StoreStations, CrashAtAnyStepOfATwoFileCommitLeavesBothOrNeither) {
    if (!childRole().isEmpty()) {
        killpoint::install();
        enterChildDirectory();
        ASSERT_EQ(store().open(Table::Nezaj), 0);
        ASSERT_EQ(store().open(Table::Prais), 0);
        ASSERT_EQ(store().begin({Table::Nezaj, Table::Prais}, 10000), 0);
        addOrderWithLines(1 + roleWords()[1].toInt()); // a day of its own for each step
        killpoint::countdown = roleWords()[1].toInt();
        ASSERT_EQ(store().commit(), 0);
        say("survived");
        return;
    }
    WorkDir dir;
    ASSERT_EQ(store().create(Table::Nezaj), 0);
    ASSERT_EQ(store().create(Table::Prais), 0);
    int killed = 0;
    bool survived = false;
    for (int step = 0; step < 16 && !survived; ++step) {
        const ChildResult r =
            runChild(ChildOptions(QStringLiteral("killpoint %1").arg(step), dir.path()));
        survived = r.exitedNormally && r.output.contains(QStringLiteral("survived"));
        killed += survived ? 0 : 1;
        ASSERT_EQ(store().open(Table::Nezaj), 0);
        ASSERT_EQ(store().open(Table::Prais), 0);
        EXPECT_EQ(recordCount(store(), Table::Prais), 5 * recordCount(store(), Table::Nezaj))
            << "killed at step " << step << ": " << r.output.toStdString();
        ASSERT_EQ(store().close(Table::Nezaj), 0);
        ASSERT_EQ(store().close(Table::Prais), 0);
    }
    EXPECT_TRUE(survived) << "the commit should end after a few deletions";
    EXPECT_GE(killed, 3) << "a commit over two files deletes a super-journal and two journals";
}
