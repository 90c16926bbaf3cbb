#pragma once
// Running the current test again in a child process: for the endings of the
// application (which exit the process), for a second station working on the same table
// files, and for subjects that must run as an unprivileged user.
//
// The child is this test program with --gtest_filter naming the current test and the
// environment telling it its role, the working directory and the answers its warnings
// get. A test body asks childRole() first and plays its part when it is set.

#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "fake_presenter.h"
#include "work_dir.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace lurm::test {

inline QString childRole() {
    return qEnvironmentVariable("LURM_TEST_ROLE");
}

// In a child: uses the parent's store (its working directory, or its database on the
// test server) and installs a fake
// presenter answering as the parent asked.
inline void enterChild(FakePresenter& presenter) {
    useParentsStore(qEnvironmentVariable("LURM_TEST_DIR"));
    presenter.script(qEnvironmentVariable("LURM_TEST_ANSWERS"));
}

struct ShownLine {
    int number = 0;
    QString caption;
    QString text;
};

struct ChildResult {
    bool exitedNormally = false;
    int exitCode = -1;
    QString output;
    std::vector<ShownLine> boxes; // the warnings it showed, in order
    QStringList halts;            // final texts of its "Halt" boxes
};

struct ChildOptions {
    ChildOptions(QString role, QString dir, QString answers = {})
        : role(std::move(role)), dir(std::move(dir)), answers(std::move(answers)) {}
    QString role;
    QString dir;
    QString answers;           // e.g. "4" or "2,1"
    bool unprivileged = false; // run as nobody:nogroup
};

class ChildProcess {
public:
    explicit ChildProcess(const ChildOptions& o) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString filter =
            QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LURM_TEST_ROLE"), o.role);
        env.insert(QStringLiteral("LURM_TEST_DIR"), o.dir);
        env.insert(QStringLiteral("LURM_TEST_ANSWERS"), o.answers);
        // A killed child cannot remove its temporary folders; this one goes with the parent.
        QFile::setPermissions(m_temp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther);
        env.insert(QStringLiteral("TMPDIR"), m_temp.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        const QString self = QCoreApplication::applicationFilePath();
        if (o.unprivileged)
            m_process.start(QStringLiteral("setpriv"),
                            {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                             QStringLiteral("--clear-groups"), reachableCopy(self), filter});
        else
            m_process.start(self, {filter});
        m_process.waitForStarted();
    }

    // The test program as an unprivileged user can run it: a copy in the child's own
    // temporary folder, since the build folder may lie below one that user cannot enter.
    QString reachableCopy(const QString& program) {
        const QString copy = m_temp.filePath(QStringLiteral("child-program"));
        QFile::remove(copy);
        if (!QFile::copy(program, copy))
            return program;
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
        return copy;
    }

    ~ChildProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits until the child has printed `line` as a whole line; false if it ended first.
    bool waitForLine(const QString& line, int ms = 60000) {
        for (;;) {
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            if (m_output.split(QLatin1Char('\n')).contains(line))
                return true;
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(ms))
                return false;
        }
    }

    // Closes the child's standard input, which a waiting child takes as its cue to go on.
    void closeInput() { m_process.closeWriteChannel(); }
    void kill() { m_process.kill(); }

    ChildResult finish(int ms = 120000) {
        m_process.waitForFinished(ms);
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        ChildResult r;
        r.exitedNormally = m_process.exitStatus() == QProcess::NormalExit &&
                           m_process.state() == QProcess::NotRunning;
        r.exitCode = m_process.exitCode();
        r.output = m_output + QString::fromUtf8(m_process.readAllStandardError());
        for (const QString& line : m_output.split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            if (parts.size() == 4 && parts[0] == QLatin1String("BOX"))
                r.boxes.push_back({parts[1].toInt(), parts[2], parts[3]});
            else if (parts.size() == 2 && parts[0] == QLatin1String("HALT"))
                r.halts << parts[1];
        }
        return r;
    }

private:
    QTemporaryDir m_temp;
    QProcess m_process;
    QString m_output;
};

inline ChildResult runChild(const ChildOptions& o) {
    return ChildProcess(o).finish();
}

// Blocks a child until the parent closes its standard input (or the child is killed).
inline void waitForParent() {
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
}

inline void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace lurm::test
