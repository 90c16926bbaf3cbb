// The command lines of the installed programs, run as a user runs them: --help on
// standard output with exit code 0, --version on every program, a mistake on standard
// error with the usage and exit code 2; all before any display is needed. `lurm DIR`
// works on the tables of DIR as it would in DIR as its working directory.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The environment of a terminal without any display: a program that started its
// platform here would fail, so an answer shows it needed none.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

struct Answer {
    int exitCode = -1;
    QString out;
    QString err;
};

Answer run(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(program, args);
    Answer a;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        a.err = QStringLiteral("(did not end)");
        return a;
    }
    a.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    a.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    a.err = QString::fromLocal8Bit(process.readAllStandardError());
    return a;
}

const QString lurm = QStringLiteral(LURM_PROGRAM);
const QString migrate = QStringLiteral(LURM_MIGRATE);
const QString backup = QStringLiteral(LURM_BACKUP);
const QString admin = QStringLiteral(LURM_ADMIN);
const QString print = QStringLiteral(LURM_PRINT);
const QString version = QStringLiteral(LURM_PROJECT_VERSION);

struct Case {
    QString program;
    QStringList args;
    int exitCode;
    QString out; // what standard output starts with; empty: nothing printed there
    QString err; // what standard error holds; empty: nothing printed there
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << QFileInfo(c.program).fileName().toStdString() << " "
        << c.args.join(QLatin1Char(' ')).toStdString();
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, AnswersAsTheConventionsSay) {
    const Case& c = GetParam();
    const Answer a = run(c.program, c.args);
    EXPECT_EQ(a.exitCode, c.exitCode) << a.err.toStdString();
    if (c.out.isEmpty())
        EXPECT_EQ(a.out, QString());
    else
        EXPECT_TRUE(a.out.startsWith(c.out)) << a.out.toStdString();
    if (c.err.isEmpty()) {
        EXPECT_EQ(a.err, QString());
    } else {
        EXPECT_TRUE(a.err.contains(c.err)) << a.err.toStdString();
        const QString usage = QStringLiteral("usage: %1 ").arg(QFileInfo(c.program).fileName());
        EXPECT_TRUE(a.err.contains(usage)) << "a mistake is told with the usage";
    }
}

const QString lurmUsage = QStringLiteral("usage: lurm [OPTION]... [DIR]\n");
const QString migrateUsage = QStringLiteral("usage: lurm-migrate [OPTION]... DIR ");
const QString backupUsage = QStringLiteral("usage: lurm-backup [OPTION]... DIR");
const QString adminUsage = QStringLiteral("usage: lurm-admin [OPTION]... reset-password LOGIN");

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, CommandLine,
    testing::Values(
        Case{lurm, {QStringLiteral("--help")}, 0, lurmUsage, {}},
        Case{lurm, {QStringLiteral("-h")}, 0, lurmUsage, {}},
        Case{lurm, {QStringLiteral("--version")}, 0, QStringLiteral("lurm %1\n").arg(version), {}},
        // The options of the Qt platform are QApplication's, and let through.
        Case{
            lurm,
            {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")},
            0,
            QStringLiteral("lurm %1\n").arg(version),
            {}},
        Case{lurm, {QStringLiteral("--bogus")}, 2, {}, QStringLiteral("unknown option '--bogus'")},
        Case{lurm, {QStringLiteral("-x")}, 2, {}, QStringLiteral("unknown option '-x'")},
        Case{lurm,
             {QStringLiteral("a"), QStringLiteral("b")},
             2,
             {},
             QStringLiteral("too many arguments")},
        Case{lurm,
             {QStringLiteral("/no/such/folder")},
             2,
             {},
             QStringLiteral("/no/such/folder: no such directory")},
        Case{migrate, {QStringLiteral("--help")}, 0, migrateUsage, {}},
        Case{migrate,
             {QStringLiteral("--version")},
             0,
             QStringLiteral("lurm-migrate %1\n").arg(version),
             {}},
        Case{migrate,
             {QStringLiteral("--bogus"), QStringLiteral("a"), QStringLiteral("b")},
             2,
             {},
             QStringLiteral("unknown option '--bogus'")},
        Case{migrate, {}, 2, {}, QStringLiteral("too few arguments")},
        Case{migrate, {QStringLiteral("a")}, 2, {}, QStringLiteral("too few arguments")},
        Case{migrate,
             {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
             2,
             {},
             QStringLiteral("too many arguments")},
        Case{backup, {QStringLiteral("--help")}, 0, backupUsage, {}},
        Case{backup,
             {QStringLiteral("--version")},
             0,
             QStringLiteral("lurm-backup %1\n").arg(version),
             {}},
        Case{backup,
             {QStringLiteral("--bogus"), QStringLiteral("a"), QStringLiteral("b")},
             2,
             {},
             QStringLiteral("unknown option '--bogus'")},
        Case{backup, {QStringLiteral("a")}, 2, {}, QStringLiteral("too few arguments")},
        Case{backup,
             {QStringLiteral("/no/such/folder"), QStringLiteral("out")},
             2,
             {},
             QStringLiteral("/no/such/folder: no such directory")},
        Case{admin, {QStringLiteral("--help")}, 0, adminUsage, {}},
        Case{admin,
             {QStringLiteral("--version")},
             0,
             QStringLiteral("lurm-admin %1\n").arg(version),
             {}},
        Case{admin, {QStringLiteral("reset-password")}, 2, {}, QStringLiteral("too few arguments")},
        Case{admin,
             {QStringLiteral("reset-password"), QStringLiteral("admin"), QStringLiteral("d"),
              QStringLiteral("--database"), QStringLiteral("postgresql://u@h/d")},
             2,
             {},
             QStringLiteral("give either DIR or --database, not both")},
        Case{admin,
             {QStringLiteral("reset-password"), QStringLiteral("admin"),
              QStringLiteral("/no/such/folder")},
             2,
             {},
             QStringLiteral("/no/such/folder: no such directory")}));

// The columns where the texts of the options start in the help of `program`, one for
// each option.
std::vector<qsizetype> optionTextColumns(const QString& program) {
    const QString help = run(program, {QStringLiteral("--help")}).out;
    const QString options = help.section(QStringLiteral("\nOptions:\n"), 1);
    static const QRegularExpression option(QStringLiteral(R"(^  [- ].*?\S  +(\S))"));
    std::vector<qsizetype> columns;
    for (const QString& line : options.split(QLatin1Char('\n')))
        if (const auto match = option.match(line); match.hasMatch())
            columns.push_back(match.capturedStart(1));
    return columns;
}

// --help and --version are listed like the options that take a value, their texts in
// the same column.
TEST(Help, EveryOptionsTextStartsInOneColumn) {
    for (const QString& program : {lurm, migrate, print, backup}) {
        SCOPED_TRACE(program.toStdString());
        const std::vector<qsizetype> columns = optionTextColumns(program);
        ASSERT_GE(columns.size(), 2u) << "--help and --version at least";
        for (qsizetype column : columns)
            EXPECT_EQ(column, columns.front());
    }
}

// The working directory of a running process, as the system sees it.
QString workingDirectoryOf(qint64 pid) {
    return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath();
}

// The station works on the tables of its working directory; given DIR, it is in DIR
// before anything opens them, wherever it was started.
TEST(StationDirectory, DirGivenIsWhereItWorks) {
    QTemporaryDir home, data, elsewhere;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.remove(QStringLiteral("LURM_DATABASE"));
    QProcess station;
    station.setProcessEnvironment(env);
    station.setWorkingDirectory(elsewhere.path());
    station.start(lurm, {QDir(elsewhere.path()).relativeFilePath(data.path())});
    ASSERT_TRUE(station.waitForStarted());
    const QString expected = QFileInfo(data.path()).canonicalFilePath();
    QString seen;
    for (int i = 0; i < 100 && station.state() == QProcess::Running && seen != expected; ++i) {
        QThread::msleep(100);
        seen = workingDirectoryOf(station.processId());
    }
    EXPECT_EQ(station.state(), QProcess::Running) << station.readAllStandardError().toStdString();
    EXPECT_EQ(seen, expected);
    station.kill();
    station.waitForFinished();
}

} // namespace
