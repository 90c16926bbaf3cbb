// The table directory as SQLite sees it: one fixed root, whatever path the directory has.
//
// A commit over two table files records the path of its super-journal in the journal of
// each file. Were that the directory's real path, a directory renamed, restored from a
// copy or reached by another station under another path before the recovery would lose
// the super-journal, and with it the atomicity of the commit. Every file of the store is
// therefore named to SQLite below `virtualRoot`; this thin layer over the default file
// system of SQLite maps that root to the directory the store works in at the moment, so
// that the recorded paths mean the same to every process.

#include "data/sqlite/internal.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <string>

namespace lurm::storage {

namespace {

constexpr const char* vfsName = "lurm-directory";
constexpr char virtualRoot[] = "/.lurm-directory/";
constexpr std::size_t rootLength = sizeof(virtualRoot) - 1;

sqlite3_vfs* below = nullptr;
sqlite3_vfs layer;
sqlite3_io_methods methods;
QByteArray realDirectory; // with a trailing '/'

bool isVirtual(const char* name) {
    return name && std::strncmp(name, virtualRoot, rootLength) == 0;
}

// The real path of a virtual name, in the form SQLite hands to a file system: the name,
// then an empty list of URI parameters.
std::string realName(const char* name) {
    if (!isVirtual(name))
        return name ? std::string(name) : std::string();
    return std::string(realDirectory.constData(), std::size_t(realDirectory.size())) +
           (name + rootLength);
}

// A file of the layer: the real path (which the file system below keeps a pointer to
// until the file is closed) and the file of the layer below.
struct File {
    sqlite3_file base;
    char* path;
    sqlite3_file* real;
};
sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int xClose(sqlite3_file* f) {
    File* file = reinterpret_cast<File*>(f);
    const int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    sqlite3_free(file->path);
    file->path = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
    return real(f)->pMethods->xRead(real(f), b, n, at);
}
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
    return real(f)->pMethods->xWrite(real(f), b, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->path = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const char* open = name;
    if (isVirtual(name)) {
        const std::string path = realName(name);
        // Four terminating zeros: the name is followed by an empty parameter list, which
        // the file system below may look into.
        file->path = static_cast<char*>(sqlite3_malloc64(path.size() + 4));
        if (!file->path)
            return SQLITE_NOMEM;
        std::memcpy(file->path, path.c_str(), path.size());
        std::memset(file->path + path.size(), 0, 4);
        open = file->path;
    }
    const int rc = below->xOpen(below, open, file->real, flags, outFlags);
    if (file->real->pMethods)
        file->base.pMethods = &methods;
    else {
        sqlite3_free(file->path);
        file->path = nullptr;
    }
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return below->xDelete(below, realName(name).c_str(), syncDir);
}

int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return below->xAccess(below, realName(name).c_str(), flags, out);
}

int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    if (!isVirtual(name))
        return below->xFullPathname(below, name, size, out);
    const std::size_t n = std::strlen(name);
    if (int(n) >= size)
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, n + 1);
    return SQLITE_OK;
}

} // namespace

const char* directoryVfs() {
    if (!below) {
        below = sqlite3_vfs_find(nullptr);
        layer = *below;
        layer.zName = vfsName;
        layer.pNext = nullptr;
        layer.szOsFile = int(sizeof(File)) + below->szOsFile;
        layer.xOpen = xOpen;
        layer.xDelete = xDelete;
        layer.xAccess = xAccess;
        layer.xFullPathname = xFullPathname;
        methods = sqlite3_io_methods{};
        methods.iVersion = 1; // no shared memory: the store never uses a WAL
        methods.xClose = xClose;
        methods.xRead = xRead;
        methods.xWrite = xWrite;
        methods.xTruncate = xTruncate;
        methods.xSync = xSync;
        methods.xFileSize = xFileSize;
        methods.xLock = xLock;
        methods.xUnlock = xUnlock;
        methods.xCheckReservedLock = xCheckReservedLock;
        methods.xFileControl = xFileControl;
        methods.xSectorSize = xSectorSize;
        methods.xDeviceCharacteristics = xDeviceCharacteristics;
        sqlite3_vfs_register(&layer, 0);
    }
    return vfsName;
}

void setVfsDirectory(const QString& dir) {
    realDirectory = QFile::encodeName(QDir(dir).absolutePath());
    if (!realDirectory.endsWith('/'))
        realDirectory += '/';
}

QString virtualPath(const QString& fileName) {
    return QString::fromLatin1(virtualRoot) + fileName;
}

namespace {

// The child journals a super-journal lists: names separated by zeros.
QStringList listedJournals(const QString& superJournal) {
    QFile f(superJournal);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& name : f.readAll().split('\0'))
        if (!name.isEmpty())
            names << QString::fromUtf8(name);
    return names;
}

} // namespace

void removeLeftSuperJournals(const QString& dir) {
    const QDir d(dir);
    const QString prefix = QLatin1String(mainFileName) + QStringLiteral("-mj");
    for (const QString& name :
         d.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        // A super-journal is needed while a journal it lists exists: that journal may be a
        // commit in progress, or one to roll back. Once none is left it is only clutter.
        bool needed = false;
        for (const QString& journal : listedJournals(d.filePath(name))) {
            const QString file = journal.startsWith(QLatin1String(virtualRoot))
                                     ? d.filePath(journal.mid(int(rootLength)))
                                     : journal;
            needed = needed || QFileInfo::exists(file);
        }
        // One being written this moment lists nothing yet: leave the young ones alone.
        const QFileInfo info(d.filePath(name));
        if (!needed && info.lastModified().secsTo(QDateTime::currentDateTime()) > 60)
            QFile::remove(d.filePath(name));
    }
}

} // namespace lurm::storage
