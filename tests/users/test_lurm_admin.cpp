// lurm-admin run as the program it is: the reset of a forgotten password on the machine
// that holds the data, on the SQLite files of a directory and, in the program's run on
// the server, on the server given by --database.

#include "data/store.h"
#include "postgres_server.h"
#include "users/login.h"
#include "users/users.h"
#include "work_dir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <pty.h>
#include <qcoro/qcorotask.h>
#include <sys/wait.h>
#include <unistd.h>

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
    QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
    english.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(english);
    p.start(QStringLiteral(LURM_ADMIN), arguments);
    p.write(input.toUtf8());
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// lurm-admin on a terminal of its own (a pseudo-terminal), answering each prompt with
// the next of `answers` once the prompt shows: what the terminal showed, and the exit code.
AdminRun runOnTerminal(const QStringList& arguments, const QStringList& prompts,
                       const QStringList& answers) {
    AdminRun run;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) {
        ADD_FAILURE() << "forkpty failed";
        return run;
    }
    if (child == 0) {
        std::vector<QByteArray> words{QByteArray(LURM_ADMIN)};
        for (const QString& a : arguments)
            words.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        setenv("LC_ALL", "C.UTF-8", 1); // the prompts as this test reads them
        execv(argv[0], argv.data());
        _exit(127);
    }
    QByteArray shown;
    int answered = 0;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        char buffer[512];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0 && errno != EINTR)
            break; // the program has ended and closed the terminal
        if (n > 0)
            shown.append(buffer, n);
        if (answered < int(answers.size()) && shown.endsWith(prompts[answered].toUtf8())) {
            const QByteArray line = answers[answered++].toUtf8() + '\n';
            EXPECT_EQ(write(terminal, line.constData(), line.size()), line.size());
        }
        if (clock.elapsed() > 60000) {
            ADD_FAILURE() << "lurm-admin did not end: " << shown.toStdString();
            kill(child, SIGKILL);
            break;
        }
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = QString::fromUtf8(shown);
    return run;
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

// At a terminal the password is asked twice and never shown; two that differ change
// nothing.
TEST_F(LurmAdmin, ResetPasswordAsksTwiceAtTheTerminalWithoutEcho) {
    const QStringList arguments =
        QStringList{QStringLiteral("reset-password"), QStringLiteral("admin")} + where();
    const QStringList prompts{QStringLiteral("New password: "),
                              QStringLiteral("The new password again: ")};
    const AdminRun differing =
        runOnTerminal(arguments, prompts, {renewed, renewed + QLatin1Char('x')});
    EXPECT_EQ(differing.exitCode, 1) << differing.out.toStdString();
    EXPECT_TRUE(differing.out.contains(QStringLiteral("the two passwords differ")));
    EXPECT_TRUE(logsIn(QStringLiteral("admin"), forgotten));

    const AdminRun r = runOnTerminal(arguments, prompts, {renewed, renewed});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("The new password again: ")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("the password of admin has been reset")));
    EXPECT_FALSE(r.out.contains(renewed)) << r.out.toStdString();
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
