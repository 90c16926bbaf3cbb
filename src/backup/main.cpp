// lurm-backup DIR OUT
// lurm-backup postgresql://user@host:port/database OUT
// Writes a backup of the bakery's tables into the folder OUT, for a nightly job: the table
// files of the data directory DIR, all as they stood at one moment while stations may go
// on working (restoring is copying OUT back as the data directory); or, for tables on a
// database server, the server's dump of them (pg_dump) as OUT/lurm.dump, which pg_restore
// reads. OUT must not exist yet, or be empty.

#include "command_line/command_line.h"
#include "command_line/translations.h"
#include "data/back_end.h"
#include "data/backup.h"
#include "data/database_address.h"
#include "data/sqlite/sqlite_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

using namespace lurm;

namespace {

ProgramSyntax backupSyntax() {
    return {
        .name = QStringLiteral("lurm-backup"),
        .synopsis = QStringLiteral("DIR|postgresql://user@host:port/database OUT"),
        .description = QCoreApplication::translate(
            "lurm-backup",
            "Writes a backup of the bakery's tables into the folder OUT, which must not exist\n"
            "yet or be empty. For a data directory DIR: a copy of every table file, all as\n"
            "they stood at one moment while stations go on working; restoring is copying\n"
            "OUT back as the data directory. For a database server: its dump, made by\n"
            "pg_dump as OUT/lurm.dump, which pg_restore reads. No password is given: it\n"
            "comes from ~/.pgpass or the server's peer authentication.\n"),
        .fewestArguments = 2,
        .mostArguments = 2,
    };
}

int failed(const QString& what) {
    QTextStream(stderr) << "lurm-backup: " << what << "\n";
    return 1;
}

bool looksLikeAnAddress(const QString& word) {
    return word.contains(QStringLiteral("://"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    installTranslations();
    const ProgramSyntax syntax = backupSyntax();
    const CommandLine line = readCommandLine(syntax, argc, argv);
    if (line.exitCode)
        return *line.exitCode;
    const QString source = line.arguments[0];
    const QString out = line.arguments[1];

    if (looksLikeAnAddress(source)) {
        QString why;
        const std::optional<DatabaseAddress> address = DatabaseAddress::parse(source, &why);
        if (!address) // shown with any password it holds masked
            return failed(QStringLiteral("%1: %2").arg(addressShown(source), why));
        if (const QString failure = dumpServer(*address, out); !failure.isEmpty())
            return failed(failure);
        QTextStream(stdout) << QCoreApplication::translate("Backup", "%1 dumped into %2\n")
                                   .arg(address->text(), out);
        return 0;
    }
    if (!QFileInfo(source).isDir())
        return badArgument(
            syntax, QCoreApplication::translate("Backup", "%1: no such directory").arg(source));
    useTablesIn(source);
    if (const QString failure = backUpTables(out); !failure.isEmpty())
        return failed(failure);
    QTextStream(stdout) << QCoreApplication::translate("Backup",
                                                       "the tables of %1 copied into %2\n")
                               .arg(source, out);
    return 0;
}
