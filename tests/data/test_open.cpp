// Counted and guarded open of tables: a table stays open while some screen uses it; a
// missing file is created, a lock left behind is freed, damaged keys are rebuilt, and
// anything else ends the application after one warning.

#include "child_process.h"
#include "data/open.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "fake_presenter.h"
#include "record_count.h"
#include "sqlite_file.h"
#include "work_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <coroutine>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <sys/stat.h>
#include <tuple>

using namespace lurm;
using namespace lurm::test;

namespace {

// Looked up anew at each call instead of being kept in a reference, because the installed store
// can be exchanged while the program runs.
Store& store() {
    return Store::instance();
}

// The name comes from the SQLite back end itself, so that tests which damage, copy or delete the
// file reach the same one the store opens.
QString regionFile(const WorkDir& dir) {
    return dir.file(SqliteStore::instance().fileName(Table::Region));
}

// Creates an empty table file and leaves it closed.
void createClosed(Table t) {
    // A failed ASSERT leaves only this helper. The calling test goes on and meets the consequences
    // in its own checks.
    ASSERT_EQ(store().create(t), 0);
    // Whether create leaves the table open is not relied upon: close runs only where there is
    // something to close.
    if (store().isOpen(t))
        std::ignore = store().close(t);
}

// Drops one of the key indexes of a closed table file with plain SQL.
void dropAKey(const QString& path) {
    // The table must be closed by now, since the index is dropped through a separate connection
    // the store knows nothing of.
    SqliteFile file(path);
    const QStringList indexes = file.objects("index");
    // Guards first() below, which must not be called on an empty list. It also shows that the
    // table had an index to lose.
    ASSERT_FALSE(indexes.isEmpty());
    ASSERT_EQ(file.exec(QStringLiteral("DROP INDEX \"%1\"").arg(indexes.first())), SQLITE_OK)
        << qPrintable(file.lastError());
}

// The part of every child of these tests: open the regions table as a screen does.
void openInChild() {
    FakePresenter presenter;
    enterChild(presenter);
    QCoro::waitFor(openCounted(Table::Region));
    // Reached only if the open came back to its caller. expectEnding takes any RETURNED line as a
    // failure, while the two-stations test demands RETURNED OPEN from both children.
    say(store().isOpen(Table::Region) ? "RETURNED OPEN" : "RETURNED CLOSED");
}

void expectEnding(const ChildResult& r, int warning, const QRegularExpression& text,
                  const QString& finalText) {
    EXPECT_TRUE(r.exitedNormally) << qPrintable(r.output);
    EXPECT_EQ(r.exitCode, failureExitCode) << qPrintable(r.output);
    ASSERT_EQ(r.boxes.size(), 1u) << qPrintable(r.output);
    EXPECT_EQ(r.boxes[0].number, warning);
    EXPECT_TRUE(text.match(r.boxes[0].text).hasMatch()) << qPrintable(r.boxes[0].text);
    EXPECT_EQ(r.halts, QStringList{finalText});
    EXPECT_FALSE(r.output.contains(QStringLiteral("RETURNED"))) << qPrintable(r.output);
}

// Matches a whole message whose middle depends on the system: some text, a space and a number in
// parentheses, such as "Permission denied (13)". The fixed parts are escaped because they hold
// dots and single parentheses; unescaped, the "(" that ends "Error: (" would open a group and make
// the pattern invalid.
QRegularExpression exact(const QString& before, const QString& after) {
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(before) +
                              QStringLiteral(".+ \\(\\d+\\)") + QRegularExpression::escape(after) +
                              QStringLiteral("$"));
}

} // namespace

TEST(CountedOpen, MissingFilesAreCreatedSilentlyAndFoundLater) {
    WorkDir dir;
    FakePresenter presenter;
    {
        TableUse tables({Table::Region, Table::Magazin});
        QCoro::waitFor(tables.open());
        EXPECT_TRUE(tables.isOpen());
        EXPECT_TRUE(store().isOpen(Table::Region));
        EXPECT_TRUE(store().isOpen(Table::Magazin));
        EXPECT_EQ(useCount(Table::Region), 1);
        EXPECT_EQ(useCount(Table::Magazin), 1);
    }
    EXPECT_EQ(useCount(Table::Region), 0);
    EXPECT_FALSE(store().isOpen(Table::Region));
    EXPECT_FALSE(store().isOpen(Table::Magazin));
    EXPECT_TRUE(QFile::exists(regionFile(dir)));
    EXPECT_TRUE(QFile::exists(dir.file(SqliteStore::instance().fileName(Table::Magazin))));
    EXPECT_FALSE(QFile::exists(dir.file(SqliteStore::instance().fileName(Table::Lurm))));

    // A later screen finds the file and its records.
    QCoro::waitFor(openCounted(Table::Region));
    Record r(Table::Region);
    r.setText(REG::REGION, QStringLiteral("Заречный"));
    ASSERT_EQ(store().add(r), 0);
    releaseCounted(Table::Region);
    QCoro::waitFor(openCounted(Table::Region));
    EXPECT_EQ(recordCount(store(), Table::Region), 1);
    releaseCounted(Table::Region);
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST(CountedOpen, TableStaysOpenUntilTheLastUserReleasesIt) {
    WorkDir dir;
    FakePresenter presenter;
    QCoro::waitFor(openCounted(Table::Region));
    QCoro::waitFor(openCounted(Table::Region));
    // The second open finds the table open already and only adds a use: 1 + 1 = 2. The two
    // releases then lead to 1, still open, and to 0, closed.
    EXPECT_EQ(useCount(Table::Region), 2);
    releaseCounted(Table::Region);
    EXPECT_EQ(useCount(Table::Region), 1);
    EXPECT_TRUE(store().isOpen(Table::Region));
    releaseCounted(Table::Region);
    EXPECT_EQ(useCount(Table::Region), 0);
    EXPECT_FALSE(store().isOpen(Table::Region));
    // A release nobody counted changes nothing.
    releaseCounted(Table::Region);
    EXPECT_EQ(useCount(Table::Region), 0);
}

TEST(CountedOpen, ScreenReleasesOnlyWhatItCounted) {
    WorkDir dir;
    FakePresenter presenter;
    QCoro::waitFor(openCounted(Table::Region)); // another screen's use
    {
        // Destroyed without ever having been opened. If its destructor gave back uses regardless,
        // the count of the regions table would drop from 1 to 0 and the table would close under
        // the other screen.
        TableUse notOpened({Table::Region, Table::Lurm});
        EXPECT_FALSE(notOpened.isOpen());
    }
    EXPECT_EQ(useCount(Table::Region), 1);
    EXPECT_TRUE(store().isOpen(Table::Region));
    {
        TableUse screen({Table::Region, Table::Lurm});
        QCoro::waitFor(screen.open());
        // One use of the other screen plus one of this one. The second table has no other user, so
        // its count is 1.
        EXPECT_EQ(useCount(Table::Region), 2);
        EXPECT_EQ(useCount(Table::Lurm), 1);
        screen.release();
        screen.release(); // a second release gives back nothing more
        EXPECT_FALSE(screen.isOpen());
    }
    // By now release() ran twice and the destructor once, yet a single use was returned: 2 - 1 =
    // 1.
    EXPECT_EQ(useCount(Table::Region), 1);
    EXPECT_EQ(useCount(Table::Lurm), 0);
    EXPECT_FALSE(store().isOpen(Table::Lurm));
}

namespace {

// Holds every warning open until the test lets it go, then answers Yes.
class HeldPresenter : public WarningPresenter {
public:
    // Installs itself for as long as it lives, so a test only has to declare it before the first
    // open that may show a warning.
    HeldPresenter() { setWarningPresenter(this); }
    ~HeldPresenter() override { setWarningPresenter(nullptr); }

    // What show() awaits. Before the release it suspends the coroutine and leaves its handle in
    // the presenter; after the release it is ready at once, so later warnings are answered without
    // a stop. There is room for one suspended coroutine at a time.
    struct Gate {
        HeldPresenter& p;
        bool await_ready() const noexcept { return p.released; }
        void await_suspend(std::coroutine_handle<> h) { p.waiting = h; }
        void await_resume() const noexcept {}
    };

    QCoro::Task<int> show(WarningBox box) override {
        // Noted before the wait, so a question still held open is already in the list.
        shown.push_back(box.number);
        co_await Gate{*this};
        co_return Button::Yes;
    }
    QCoro::Task<void> halt(QString finalText) override {
        // The tests using this presenter expect no ending of the application, so a halt is itself
        // a failure.
        ADD_FAILURE() << qPrintable(finalText);
        co_return;
    }
    void release() {
        // Set before resuming, so that a further warning shown by the resumed coroutine does not
        // suspend again. The exchange empties the handle first, so a second release() cannot
        // resume a coroutine that has already run on.
        released = true;
        if (waiting)
            std::exchange(waiting, {}).resume();
    }

    std::vector<int> shown;
    bool released = false;
    std::coroutine_handle<> waiting;
};

} // namespace

TEST(CountedOpen, SecondScreenWaitsForTheOpenInProgress) {
    WorkDir dir;
    createClosed(Table::Region);
    dropAKey(regionFile(dir));
    HeldPresenter presenter;
    // A QCoro task starts running when it is called, so this one is already at the question when
    // the line ends. Waiting for it here would never return, since the answer comes from release()
    // further down. Both tasks are declared after the presenter and so are destroyed before it.
    QCoro::Task<> first = openCounted(Table::Region); // stops at the "Invalid Key" question
    QCoro::Task<> second = openCounted(Table::Region);
    EXPECT_FALSE(first.isReady());
    EXPECT_FALSE(second.isReady());
    // A use is counted when the open has succeeded, not when it was asked for.
    EXPECT_EQ(useCount(Table::Region), 0);

    // Resumes the first open inside this call, and the second one follows from it; both are
    // finished on return without the event loop running.
    presenter.release();
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());
    // One question for two opens: the second waited for the result of the first instead of asking
    // for itself.
    EXPECT_EQ(presenter.shown, std::vector<int>{2});
    EXPECT_EQ(useCount(Table::Region), 2);
    EXPECT_TRUE(store().isOpen(Table::Region));
}

// A process that ended abnormally in the middle of writing: it held the file locked, and
// a second process that opens the table meanwhile finds it locked.
TEST(GuardedOpen, LockLeftByAnEndedProcessIsFreedWithoutMessage) {
    if (childRole() == QLatin1String("holder")) {
        SqliteFile file(qEnvironmentVariable("LURM_TEST_DIR") + QStringLiteral("/") +
                        SqliteStore::instance().fileName(Table::Region));
        const QString table = file.objects("table").first();
        ASSERT_EQ(file.exec(QStringLiteral("BEGIN EXCLUSIVE; DELETE FROM \"%1\";").arg(table)),
                  SQLITE_OK)
            << qPrintable(file.lastError());
        say("LOCKED");
        QThread::sleep(3);
        std::raise(SIGKILL);
    }
    WorkDir dir;
    FakePresenter presenter;
    QCoro::waitFor(openCounted(Table::Region));
    Record r(Table::Region);
    r.setText(REG::REGION, QStringLiteral("Заречный"));
    ASSERT_EQ(store().add(r), 0);
    releaseCounted(Table::Region);

    ChildProcess holder({QStringLiteral("holder"), dir.path()});
    ASSERT_TRUE(holder.waitForLine(QStringLiteral("LOCKED")));
    QCoro::waitFor(openCounted(Table::Region));
    EXPECT_TRUE(store().isOpen(Table::Region));
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_EQ(recordCount(store(), Table::Region), 1); // the ended process's delete is undone
}

TEST(GuardedOpen, FileWithAnotherFieldListEndsWithInvalidFile) {
    // The children started further down come through this same test; they only open the table and
    // report.
    if (!childRole().isEmpty())
        return openInChild();
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*make)(const WorkDir&);
    };
    const Case cases[] = {
        {"another table's file",
         [](const WorkDir& dir) {
             createClosed(Table::Syrje);
             // QFile::copy refuses to overwrite, which works here because each case has a new
             // directory with no regions file in it yet.
             ASSERT_TRUE(QFile::copy(dir.file(SqliteStore::instance().fileName(Table::Syrje)),
                                     regionFile(dir)));
         }},
        {"an added field",
         [](const WorkDir& dir) {
             createClosed(Table::Region);
             SqliteFile file(regionFile(dir));
             const QString table = file.objects("table").first();
             ASSERT_EQ(
                 file.exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN extra TEXT").arg(table)),
                 SQLITE_OK);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir dir;
        c.make(dir);
        expectEnding(runChild({QStringLiteral("open"), dir.path()}), 1,
                     exact(QStringLiteral("Error: ("),
                           QStringLiteral(") accessing REGION.db.  Press OK to end this "
                                          "application.")),
                     QStringLiteral("Invalid File!"));
    }
}

TEST(GuardedOpen, DamagedKeysAreRebuiltWhenTheUserAgrees) {
    WorkDir dir;
    FakePresenter presenter;
    QCoro::waitFor(openCounted(Table::Region));
    for (const char* name : {"Северный", "Южный", "Заречный"}) {
        Record r(Table::Region);
        r.setText(REG::REGION, QString::fromUtf8(name));
        ASSERT_EQ(store().add(r), 0);
    }
    releaseCounted(Table::Region);
    // Noted while the keys are whole, to be compared at the end. The temporary connection closes
    // with this statement, before the index is dropped through another.
    const QStringList keys = SqliteFile(regionFile(dir)).objects("index");
    dropAKey(regionFile(dir));

    presenter.script({Button::Yes});
    QCoro::waitFor(openCounted(Table::Region));
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].number, 2);
    EXPECT_EQ(presenter.boxes[0].text,
              QStringLiteral("REGION.db key file is invalid.  Do you want to rebuild the key?"));
    EXPECT_TRUE(presenter.halts.isEmpty());
    EXPECT_TRUE(store().isOpen(Table::Region));
    EXPECT_EQ(useCount(Table::Region), 1);

    // The key works again: a lookup in another letter case finds the record.
    Record wanted(Table::Region);
    // SQLite's built-in NOCASE folds ASCII letters only, so a Cyrillic name also tests that the
    // rebuilt key folds letter case as the store does.
    wanted.setText(REG::REGION, QStringLiteral("ЮЖНЫЙ"));
    ASSERT_EQ(store().get(wanted, REG::REG_KEY), 0);
    EXPECT_EQ(wanted.text(REG::REGION), QStringLiteral("Южный"));
    releaseCounted(Table::Region);
    // The same names as before the damage: the dropped index is back and no extra one was left
    // behind.
    EXPECT_EQ(SqliteFile(regionFile(dir)).objects("index"), keys);
}

TEST(GuardedOpen, DamagedKeysDeclinedEndWithInvalidKey) {
    if (!childRole().isEmpty())
        return openInChild();
    WorkDir dir;
    createClosed(Table::Region);
    dropAKey(regionFile(dir));
    const ChildResult r = runChild({QStringLiteral("open"), dir.path(), QStringLiteral("4")});
    EXPECT_TRUE(r.exitedNormally);
    EXPECT_EQ(r.exitCode, failureExitCode) << qPrintable(r.output);
    ASSERT_EQ(r.boxes.size(), 1u) << qPrintable(r.output);
    EXPECT_EQ(r.boxes[0].caption, QStringLiteral("Invalid Key"));
    EXPECT_EQ(r.boxes[0].text,
              QStringLiteral("REGION.db key file is invalid.  Do you want to rebuild the key?"));
    EXPECT_EQ(r.halts, QStringList{QStringLiteral("Invalid Key!")});
}

// The subject runs as an unprivileged user, since the tests run as root.
TEST(GuardedOpen, FileThatMayNotBeOpenedEndsWithDiskError) {
    if (!childRole().isEmpty())
        return openInChild();
    struct Case {
        const char* what;
        mode_t directoryMode;
        mode_t fileMode;
    };
    // The files belong to the user running the tests, so a child outside that user and group gets
    // the last octal digit: 0 is nothing, 4 is reading and 6 is reading and writing. In the third
    // case the file itself is writable, but 0555 keeps new files, such as SQLite's journal, out of
    // the directory.
    for (const Case& c :
         {Case{"file without any rights", 0777, 0600}, Case{"read-only file", 0777, 0644},
          Case{"read-only directory", 0555, 0666}}) {
        SCOPED_TRACE(c.what);
        WorkDir dir;
        createClosed(Table::Region);
        ASSERT_EQ(::chmod(QFile::encodeName(regionFile(dir)).constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), c.directoryMode), 0);
        ChildOptions o{QStringLiteral("open"), dir.path()};
        // Permission bits do not stop root, so without this the child would open the files in
        // spite of the modes set above.
        o.unprivileged = true;
        expectEnding(runChild(o), 30,
                     exact(QStringLiteral("File (REGION.db) could not be opened.  Error: "),
                           QStringLiteral(".")),
                     QStringLiteral("Disk Error"));
    }
}

TEST(GuardedOpen, TableFileWithoutSchemaIsCreatedWithoutMessage) {
    // A process killed while creating a table leaves an empty file, or one whose creating
    // transaction was never committed: both are a table still to create.
    struct Case {
        const char* what;
        const char* sql; // run on the file before the open; nullptr: a 0-byte file
    };
    for (const Case& c : {Case{"0-byte file", nullptr},
                          Case{"file with settings but no table", "PRAGMA user_version=0"}}) {
        SCOPED_TRACE(c.what);
        WorkDir dir;
        FakePresenter presenter;
        {
            // Opening for writing creates the file with 0 bytes; the block closes it before
            // anything else touches it.
            QFile f(regionFile(dir));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        if (c.sql) {
            SqliteFile file(regionFile(dir));
            ASSERT_EQ(file.exec(QString::fromLatin1(c.sql)), SQLITE_OK);
        }
        // The file exists, yet the store answers as if it did not. This code is what lets the
        // guarded open create the table instead of warning.
        EXPECT_EQ(store().open(Table::Region), Err::FileNotFound);
        QCoro::waitFor(openCounted(Table::Region));
        EXPECT_TRUE(store().isOpen(Table::Region));
        EXPECT_TRUE(presenter.boxes.empty());
        releaseCounted(Table::Region);
    }
}

// A table file without its table beside the rows that belong with its records (an order's
// lines, a recipe's composition lines) has lost those records: it is not created anew,
// which would leave every such row without its record, but ends the application after a
// message naming both files. Beside rows of its own alone, or none, it is created.
TEST(GuardedOpen, AnEmptyParentFileBesideItsChildsRecordsIsDamageNotANewTable) {
    const struct Link {
        Table parent, child;
    } links[] = {{Table::Nezaj, Table::Prais}, {Table::Recept, Table::Nerecept}};
    if (!childRole().isEmpty()) {
        FakePresenter presenter;
        enterChild(presenter);
        for (const Link& l : links)
            if (childRole() == QLatin1String(tableDef(l.parent).label))
                QCoro::waitFor(openCounted(l.parent));
        say("RETURNED");
        return;
    }
    for (const Link& l : links) {
        for (const char* sql : {static_cast<const char*>(nullptr), "PRAGMA user_version=0"}) {
            for (const bool childHoldsRecords : {true, false}) {
                SCOPED_TRACE(std::string(tableDef(l.parent).label) +
                             (sql ? " settings" : " 0-byte") +
                             (childHoldsRecords ? " beside records" : " beside none"));
                WorkDir dir;
                createClosed(l.child);
                if (childHoldsRecords) {
                    ASSERT_EQ(store().open(l.child), 0);
                    Record row(l.child);
                    ASSERT_EQ(store().add(row), 0);
                    std::ignore = store().close(l.child);
                }
                const QString parentFile = dir.file(SqliteStore::instance().fileName(l.parent));
                {
                    QFile f(parentFile);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                }
                if (sql) {
                    ASSERT_EQ(SqliteFile(parentFile).exec(QString::fromLatin1(sql)), SQLITE_OK);
                }
                const ChildResult r =
                    runChild({QString::fromLatin1(tableDef(l.parent).label), dir.path()});
                if (!childHoldsRecords) {
                    EXPECT_TRUE(r.boxes.empty()) << qPrintable(r.output);
                    EXPECT_TRUE(r.output.contains(QStringLiteral("RETURNED")));
                    continue;
                }
                const QString text =
                    QStringLiteral("Error: (Empty File, while %1 holds the records that belong "
                                   "with it (47)) accessing %2.  Press OK to end this application.")
                        .arg(SqliteStore::instance().fileName(l.child),
                             SqliteStore::instance().fileName(l.parent));
                expectEnding(r, 1, QRegularExpression(QRegularExpression::escape(text)),
                             QStringLiteral("Invalid File!"));
                EXPECT_EQ(QFileInfo(parentFile).size() == 0, sql == nullptr) << "left as it was";
            }
        }
    }
}

TEST(GuardedOpen, TwoStationsOpeningANewDirectoryBothCreateAndOpen) {
    if (!childRole().isEmpty()) {
        // Both stations start at the same moment: when the parent closes their input.
        std::getchar();
        return openInChild();
    }
    // How two creations overlap depends on timing, so one round could pass by luck. Each round
    // needs its own directory, because after the first creation there is nothing left to race for.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        WorkDir dir;
        ChildProcess first({QStringLiteral("open"), dir.path()});
        ChildProcess second({QStringLiteral("open"), dir.path()});
        // Both children are already started and blocked on their input, or about to be; the end of
        // input lets them go.
        first.closeInput();
        second.closeInput();
        for (ChildProcess* station : {&first, &second}) {
            const ChildResult r = station->finish();
            EXPECT_TRUE(r.boxes.empty()) << qPrintable(r.output);
            EXPECT_TRUE(r.output.contains(QStringLiteral("RETURNED OPEN"))) << qPrintable(r.output);
        }
    }
}

TEST(GuardedOpen, MissingTableInAReadOnlyDirectoryIsACreationErrorNamingTheCause) {
    if (!childRole().isEmpty())
        return openInChild();
    WorkDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    ChildOptions o{QStringLiteral("open"), dir.path()};
    o.unprivileged = true;
    const ChildResult r = runChild(o);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    // Fatal because boxes[0] is read next. Only the first warning is looked at, as it has to carry
    // the cause.
    ASSERT_FALSE(r.boxes.empty()) << qPrintable(r.output);
    EXPECT_EQ(r.boxes[0].number, 4);
    EXPECT_TRUE(r.boxes[0].text.contains(QStringLiteral("Permission denied (13)")))
        << qPrintable(r.boxes[0].text);
}

TEST(GuardedOpen, ATableFileDeletedOrReplacedWhileOpenIsReportedSo) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "deleted");
        WorkDir dir;
        createClosed(Table::Region);
        ASSERT_EQ(store().open(Table::Region), 0);
        if (replaced) {
            // Another file moved into its place, as a restore from a copy does.
            const QString copy = dir.file(QStringLiteral("copy.db"));
            ASSERT_TRUE(QFile::copy(regionFile(dir), copy));
            // The POSIX call is used because it replaces an existing target, which QFile::rename
            // refuses to do.
            ASSERT_EQ(::rename(QFile::encodeName(copy).constData(),
                               QFile::encodeName(regionFile(dir)).constData()),
                      0);
        } else {
            // On a POSIX system the open handle keeps the deleted file alive, so a write could
            // succeed and be lost with it. The store has to notice that the path no longer leads
            // to its file.
            ASSERT_TRUE(QFile::remove(regionFile(dir)));
        }
        Record r(Table::Region);
        r.setText(REG::REGION, QStringLiteral("Север"));
        const StoreError added = store().add(r);
        EXPECT_EQ(added.code, Err::FileSystem);
        EXPECT_EQ(describe(added), QStringLiteral("File deleted or replaced while open (2)"));
        std::ignore = store().close(Table::Region);
    }
}

TEST(GuardedOpen, DamagedIndexPageFoundByAReadIsRebuiltWhenTheUserAgrees) {
    WorkDir dir;
    FakePresenter presenter;
    QCoro::waitFor(openCounted(Table::Magazin));
    // One transaction around the 3000 adds spares a commit for each of them.
    ASSERT_EQ(store().begin({Table::Magazin}, 1000), 0);
    for (int i = 0; i < 3000; ++i) {
        Record r(Table::Magazin);
        r.setText(MAG::MAGAZIN, QStringLiteral("Магазин № %1").arg(i));
        r.setText(MAG::REGION, QStringLiteral("Центр"));
        ASSERT_EQ(store().add(r), 0);
    }
    ASSERT_EQ(store().commit(), 0);
    releaseCounted(Table::Magazin);

    // Random bytes over a page of the shops' key, as a failing disk leaves them.
    const QString file = dir.file(SqliteStore::instance().fileName(Table::Magazin));
    // SQLite's dbstat lists the pages of each table and index. The highest leaf page of this key
    // is taken, so the damage hits key entries and no records.
    const int page = SqliteFile(file)
                         .column(QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name = "
                                                "'mag_mag_key' AND pagetype = 'leaf'"))
                         .value(0)
                         .toInt();
    // No match gives 0 here, and page 1 holds the file header, so both stop the test before the
    // wrong bytes are overwritten.
    ASSERT_GT(page, 1);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages count from 1 and are taken as 4096 bytes long: page 5 would start at 16384. The 8
        // bytes of the leaf page header are spared, and 4000 bytes from there end at 4008, inside
        // the same page.
        ASSERT_TRUE(f.seek(qint64(page - 1) * 4096 + 8));
        QByteArray noise(4000, '\0');
        // The same bytes in every run: 13 for i = 0, 151 for i = 1, and never above 250.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        f.write(noise);
    }

    QCoro::waitFor(openCounted(Table::Magazin)); // the layout is sound: opens silently
    EXPECT_TRUE(presenter.boxes.empty());
    // Reads the table in key order until next() returns a code other than 0, and gives that code
    // with the number of records met. The view is local, so each call starts from the beginning.
    const auto readAll = [] {
        View v(Table::Magazin, MAG::MAG_KEY);
        Record r(Table::Magazin);
        int n = 0;
        StoreError code;
        while ((code = v.next(r)) == 0)
            ++n;
        return std::pair{code.code, n};
    };
    const auto [code, read] = readAll();
    ASSERT_EQ(code, Err::KeysInvalid) << "the records are whole: only the key is damaged";
    Q_UNUSED(read);

    presenter.script({Button::Yes});
    // The table stays open and counted during the rebuild, so it can be read again at once and
    // released once at the end.
    EXPECT_TRUE(QCoro::waitFor(offerKeyRebuild(Table::Magazin, StoreError{code})));
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].number, 2);
    EXPECT_TRUE(presenter.halts.isEmpty());
    // NoRecord is the ordinary end of a view; with 3000 records it shows that the rebuilt key
    // leads to every one added.
    EXPECT_EQ(readAll(), (std::pair{int(Err::NoRecord), 3000}));
    releaseCounted(Table::Magazin);
}
