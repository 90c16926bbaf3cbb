#pragma once
// A temporary working directory for the tables of one test, and the store the test
// works on: the SQLite files in that directory, or, when the program runs with
// LURM_TEST_BACK_END=postgresql, a fresh database on the program's own test server.

#include "store_printing.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lurm::test {

// Whether this run keeps the tables on the test server rather than in SQLite files.
bool onServer();

// For a run on the server: when no server can run here, says why and ends the program
// with CTest's skip code (77), so that the run shows as skipped, never as passed. The
// entry points of the test programs call it before any case.
void skipRunWithoutServer();

// In a child process of a test (another station): the store the parent works on.
void useParentsStore(const QString& dir);

class WorkDir {
public:
    // Creates the directory and makes the tables of this run the record store, empty
    // (closing any open table).
    WorkDir();
    ~WorkDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace lurm::test

// A case that works on the SQLite files themselves (damages them, fails their writes,
// moves them): skipped in a run on the server.
#define SQLITE_FILES_ONLY()                                                                        \
    if (::lurm::test::onServer())                                                                  \
    GTEST_SKIP() << "works on the SQLite files themselves"
