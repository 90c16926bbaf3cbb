#pragma once
// A file system layer under SQLite that makes one operation fail: the n-th write,
// truncate or sync of any file gives an I/O error, the n-th lock request finds the file
// busy, or the process is killed at the n-th operation that changes a file (write,
// truncate, sync, delete: a crash at one exact point of a transaction, journal handling
// and commit included). Installed as SQLite's default before the store first connects
// (in a child process of the test), so that every file of the store goes through it.

#include <csignal>
#include <sqlite3.h>

namespace lurm::test::fault {

enum class Kind { Write, Lock, Crash };

inline sqlite3_vfs* os = nullptr;
inline sqlite3_vfs layer;
inline sqlite3_io_methods methods;
inline Kind kind = Kind::Write;
inline int remaining = 0; // operations of `kind` left before the failure; 0 = not armed
inline int failures = 0;  // failures given so far

struct File {
    sqlite3_file base;
    sqlite3_file* real;
};
inline sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

// True when this operation of kind `k` is the one that fails; a crash ends the process.
inline bool failsNow(Kind k) {
    if (kind == Kind::Crash && k == Kind::Write && remaining > 0 && --remaining == 0)
        std::raise(SIGKILL);
    if (k != kind || remaining == 0 || --remaining != 0)
        return false;
    ++failures;
    return true;
}

inline int close(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
inline int read(sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
    return real(f)->pMethods->xRead(real(f), b, n, at);
}
inline int write(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
    return failsNow(Kind::Write) ? SQLITE_IOERR_WRITE
                                 : real(f)->pMethods->xWrite(real(f), b, n, at);
}
inline int truncate(sqlite3_file* f, sqlite3_int64 size) {
    return failsNow(Kind::Write) ? SQLITE_IOERR_TRUNCATE
                                 : real(f)->pMethods->xTruncate(real(f), size);
}
inline int sync(sqlite3_file* f, int flags) {
    return failsNow(Kind::Write) ? SQLITE_IOERR_FSYNC : real(f)->pMethods->xSync(real(f), flags);
}
inline int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
inline int lock(sqlite3_file* f, int level) {
    return failsNow(Kind::Lock) ? SQLITE_BUSY : real(f)->pMethods->xLock(real(f), level);
}
inline int unlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
inline int reserved(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
inline int control(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
inline int sectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
inline int characteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

inline int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = os->xOpen(os, name, file->real, flags, outFlags);
    file->base.pMethods = file->real->pMethods ? &methods : nullptr;
    return rc;
}

// A file deleted (a journal at commit) changes the files too, when crashing.
inline int remove(sqlite3_vfs*, const char* name, int syncDir) {
    if (kind == Kind::Crash)
        failsNow(Kind::Write);
    return os->xDelete(os, name, syncDir);
}

// Makes the layer SQLite's default file system in this process, failing as `k` says.
inline void install(Kind k = Kind::Write) {
    kind = k;
    os = sqlite3_vfs_find(nullptr);
    layer = *os;
    layer.zName = "fault";
    layer.szOsFile = int(sizeof(File)) + os->szOsFile;
    layer.xOpen = open;
    layer.xDelete = remove;
    methods = sqlite3_io_methods{};
    methods.iVersion = 1;
    methods.xClose = close;
    methods.xRead = read;
    methods.xWrite = write;
    methods.xTruncate = truncate;
    methods.xSync = sync;
    methods.xFileSize = fileSize;
    methods.xLock = lock;
    methods.xUnlock = unlock;
    methods.xCheckReservedLock = reserved;
    methods.xFileControl = control;
    methods.xSectorSize = sectorSize;
    methods.xDeviceCharacteristics = characteristics;
    sqlite3_vfs_register(&layer, 1);
}

} // namespace lurm::test::fault
