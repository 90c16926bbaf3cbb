// lurm-admin reset-password LOGIN [DIR | --database ADDRESS]
// Gives a user of the bakery a new password, for the administrator who has forgotten
// theirs: run on the machine that holds the data, by someone who may read and write its
// tables there, never through the application. The tables are those of DIR (the working
// directory when none is given) or of the PostgreSQL server at ADDRESS. The new password
// is read from the terminal without echo (twice), or as one line from standard input when
// that is not a terminal; never from an argument, which other users of the machine could
// read in the process list.

#include "command_line/command_line.h"
#include "command_line/translations.h"
#include "data/back_end.h"
#include "data/database_address.h"
#include "data/postgres/postgres_store.h"
#include "data/sqlite/sqlite_store.h"
#include "users/password.h"
#include "users/users.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace lurm;

namespace {

const QString resetCommand = QStringLiteral("reset-password");
const QString databaseOption = QStringLiteral("database");

ProgramSyntax adminSyntax() {
    return {
        .name = QStringLiteral("lurm-admin"),
        .synopsis = QStringLiteral("reset-password LOGIN [DIR]"),
        .description = QCoreApplication::translate(
            "lurm-admin",
            "reset-password LOGIN: gives the user LOGIN a new password and switches the\n"
            "user on, for an administrator who has forgotten theirs. The tables are those\n"
            "of the data directory DIR (the working directory when none is given) or of\n"
            "the database server at --database. The password is read from the terminal\n"
            "without echo, or as one line from standard input.\n"),
        .fewestArguments = 2,
        .mostArguments = 3,
        .valueOptions = {{databaseOption, QChar(),
                          QStringLiteral("postgresql://user@host:port/database"),
                          QCoreApplication::translate("lurm-admin",
                                                      "the tables on this database server")}},
    };
}

int failed(const QString& what) {
    QTextStream(stderr) << "lurm-admin: " << what << "\n";
    return 1;
}

// One line of standard input, without its line end; nothing at its end.
std::optional<QString> readLine() {
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString text = QString::fromStdString(line);
    std::fill(line.begin(), line.end(), '\0');
    return text;
}

// A line typed at the terminal after `prompt`, without echo.
std::optional<QString> readHidden(const QString& prompt) {
    QTextStream(stderr) << prompt << Qt::flush;
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet); // what was typed ahead stays to be read
    }
    std::optional<QString> line = readLine();
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return line;
}

// The new password, typed twice at a terminal or given once on standard input; nothing,
// once told why, when none can be had.
std::optional<QString> newPassword() {
    if (!isatty(STDIN_FILENO)) {
        std::optional<QString> line = readLine();
        if (!line)
            failed(QCoreApplication::translate("lurm-admin", "no password on standard input"));
        return line;
    }
    std::optional<QString> first =
        readHidden(QCoreApplication::translate("lurm-admin", "New password: "));
    if (!first) {
        failed(QCoreApplication::translate("lurm-admin", "no password typed"));
        return std::nullopt;
    }
    std::optional<QString> second =
        readHidden(QCoreApplication::translate("lurm-admin", "The new password again: "));
    if (!second || *second != *first) {
        failed(QCoreApplication::translate("lurm-admin", "the two passwords differ"));
        return std::nullopt;
    }
    return first;
}

// Installs the store of the tables named on the command line; a message when it cannot.
QString useTables(const CommandLine& line, std::unique_ptr<PostgresStore>& server) {
    const auto address = line.values.find(databaseOption);
    if (address == line.values.end()) {
        const QString dir = line.arguments.size() > 2 ? line.arguments[2] : QDir::currentPath();
        useTablesIn(dir);
        return {};
    }
    QString why;
    const std::optional<DatabaseAddress> parsed = DatabaseAddress::parse(address->second, &why);
    if (!parsed) // shown with any password it holds masked
        return QStringLiteral("%1: %2").arg(addressShown(address->second), why);
    StoreError error;
    server = PostgresStore::connect(*parsed, error);
    if (!server)
        return QStringLiteral("%1: %2").arg(parsed->text(), describe(error));
    Store::install(server.get());
    return {};
}

QString refusalText(const users::Outcome& outcome, const QString& login) {
    switch (outcome.refusal) {
    case users::Refusal::NoSuchUser:
        return QCoreApplication::translate("lurm-admin", "%1: no such user").arg(login);
    case users::Refusal::ShortPassword:
        return QCoreApplication::translate("lurm-admin",
                                           "the password must have at least %1 characters")
            .arg(users::shortestPassword);
    case users::Refusal::NoHash:
        return QCoreApplication::translate("lurm-admin", "the system could not hash the password");
    default:
        return describe(outcome.error);
    }
}

int resetPassword(const ProgramSyntax& syntax, const CommandLine& line) {
    const QString login = line.arguments[1];
    if (line.arguments.size() > 2 && line.values.count(databaseOption))
        return badArgument(syntax, QCoreApplication::translate(
                                       "lurm-admin", "give either DIR or --database, not both"));
    if (line.arguments.size() > 2 && !QFileInfo(line.arguments[2]).isDir())
        return badArgument(syntax,
                           QCoreApplication::translate("lurm-admin", "%1: no such directory")
                               .arg(line.arguments[2]));
    std::unique_ptr<PostgresStore> server;
    if (const QString refusal = useTables(line, server); !refusal.isEmpty())
        return failed(refusal);
    std::optional<QString> password = newPassword();
    if (!password)
        return 1;
    const users::Outcome outcome = users::resetPassword(login, *password);
    password->fill(QLatin1Char(' '));
    Store::install(nullptr);
    if (!outcome.written())
        return failed(refusalText(outcome, login));
    QTextStream(stdout) << QCoreApplication::translate("lurm-admin",
                                                       "the password of %1 has been reset\n")
                               .arg(login);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    installTranslations();
    const ProgramSyntax syntax = adminSyntax();
    const CommandLine line = readCommandLine(syntax, argc, argv);
    if (line.exitCode)
        return *line.exitCode;
    if (line.arguments[0] != resetCommand)
        return badArgument(syntax, QCoreApplication::translate("lurm-admin", "%1: no such command")
                                       .arg(line.arguments[0]));
    return resetPassword(syntax, line);
}
