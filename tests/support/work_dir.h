#pragma once
// A temporary working directory for the table files of one test.

#include "store_printing.h"

#include <QString>
#include <QTemporaryDir>

namespace lurm::test {

class WorkDir {
public:
    // Creates the directory and makes the SQLite tables there the record store (closing
    // any open table).
    WorkDir();
    ~WorkDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace lurm::test
