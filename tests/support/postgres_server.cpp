#include "postgres_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

namespace lurm::test {

namespace {

constexpr const char* testRole = "lurm_station";
constexpr const char* adminRole = "lurm_admin";
constexpr const char* testDatabase = "lurm";
// Whether the server syncs its commits (startDurable()).
bool durable = false;

// The directory of the server programs: pg_config's, else the newest installed version.
QString serverPrograms() {
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (config.waitForFinished(10000) && config.exitCode() == 0) {
        const QString dir = QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
        if (QFile::exists(dir + QStringLiteral("/initdb")) &&
            QFile::exists(dir + QStringLiteral("/pg_ctl")))
            return dir;
    }
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : found) {
        const QString dir = versions.filePath(v + QStringLiteral("/bin"));
        if (QFile::exists(dir + QStringLiteral("/initdb")) &&
            QFile::exists(dir + QStringLiteral("/pg_ctl")))
            return dir;
    }
    return {};
}

} // namespace

struct PostgresServer::Impl {
    QString programs;
    QTemporaryDir dir;
    bool asOtherUser = geteuid() == 0;
    uid_t uid = 0;
    gid_t gid = 0;
    bool started = false;

    QString dataDir() const { return dir.filePath(QStringLiteral("data")); }

    // Runs a server program, as the unprivileged user when the tests run as root.
    bool runProgram(const QString& name, const QStringList& args, QString* why) const {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = programs + QLatin1Char('/') + name;
        if (asOtherUser)
            p.start(QStringLiteral("setpriv"),
                    QStringList{QStringLiteral("--reuid=%1").arg(uid),
                                QStringLiteral("--regid=%1").arg(gid),
                                QStringLiteral("--clear-groups"), program} +
                        args);
        else
            p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            if (why)
                *why = name + QStringLiteral(" failed: ") +
                       QString::fromLocal8Bit(p.readAll()).trimmed();
            return false;
        }
        return true;
    }

    bool start(QString* why) {
        if (!dir.isValid()) {
            *why = QStringLiteral("no temporary directory");
            return false;
        }
        if (asOtherUser) {
            // nobody, in its own group (nogroup on Debian, nobody elsewhere).
            const passwd* user = getpwnam("nobody");
            if (!user) {
                *why = QStringLiteral("no user nobody to run the server as");
                return false;
            }
            const group* grp = getgrnam("nogroup");
            uid = user->pw_uid;
            gid = grp ? grp->gr_gid : user->pw_gid;
            if (chown(QFile::encodeName(dir.path()).constData(), uid, gid) != 0) {
                *why = QStringLiteral("cannot hand the server directory to nobody");
                return false;
            }
        }
        if (!runProgram(QStringLiteral("initdb"),
                        {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"),
                         QLatin1String(adminRole), QStringLiteral("-A"), QStringLiteral("trust"),
                         QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                         QStringLiteral("--no-sync")},
                        why))
            return false;
        QFile conf(dataDir() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append | QIODevice::Text)) {
            *why = QStringLiteral("cannot write postgresql.conf");
            return false;
        }
        conf.write("\nlisten_addresses = ''\nunix_socket_directories = '" +
                   QFile::encodeName(dir.path()) + "'\nmax_connections = 40\n");
        conf.write(durable ? "shared_buffers = 128MB\n"
                           : "fsync = off\nfull_page_writes = off\nsynchronous_commit = off\n"
                             "shared_buffers = 32MB\n");
        conf.close();
        if (!runProgram(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"),
                         dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                         QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                        why))
            return false;
        started = true;
        QString error;
        if (!runAs(QLatin1String(adminRole), QStringLiteral("postgres"),
                   QStringLiteral("CREATE ROLE ") + QLatin1String(testRole) +
                       QStringLiteral(" LOGIN"),
                   &error) ||
            !runAs(QLatin1String(adminRole), QStringLiteral("postgres"),
                   QStringLiteral("CREATE DATABASE ") + QLatin1String(testDatabase) +
                       QStringLiteral(" OWNER ") + QLatin1String(testRole),
                   &error)) {
            *why = QStringLiteral("cannot set up the test database: ") + error;
            return false;
        }
        return true;
    }

    bool runAs(const QString& role, const QString& database, const QString& sql,
               QString* error) const {
        const QByteArray host = QFile::encodeName(dir.path());
        const QByteArray user = role.toUtf8();
        const QByteArray db = database.toUtf8();
        const char* keys[] = {"host", "user", "dbname", nullptr};
        const char* values[] = {host.constData(), user.constData(), db.constData(), nullptr};
        PGconn* conn = PQconnectdbParams(keys, values, 0);
        bool ok = PQstatus(conn) == CONNECTION_OK;
        if (ok) {
            PQsetNoticeProcessor(
                conn, [](void*, const char*) {}, nullptr);
            PGresult* r = PQexec(conn, sql.toUtf8().constData());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
        }
        if (!ok && error)
            *error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        return ok;
    }
};

void PostgresServer::startDurable() {
    durable = true;
}

PostgresServer* PostgresServer::instance(QString* why, bool* missing) {
    static QString failure;
    static bool programsMissing = false;
    static std::unique_ptr<PostgresServer> server = [] {
        auto impl = std::make_unique<Impl>();
        impl->programs = serverPrograms();
        if (impl->programs.isEmpty()) {
            programsMissing = true;
            failure = QStringLiteral("PostgreSQL server programs not found: no initdb and pg_ctl "
                                     "(pg_config --bindir, /usr/lib/postgresql/*/bin)");
            return std::unique_ptr<PostgresServer>();
        }
        QString error;
        const bool ok = impl->start(&error);
        auto s = std::unique_ptr<PostgresServer>(new PostgresServer(std::move(impl)));
        if (!ok) {
            failure = QStringLiteral("PostgreSQL server could not start: ") + error;
            return std::unique_ptr<PostgresServer>();
        }
        return s;
    }();
    if (!server && why)
        *why = failure;
    if (missing)
        *missing = !server && programsMissing;
    return server.get();
}

PostgresServer::PostgresServer(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

PostgresServer::~PostgresServer() {
    if (d->started)
        d->runProgram(QStringLiteral("pg_ctl"),
                      {QStringLiteral("-D"), d->dataDir(), QStringLiteral("-m"),
                       QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                      nullptr);
}

DatabaseAddress PostgresServer::address() const {
    return addressIn(d->dir.path());
}

DatabaseAddress PostgresServer::addressIn(const QString& socketDirectory) {
    DatabaseAddress a;
    a.host = socketDirectory;
    a.database = QLatin1String(testDatabase);
    a.user = QLatin1String(testRole);
    return a;
}

bool PostgresServer::reset(QString* error) {
    return d->runAs(QLatin1String(adminRole), QLatin1String(testDatabase),
                    QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public "
                                   "AUTHORIZATION ") +
                        QLatin1String(testRole),
                    error);
}

bool PostgresServer::run(const QString& sql, QString* error) const {
    return d->runAs(QLatin1String(testRole), QLatin1String(testDatabase), sql, error);
}

} // namespace lurm::test
