// lurm-migrate DIR postgresql://user@host:port/database
// Copies every table of the data directory DIR into an empty database of a PostgreSQL
// server in one transaction and checks the counts; a database that already holds the
// bakery's records is refused. The password comes from the server's own means (a
// .pgpass file, peer authentication); the address never holds one.

#include "command_line/command_line.h"
#include "command_line/translations.h"
#include "data/database_address.h"
#include "data/migration.h"
#include "data/postgres/postgres_store.h"
#include "data/sqlite/sqlite_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace lurm;

namespace {

ProgramSyntax migrateSyntax() {
    return {
        .name = QStringLiteral("lurm-migrate"),
        .synopsis = QStringLiteral("DIR postgresql://user@host:port/database"),
        .description = QCoreApplication::translate(
            "lurm-migrate",
            "Copies every table of the data directory DIR into the empty database at the\n"
            "address, in one transaction, and checks the record counts of each table.\n"
            "A database that already holds the bakery's records is refused.\n"),
        .fewestArguments = 2,
        .mostArguments = 2,
    };
}

int failed(const QString& what) {
    QTextStream(stderr) << "lurm-migrate: " << what << "\n";
    return 1;
}

// The address as typed, without the password it may hold and without parameters, for a
// refusal. Read as text: an address a URL parser refuses (a socket directory for a host)
// is still shown.
QString shownAddress(const QString& typed) {
    const qsizetype start = typed.indexOf(QStringLiteral("://"));
    if (start < 0)
        return typed.left(typed.indexOf(QLatin1Char('?')));
    const qsizetype authority = start + 3;
    QString text = typed;
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    if (at > authority) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), authority);
        if (colon >= 0 && colon < at)
            text.remove(colon, at - colon);
    }
    for (const QChar cut : {QLatin1Char('?'), QLatin1Char('#')})
        if (const qsizetype at = text.indexOf(cut, authority); at >= 0)
            text.truncate(at);
    return text;
}

// A directory without any table file is most likely a mistyped path: nothing to move.
bool holdsTableFiles(const QString& dir) {
    for (Table t : allTables)
        if (QFileInfo::exists(QDir(dir).filePath(SqliteStore::instance().fileName(t))))
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    installTranslations();
    const CommandLine line = readCommandLine(migrateSyntax(), argc, argv);
    if (line.exitCode)
        return *line.exitCode;
    const QStringList& args = line.arguments;
    const QString dir = args[0];
    QString why;
    const std::optional<DatabaseAddress> address = DatabaseAddress::parse(args[1], &why);
    if (!address) // named without a password it may hold, which is never repeated
        return failed(QStringLiteral("%1: %2").arg(shownAddress(args[1]), why));
    if (!QFileInfo(dir).isDir() || !holdsTableFiles(dir))
        return failed(
            QCoreApplication::translate("Migration", "%1 holds no tables of the bakery").arg(dir));

    SqliteStore& from = useTablesIn(dir);
    StoreError error;
    std::unique_ptr<PostgresStore> to = PostgresStore::connect(*address, error);
    if (!to)
        return failed(QStringLiteral("%1: %2").arg(address->text(), describe(error)));
    MigrationReport report;
    if (StoreError e = migrateTables(from, *to, report); e.failed())
        return failed(
            QCoreApplication::translate("Migration", "nothing copied: %1").arg(describe(e)));

    QTextStream out(stdout);
    std::int64_t all = 0;
    for (Table t : allTables) {
        const std::int64_t n = report.copied[std::size_t(t)];
        out << tableDef(t).label << ": " << n << "\n";
        all += n;
    }
    for (const QString& name : report.missing)
        out << QCoreApplication::translate("Migration", "%1: not in %2, created empty\n")
                   .arg(name, dir);
    out << QCoreApplication::translate("Migration", "%1 records copied into %2\n")
               .arg(QString::number(all), address->text());
    return 0;
}
