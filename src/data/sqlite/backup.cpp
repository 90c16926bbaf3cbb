// The online backup of the table files. It works on a connection of its own, opened
// through the same file system layer as the store's (directory_vfs.cpp), so that a journal
// a crashed station left behind is found with its super-journal and rolled back before
// anything is read, exactly as the store would. The store's own connection is left alone:
// its transactions and attached files go on as the windows need them.
//
// Every table file is attached and read once inside one read transaction before the first
// page is copied (the files spread over as many connections as SQLite's limit on attached
// files asks, each in a read transaction of its own, all begun before the first page): from then on
// each file's shared lock is held, no other station can commit to any of them, and the copies
// belong to one moment. Taking the locks one file after the other could wait on a station that
// commits to two files while it waits on us; a lock that cannot be had at once therefore gives up
// every lock taken and tries again, so that the writer finishes first.

#include "data/sqlite/internal.h"
#include "data/sqlite/sqlite_backup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <vector>

namespace lurm {

using namespace storage;

namespace {

// How long one try to take a file's shared lock waits, and how long all the tries may take.
constexpr int lockTryMs = 100;
constexpr int lockAllMs = maintenanceWaitMs;
// The pause between two tries, for the station that holds a lock to finish its commit.
constexpr int retryPauseMs = 20;

struct FileCopy {
    Table table;
    QString schema;
    QString name; // "SYRJE.db"
    std::int64_t pages = 0;
    std::size_t connection = 0; // the connection it is attached to
};

// Reads the page count of a schema into `out`.
StoreError pageCount(sqlite3* db, const QString& schema, std::int64_t& out) {
    Statement s;
    int rc = s.prepare(db, QStringLiteral("PRAGMA \"%1\".page_count").arg(schema));
    if (rc == SQLITE_OK)
        rc = s.step();
    if (rc != SQLITE_ROW)
        return sqliteError(db, rc);
    out = s.integer(0);
    return {};
}

} // namespace

struct SqliteBackup::Impl {
    QString folder;
    QString dir;
    std::vector<sqlite3*> connections;
    std::vector<int> attached; // files attached, by connection
    std::vector<FileCopy> files;
    std::size_t current = 0;           // the file being copied
    std::int64_t pagesBefore = 0;      // pages of the files copied before it
    sqlite3* target = nullptr;         // the copy of the current file
    sqlite3_backup* running = nullptr; // the backup of the current file
    bool failed = false;

    ~Impl() {
        stopCurrent();
        for (sqlite3* db : connections) {
            if (!sqlite3_get_autocommit(db))
                exec(db, QStringLiteral("ROLLBACK"));
            sqlite3_close(db);
        }
    }

    void stopCurrent() {
        if (running)
            sqlite3_backup_finish(running);
        running = nullptr;
        if (target)
            sqlite3_close(target);
        target = nullptr;
    }

    StoreError connect() {
        setVfsDirectory(dir);
        const QByteArray path = virtualPath(QLatin1String(mainFileName)).toUtf8();
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(path.constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                                       directoryVfs());
        if (rc != SQLITE_OK) {
            StoreError e = sqliteError(db, rc);
            sqlite3_close(db);
            return e;
        }
        sqlite3_extended_result_codes(db, 1);
        // Attaching reads a file's schema under its shared lock, taken and given back at
        // once: it may wait as long as a store's maintenance would for a station's commit.
        sqlite3_busy_timeout(db, maintenanceWaitMs);
        connections.push_back(db);
        attached.push_back(0);
        return {};
    }

    StoreError attach(FileCopy& file) {
        if (connections.empty() || attached.back() == maxAttached)
            if (StoreError e = connect())
                return e;
        file.connection = connections.size() - 1;
        ++attached.back();
        sqlite3* db = connections.back();
        Statement attach;
        int rc = attach.prepare(db, QStringLiteral("ATTACH ? AS \"%1\"").arg(file.schema));
        if (rc == SQLITE_OK) {
            attach.bind(1, uriOf(virtualPath(file.name), "rw"));
            rc = attach.step();
        }
        return rc == SQLITE_DONE ? StoreError{} : sqliteError(db, rc);
    }

    // One try: begins the read transaction and reads every file once. SQLITE_OK with
    // every shared lock held, or the result that stopped it (the transaction rolled back).
    int tryToLockAll(sqlite3*& failedOn) {
        int rc = SQLITE_OK;
        for (sqlite3* db : connections) {
            failedOn = db;
            if (rc == SQLITE_OK)
                rc = exec(db, QStringLiteral("BEGIN"));
        }
        for (FileCopy& file : files) {
            if (rc != SQLITE_OK)
                break;
            sqlite3* db = connections[file.connection];
            failedOn = db;
            Statement read;
            rc = read.prepare(
                db, QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_schema").arg(file.schema));
            if (rc == SQLITE_OK)
                rc = read.step();
            if (rc == SQLITE_ROW)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK)
            for (sqlite3* db : connections)
                if (!sqlite3_get_autocommit(db))
                    exec(db, QStringLiteral("ROLLBACK"));
        return rc;
    }

    StoreError lockAll() {
        for (sqlite3* db : connections)
            sqlite3_busy_timeout(db, lockTryMs);
        const QDeadlineTimer deadline(lockAllMs);
        for (;;) {
            sqlite3* failedOn = nullptr;
            const int rc = tryToLockAll(failedOn);
            const bool busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
            if (!busy || deadline.hasExpired())
                return rc == SQLITE_OK ? StoreError{} : sqliteError(failedOn, rc);
            QThread::msleep(retryPauseMs);
        }
    }

    StoreError countPages() {
        for (FileCopy& file : files)
            if (StoreError e = pageCount(connections[file.connection], file.schema, file.pages))
                return e;
        return {};
    }

    void commitAll() {
        for (sqlite3* db : connections)
            exec(db, QStringLiteral("COMMIT"));
    }

    StoreError startCurrent() {
        const FileCopy& file = files[current];
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(file.name));
        int rc = sqlite3_open_v2(path.constData(), &target,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            return sqliteError(target, rc);
        const QByteArray schema = file.schema.toUtf8();
        running =
            sqlite3_backup_init(target, "main", connections[file.connection], schema.constData());
        return running ? StoreError{} : sqliteError(target, sqlite3_errcode(target));
    }

    // Copies up to `pages` pages of the current file, and moves on to the next one when
    // it is whole.
    StoreError stepCurrent(int pages) {
        if (!running)
            if (StoreError e = startCurrent())
                return e;
        const int rc = sqlite3_backup_step(running, pages);
        if (rc == SQLITE_OK)
            return {};
        if (rc != SQLITE_DONE)
            return sqliteError(target, rc);
        const int finish = sqlite3_backup_finish(running);
        running = nullptr;
        const int closed = sqlite3_close(target);
        target = nullptr;
        if (finish != SQLITE_OK || closed != SQLITE_OK)
            return sqliteError(nullptr, finish != SQLITE_OK ? finish : closed);
        pagesBefore += files[current].pages;
        ++current;
        return {};
    }
};

SqliteBackup::SqliteBackup(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
SqliteBackup::~SqliteBackup() = default;

std::unique_ptr<SqliteBackup> SqliteBackup::begin(const QString& folder, StoreError& error) {
    SqliteTables& tables = SqliteTables::instance();
    const QString dir = tables.directory();
    auto impl = std::make_unique<Impl>();
    impl->folder = folder;
    for (Table t : allTables)
        if (QFileInfo::exists(QDir(dir).filePath(tables.fileName(t))))
            impl->files.push_back({t, schemaName(t), tables.fileName(t)});
    if (impl->files.empty()) {
        error = StoreError{Err::FileNotFound, QStringLiteral("No Tables In %1").arg(dir)};
        return nullptr;
    }
    impl->dir = dir;
    StoreError code;
    for (FileCopy& file : impl->files)
        if (!code)
            code = impl->attach(file);
    if (!code)
        code = impl->lockAll();
    if (!code)
        code = impl->countPages();
    if (code) {
        error = code;
        return nullptr;
    }
    error = {};
    return std::unique_ptr<SqliteBackup>(new SqliteBackup(std::move(impl)));
}

StoreError SqliteBackup::step(int pages) {
    if (d->failed || finished())
        return {};
    if (StoreError e = d->stepCurrent(std::max(1, pages))) {
        d->failed = true;
        d->stopCurrent();
        return e;
    }
    if (finished())
        d->commitAll();
    return {};
}

bool SqliteBackup::finished() const {
    return d->current == d->files.size();
}

std::int64_t SqliteBackup::pagesCopied() const {
    std::int64_t done = d->pagesBefore;
    if (d->running)
        done += sqlite3_backup_pagecount(d->running) - sqlite3_backup_remaining(d->running);
    return done;
}

std::int64_t SqliteBackup::pagesInAll() const {
    std::int64_t all = 0;
    for (const FileCopy& file : d->files)
        all += file.pages;
    return all;
}

QStringList SqliteBackup::fileNames() const {
    QStringList names;
    for (const FileCopy& file : d->files)
        names << file.name;
    return names;
}

} // namespace lurm
