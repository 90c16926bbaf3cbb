#pragma once
// A copy of every table file of the SQLite tables' directory as they stand at one moment,
// made with SQLite's online backup while other stations go on working (backup.cpp).

#include "data/store_error.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace lurm {

class SqliteBackup {
public:
    // Begins the copy of the table files of the SQLite tables' directory into `folder` (an
    // empty folder), each under its own name. One read transaction holds every file's
    // shared lock before the first page is copied, so that the copies belong to one
    // moment: a save over two files is in both copies or in neither. A file that a station
    // left half written is rolled back first, as the store itself does. Nothing, with
    // `error` set, when the tables cannot be read or the directory holds none.
    static std::unique_ptr<SqliteBackup> begin(const QString& folder, StoreError& error);
    // Ends the read transaction; a copy not finished is left as it is, for the caller to
    // throw away.
    ~SqliteBackup();
    SqliteBackup(const SqliteBackup&) = delete;
    SqliteBackup& operator=(const SqliteBackup&) = delete;

    // Copies up to `pages` further pages. No error, or the one after which the copy is of
    // no use.
    StoreError step(int pages);
    bool finished() const;
    std::int64_t pagesCopied() const;
    std::int64_t pagesInAll() const;
    // The names of the files copied (or to copy), e.g. "SYRJE.db".
    QStringList fileNames() const;

    struct Impl;

private:
    explicit SqliteBackup(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace lurm
