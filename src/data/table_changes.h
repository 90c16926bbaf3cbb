#pragma once
// Changes that other stations made to the tables, as the store's back end learns of them
// (a server that announces every commit); open lists of a changed table read their page
// again, so that two clerks never work from a stale page. A back end without such news
// (the SQLite files) announces nothing: its lists re-read when their window is entered.

#include "data/tables.h"

#include <QObject>

namespace lurm {

class TableChanges : public QObject {
    Q_OBJECT
public:
    static TableChanges& instance();

    // Called by the back end, on the thread of the windows, for each table another
    // station changed.
    void announce(Table t) { Q_EMIT changed(t); }

Q_SIGNALS:
    void changed(lurm::Table t);
};

} // namespace lurm
