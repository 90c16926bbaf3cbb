// lurm-web --listen HOST:PORT [DIR | --database ADDRESS] [--insecure-http]
// The ordering pages of the bakery's shops, served over HTTP on the tables of the data
// directory DIR (the working directory when none is given) or of the database server at
// ADDRESS: the same tables, rules and order services as the stations. It is meant to run
// behind a reverse proxy that terminates TLS; its cookies are therefore Secure, unless
// --insecure-http is given for a test on this machine. It ends cleanly on SIGTERM.

#include "command_line/command_line.h"
#include "command_line/translations.h"
#include "data/back_end.h"
#include "data/database_address.h"
#include "data/open.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/warnings.h"
#include "web/web_server.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <qcoro/qcorotask.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lurm;

namespace {

const QString listenOption = QStringLiteral("listen");
const QString databaseOption = QStringLiteral("database");
const QString insecureOption = QStringLiteral("insecure-http");

// The tables the pages read and write, open for the server's whole run.
const std::vector<Table> servedTables{Table::Region,   Table::Magazin, Table::Lurm,
                                      Table::Nezaj,    Table::Prais,   Table::Nastroj,
                                      Table::Istorija, Table::Sajt,    Table::Postzaj};

ProgramSyntax webSyntax() {
    return {
        .name = QStringLiteral("lurm-web"),
        .synopsis = QStringLiteral("--listen HOST:PORT [DIR]"),
        .description = QCoreApplication::translate(
            "lurm-web",
            "Serves the ordering pages of the bakery's shops over HTTP at HOST:PORT, on the\n"
            "tables of the data directory DIR (the working directory when none is given) or\n"
            "of the database server at --database. Run it behind a reverse proxy that\n"
            "terminates TLS; --insecure-http lets its cookies travel over plain HTTP, for a\n"
            "test on this machine only.\n"),
        .fewestArguments = 0,
        .mostArguments = 1,
        .valueOptions =
            {{listenOption, QChar(), QStringLiteral("HOST:PORT"),
              QCoreApplication::translate("lurm-web", "the address to listen at")},
             {databaseOption, QChar(), QStringLiteral("postgresql://user@host:port/database"),
              QCoreApplication::translate("lurm-web", "the tables on this database server")},
             {insecureOption, QChar(), QString(),
              QCoreApplication::translate("lurm-web", "cookies without Secure, for a local test")}},
    };
}

// Warnings of the store said on the standard error stream; a question is answered No, so
// that nothing is repaired on the server's behalf, and a halt ends the server.
class StderrPresenter : public WarningPresenter {
public:
    QCoro::Task<int> show(WarningBox box) override {
        QTextStream(stderr) << "lurm-web: " << box.caption << ": " << box.text << "\n";
        if (box.buttons & Button::No)
            co_return Button::No;
        if (box.buttons & Button::Cancel)
            co_return Button::Cancel;
        co_return box.defaultButton;
    }
    QCoro::Task<void> halt(QString finalText) override {
        QTextStream(stderr) << "lurm-web: " << finalText << "\n";
        std::exit(1);
        co_return;
    }
};

int failed(const QString& what) {
    QTextStream(stderr) << "lurm-web: " << what << "\n";
    return 1;
}

QString useTables(const CommandLine& line) {
    const auto address = line.values.find(databaseOption);
    if (address == line.values.end()) {
        const QString dir = line.arguments.isEmpty() ? QDir::currentPath() : line.arguments[0];
        if (!QFileInfo(dir).isDir())
            return QCoreApplication::translate("lurm-web", "%1 is not a directory").arg(dir);
        useTablesIn(dir);
        return {};
    }
    return installBackEnd(chooseBackEnd(address->second, {}, {}));
}

// SIGTERM and SIGINT end the event loop from a socket the handler writes to.
int signalSockets[2];
void onSignal(int) {
    const char one = 1;
    std::ignore = ::write(signalSockets[0], &one, 1);
}

QCoro::Task<bool> openTables() {
    for (Table t : servedTables) {
        co_await openCounted(t);
        if (!Store::instance().isOpen(t))
            co_return false;
    }
    co_return true;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine line;
    {
        CommandLineTranslations translations(argc, argv);
        const ProgramSyntax syntax = webSyntax();
        line = readCommandLine(syntax, argc, argv);
        if (line.exitCode)
            return *line.exitCode;
        if (!line.values.count(listenOption))
            return badArgument(
                syntax, QCoreApplication::translate("lurm-web", "--listen HOST:PORT is needed"));
    }
    const QString listen = line.values[listenOption];
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    const QHostAddress host(listen.left(colon));
    bool portOk = false;
    const int port = listen.mid(colon + 1).toInt(&portOk);
    if (colon <= 0 || host.isNull() || !portOk || port < 0 || port > 65535)
        return badArgument(
            webSyntax(), QCoreApplication::translate("lurm-web", "%1: not HOST:PORT").arg(listen));

    // The documents are laid out with fonts, which need a platform: the one without display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installTranslations();
    QCoreApplication::setApplicationName(QStringLiteral("lurm"));
    StderrPresenter presenter;
    setWarningPresenter(&presenter);
    if (const QString why = useTables(line); !why.isEmpty())
        return failed(why);
    if (!QCoro::waitFor(openTables()))
        return failed(QCoreApplication::translate("lurm-web", "the tables cannot be opened"));

    web::WebServer server(!line.values.count(insecureOption));
    const quint16 bound = server.listen(host, quint16(port));
    if (bound == 0)
        return failed(QCoreApplication::translate("lurm-web", "cannot listen at %1").arg(listen));
    QTextStream(stderr) << "lurm-web: listening at " << host.toString() << ':' << bound << "\n";

    ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets);
    QSocketNotifier notifier(signalSockets[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    const int code = app.exec();
    for (Table t : servedTables)
        releaseCounted(t);
    uninstallBackEnd();
    QTextStream(stderr) << "lurm-web: stopped\n";
    return code;
}
