// lurm-admin run as the program it is: the reset of a forgotten password on the machine
// that holds the data, on the SQLite files of a directory and, in the program's run on
// the server, on the server given by --database.

#include "data/store.h"
#include "postgres_server.h"
#include "users/login.h"
#include "users/users.h"
#include "work_dir.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace lurm;
using namespace lurm::test;

namespace {

const QString forgotten = QStringLiteral("forgotten-password");
const QString renewed = QStringLiteral("новый-пароль-2027");

struct AdminRun {
    int exitCode = -1;
    QString out, err;
};

// lurm-admin with `arguments`, `input` on its standard input (not a terminal).
AdminRun runAdmin(const QStringList& arguments, const QString& input) {
    QProcess p;
    p.start(QStringLiteral(LURM_ADMIN), arguments);
    p.write(input.toUtf8());
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

bool logsIn(const QString& login, QString password) {
    return QCoro::waitFor(users::logIn(login, password)).loggedIn;
}

class LurmAdmin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(users::addUser({QStringLiteral("admin"), QStringLiteral("Администратор"),
                                    Role::Administrator, true},
                                   forgotten)
                        .written());
    }
    // Where the tables are, as lurm-admin is told it.
    QStringList where() const {
        if (!onServer())
            return {dir.path()};
        QString why;
        PostgresServer* server = PostgresServer::instance(&why);
        EXPECT_TRUE(server) << why.toStdString();
        return {QStringLiteral("--database"), server ? server->address().text() : QString()};
    }
    WorkDir dir;
};

} // namespace

TEST_F(LurmAdmin, ResetPasswordGivesTheUserTheNewPasswordReadFromStandardInput) {
    const AdminRun r =
        runAdmin(QStringList{QStringLiteral("reset-password"), QStringLiteral("ADMIN")} + where(),
                 renewed + QLatin1Char('\n'));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("the password of ADMIN has been reset\n"));
    EXPECT_FALSE(r.out.contains(renewed) || r.err.contains(renewed));
    EXPECT_FALSE(logsIn(QStringLiteral("admin"), forgotten));
    EXPECT_TRUE(logsIn(QStringLiteral("admin"), renewed));
}

// Nothing changes for a login nobody has, a short password, or no password at all; a
// password given as an argument is no password (it would show in the process list).
TEST_F(LurmAdmin, ResetPasswordRefusesWhatItCannotDo) {
    struct Case {
        QStringList arguments;
        QString input;
        int exitCode;
        QString err;
    };
    const QStringList place = where();
    const QString reset = QStringLiteral("reset-password");
    const Case cases[] = {
        {QStringList{reset, QStringLiteral("nobody")} + place, renewed + QLatin1Char('\n'), 1,
         QStringLiteral("lurm-admin: nobody: no such user\n")},
        {QStringList{reset, QStringLiteral("admin")} + place, QStringLiteral("short\n"), 1,
         QStringLiteral("lurm-admin: the password must have at least 8 characters\n")},
        {QStringList{reset, QStringLiteral("admin")} + place, QString(), 1,
         QStringLiteral("lurm-admin: no password on standard input\n")},
        {{reset, QStringLiteral("admin"), renewed}, QString(), 2, {}},
        {{QStringLiteral("delete-user"), QStringLiteral("admin")}, QString(), 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const AdminRun r = runAdmin(c.arguments, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (!c.err.isEmpty()) {
            EXPECT_EQ(r.err, c.err);
        }
    }
    EXPECT_TRUE(logsIn(QStringLiteral("admin"), forgotten));
}
