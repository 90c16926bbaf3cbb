// What `cmake --install` puts in place, checked in a temporary prefix with the
// desktop's own validators; and the Debian package built from it by CPack: its declared
// dependencies, lintian, and, run as root, installed with apt, started from the
// installed files and removed again. The slow steps (install, package) run once per
// program run, not once per case.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

const QString buildDir = QStringLiteral(LURM_BUILD_DIR);
const QString version = QStringLiteral(LURM_PROJECT_VERSION);
const QString appId = QStringLiteral("org.lurm.Bakery");
const QStringList programs = {QStringLiteral("lurm"), QStringLiteral("lurm-migrate"),
                              QStringLiteral("lurm-print"), QStringLiteral("lurm-backup"),
                              QStringLiteral("lurm-admin")};

struct Result {
    bool ended = false;
    int exitCode = -1;
    QString out;
    QString err;
    std::string said() const { return (out + err).toStdString(); }
};

Result run(const QString& program, const QStringList& args, int ms = 120000,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Result r;
    r.ended = process.waitForFinished(ms) && process.exitStatus() == QProcess::NormalExit;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    r.exitCode = r.ended ? process.exitCode() : -1;
    r.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.error() == QProcess::FailedToStart)
        r.err += program + QStringLiteral(" could not be started");
    return r;
}

bool found(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// ---- the install tree ------------------------------------------------------------

class InstallTree : public testing::Test {
protected:
    // Once for the program: the folder stays until the process ends.
    static void SetUpTestSuite() {
        if (s_prefix)
            return;
        s_prefix = std::make_unique<QTemporaryDir>();
        s_install = run(QStringLiteral(LURM_CMAKE), {QStringLiteral("--install"), buildDir,
                                                     QStringLiteral("--prefix"), s_prefix->path()});
    }
    void SetUp() override { ASSERT_EQ(s_install.exitCode, 0) << s_install.said(); }

    static QString installed(const QString& relative) {
        return QDir(s_prefix->path()).filePath(relative);
    }

    static std::unique_ptr<QTemporaryDir> s_prefix;
    static Result s_install;
};

std::unique_ptr<QTemporaryDir> InstallTree::s_prefix;
Result InstallTree::s_install;

TEST_F(InstallTree, EveryProgramIsInBinWithItsManualPage) {
    for (const QString& name : programs) {
        SCOPED_TRACE(name.toStdString());
        const QString program = installed(QStringLiteral("bin/") + name);
        EXPECT_TRUE(QFileInfo(program).isExecutable());
        const Result r = run(program, {QStringLiteral("--version")});
        EXPECT_EQ(r.out, QStringLiteral("%1 %2\n").arg(name, version)) << r.said();
        EXPECT_TRUE(
            QFileInfo::exists(installed(QStringLiteral("share/man/man1/%1.1.gz").arg(name))));
    }
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("bin/lurm-generate"))))
        << "the data generator is a developer's tool";
}

TEST_F(InstallTree, ManualPagesFormatWithoutWarnings) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    for (const QString& name : programs) {
        SCOPED_TRACE(name.toStdString());
        const QString page = installed(QStringLiteral("share/man/man1/%1.1.gz").arg(name));
        const Result r = run(QStringLiteral("man"),
                             {QStringLiteral("--warnings"), QStringLiteral("-E"),
                              QStringLiteral("UTF-8"), QStringLiteral("-l"), page},
                             60000, env);
        EXPECT_EQ(r.exitCode, 0) << r.said();
        EXPECT_EQ(r.err, QString());
        for (const char* section : {"SYNOPSIS", "OPTIONS", "EXIT STATUS"})
            EXPECT_TRUE(r.out.contains(QString::fromLatin1(section))) << section;
        EXPECT_TRUE(r.out.contains(QStringLiteral("--version")));
        EXPECT_TRUE(r.out.contains(QStringLiteral("lurm ") + version)) << "names this version";
    }
}

TEST_F(InstallTree, DesktopEntryPassesItsValidatorAndNamesTheInstalledIcon) {
    if (!found(QStringLiteral("desktop-file-validate")))
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
    const QString entry = installed(QStringLiteral("share/applications/%1.desktop").arg(appId));
    const Result r = run(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(r.exitCode, 0) << r.said();
    EXPECT_EQ(r.out + r.err, QString());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=") + appId));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=lurm")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Name[ru]=Хлебопекарня")));
}

TEST_F(InstallTree, IconIsInTheHicolorThemeAtEveryUsualSize) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage icon(installed(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId)));
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel());
    }
}

TEST_F(InstallTree, MetainfoPassesItsValidatorAndNamesThisRelease) {
    if (!found(QStringLiteral("appstreamcli")))
        GTEST_SKIP() << "appstreamcli (appstream) is not installed";
    const QString metainfo = installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId));
    const Result r =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             QStringLiteral("--explain"), metainfo});
    EXPECT_EQ(r.exitCode, 0) << r.said();
    EXPECT_FALSE(r.out.contains(
        QRegularExpression(QStringLiteral("^[EW]:"), QRegularExpression::MultilineOption)))
        << r.said();
    QFile file(metainfo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<release version=\"%1\"").arg(version)))
        << "the newest release is the project's version";
    EXPECT_TRUE(
        text.contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop<").arg(appId)));
}

TEST_F(InstallTree, CopyrightAndChangelogOfThisVersionAreInTheDocumentFolder) {
    EXPECT_TRUE(QFileInfo::exists(installed(QStringLiteral("share/doc/lurm/copyright"))));
    const Result changelog =
        run(QStringLiteral("gzip"),
            {QStringLiteral("-dc"), installed(QStringLiteral("share/doc/lurm/changelog.gz"))});
    EXPECT_TRUE(changelog.out.startsWith(QStringLiteral("lurm (%1) ").arg(version)))
        << changelog.said();
}

// ---- the Debian package ----------------------------------------------------------

class Package : public testing::Test {
protected:
    // Once for the program, for every suite of the package: the folder stays until the
    // process ends.
    static void SetUpTestSuite() {
        if (s_output)
            return;
        s_output = std::make_unique<QTemporaryDir>();
        // apt reads the package as an unprivileged user when it can.
        QFile::setPermissions(s_output->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther);
        s_build = run(QStringLiteral(LURM_CPACK),
                      {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                       QDir(buildDir).filePath(QStringLiteral("CPackConfig.cmake")),
                       QStringLiteral("-B"), s_output->path()});
        const QStringList debs =
            QDir(s_output->path()).entryList({QStringLiteral("lurm_*.deb")}, QDir::Files);
        if (debs.size() == 1)
            s_deb = QDir(s_output->path()).filePath(debs.front());
    }
    void SetUp() override {
        if (!found(QStringLiteral("dpkg-deb")))
            GTEST_SKIP() << "dpkg is not installed: no Debian package can be built here";
        ASSERT_EQ(s_build.exitCode, 0) << s_build.said();
        ASSERT_FALSE(s_deb.isEmpty()) << "cpack wrote no lurm_*.deb: " << s_build.said();
    }

    static QString field(const QString& name) {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), s_deb, name}).out.trimmed();
    }

    static std::unique_ptr<QTemporaryDir> s_output;
    static Result s_build;
    static QString s_deb;
};

std::unique_ptr<QTemporaryDir> Package::s_output;
Result Package::s_build;
QString Package::s_deb;

TEST_F(Package, IsNamedForTheProjectAndDeclaresItsDependencies) {
    EXPECT_EQ(QFileInfo(s_deb).fileName(),
              QStringLiteral("lurm_%1_%2.deb").arg(version, field(QStringLiteral("Architecture"))));
    EXPECT_EQ(field(QStringLiteral("Package")), QStringLiteral("lurm"));
    EXPECT_EQ(field(QStringLiteral("Version")), version);
    const QString depends = field(QStringLiteral("Depends"));
    // SQLite is built into the programs (third_party/sqlite): no package of it is needed.
    for (const char* package :
         {"libqt6widgets6", "libqt6printsupport6", "libpq5", "libqcoro6core0", "fonts-liberation2"})
        EXPECT_TRUE(depends.contains(QString::fromLatin1(package)))
            << package << " in " << depends.toStdString();
}

TEST_F(Package, LintianReportsNoError) {
    if (!found(QStringLiteral("lintian")))
        GTEST_SKIP() << "lintian is not installed";
    const Result r = run(QStringLiteral("lintian"), {s_deb});
    EXPECT_EQ(r.exitCode, 0) << r.said();
    EXPECT_FALSE(r.out.contains(
        QRegularExpression(QStringLiteral("^E:"), QRegularExpression::MultilineOption)))
        << r.said();
}

// Installed with apt as an administrator installs it, started from the installed files,
// and removed. Skipped unless run as root with apt, and when a lurm package is installed
// already (the test would replace it and then remove it).
class InstalledPackage : public Package {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "installing a package needs root; the tests run as an ordinary user";
        if (!found(QStringLiteral("apt-get")) || !found(QStringLiteral("dpkg-query")))
            GTEST_SKIP() << "apt-get or dpkg-query is missing";
        if (isInstalled())
            GTEST_SKIP() << "a lurm package is installed on this machine already; it is left alone";
        Package::SetUp();
    }

    // A test that stops midway leaves no package behind.
    void TearDown() override {
        if (m_installedHere && isInstalled())
            apt({QStringLiteral("purge"), QStringLiteral("lurm")});
    }

    static bool isInstalled() {
        const Result r =
            run(QStringLiteral("dpkg-query"),
                {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("lurm")});
        return r.exitCode == 0 && r.out.contains(QStringLiteral("ok installed"));
    }

    static Result apt(QStringList args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
        // Another apt at work on the machine is waited for rather than failed on.
        args = QStringList{QStringLiteral("-y"), QStringLiteral("-o"),
                           QStringLiteral("DPkg::Lock::Timeout=120")} +
               args;
        return run(QStringLiteral("apt-get"), args, 240000, env);
    }

    bool m_installedHere = false;
};

// Started on the offscreen platform in an empty folder: a start that fails (a missing
// library or platform plugin) ends the process at once, so one still running after
// two seconds has come up; it is then ended with SIGTERM, as a session's end would.
void expectStartsFromTheInstalledFiles(const QString& program) {
    QTemporaryDir home, data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.remove(QStringLiteral("LURM_DATABASE"));
    QProcess station;
    station.setProcessEnvironment(env);
    station.setWorkingDirectory(data.path());
    station.start(program, {});
    ASSERT_TRUE(station.waitForStarted());
    EXPECT_FALSE(station.waitForFinished(2000))
        << "ended at start: " << station.readAllStandardError().toStdString();
    if (station.state() == QProcess::Running) {
        ::kill(pid_t(station.processId()), SIGTERM);
        EXPECT_TRUE(station.waitForFinished(10000));
    }
    const QString err = QString::fromLocal8Bit(station.readAllStandardError());
    EXPECT_FALSE(err.contains(QStringLiteral("Could not"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Cannot load"))) << err.toStdString();
}

TEST_F(InstalledPackage, InstallsWithAptStartsAndIsRemovedCleanly) {
    const Result install = apt({QStringLiteral("install"), s_deb});
    m_installedHere = true;
    ASSERT_EQ(install.exitCode, 0) << install.said();
    ASSERT_TRUE(isInstalled());

    const Result listed =
        run(QStringLiteral("dpkg-query"), {QStringLiteral("-L"), QStringLiteral("lurm")});
    QStringList files;
    for (const QString& path : listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (QFileInfo(path).isFile())
            files << path;
    for (const QString& path :
         {QStringLiteral("/usr/bin/lurm"), QStringLiteral("/usr/bin/lurm-migrate"),
          QStringLiteral("/usr/share/applications/%1.desktop").arg(appId),
          QStringLiteral("/usr/share/doc/lurm/copyright")})
        EXPECT_TRUE(files.contains(path)) << path.toStdString();

    for (const QString& name : programs) {
        const Result r = run(QStringLiteral("/usr/bin/") + name, {QStringLiteral("--version")});
        EXPECT_EQ(r.out, QStringLiteral("%1 %2\n").arg(name, version)) << r.said();
    }
    expectStartsFromTheInstalledFiles(QStringLiteral("/usr/bin/lurm"));

    const Result purge = apt({QStringLiteral("purge"), QStringLiteral("lurm")});
    EXPECT_EQ(purge.exitCode, 0) << purge.said();
    EXPECT_FALSE(isInstalled());
    for (const QString& path : files)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString() << " left behind";
}

} // namespace
