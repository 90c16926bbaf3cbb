#pragma once
// Plain SQL on one table of the bakery, the way another program would run it on the back
// end of this run: on the table's SQLite file in the working folder, or in the test
// server's database. For tests that make the tables a station finds (an old file without
// a key, another station's write behind the store's back).

#include "data/tables.h"
#include "postgres_server.h"
#include "sqlite_file.h"
#include "work_dir.h"

#include <QString>
#include <gtest/gtest.h>

namespace lurm::test {

inline void runOnTable(const WorkDir& dir, Table table, const QString& sql) {
    if (!onServer()) {
        SqliteFile f(dir.file(QString::fromLatin1(tableDef(table).label) + QStringLiteral(".db")));
        ASSERT_EQ(f.exec(sql), SQLITE_OK) << sql.toStdString();
        return;
    }
    QString why;
    PostgresServer* server = PostgresServer::instance(&why);
    ASSERT_TRUE(server) << why.toStdString();
    ASSERT_TRUE(server->run(sql, &why)) << why.toStdString();
}

} // namespace lurm::test
