// Entry point of every test program: a real QApplication on the offscreen platform
// (unless another is asked for), with HOME pointed at a temporary folder so that the
// configuration files a test writes never touch the user's own.
//
// A test program may run all its cases in one process, so every case starts from the
// state a fresh process has: no window positions or settings written, no table open or
// counted, no warning shown or answer queued, no form history, blank process-wide values.

#include "app/app.h"
#include "clean_store.h"
#include "engine/form_engine.h"
#include "shell/access_code.h"
#include "shell/message_boxes.h"
#include "shell/positions.h"
#include "shell/settings.h"
#include "work_dir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Removes a file, or the folder a test put in its place.
void removeEntry(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

// Removes a settings file, and makes the process forget what it read of it: a file
// written again at once with the same size would otherwise be taken as unchanged.
void removeSettingsFile(const QString& path) {
    removeEntry(path);
    QSettings(path, QSettings::IniFormat).allKeys();
    removeEntry(path); // in case changes this process could not write were written now
}

class CleanStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        using namespace lurm;
        // A case that made the configuration folder read-only gives it back writable.
        const QString folder = QFileInfo(positionsFilePath()).absolutePath();
        if (QFileInfo::exists(folder))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        removeSettingsFile(positionsFilePath());
        removeSettingsFile(settingsFilePath());

        lurm::test::cleanStore();
        clearShownBoxes();
        clearScriptedAnswers();
        forgetFormHistories();
        forgetWrongAccessCodes();
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanStart);
    QApplication app(argc, argv);
    lurm::useApplicationFont(); // windows in tests look as they do in the application
    lurm::test::skipRunWithoutServer();
    return RUN_ALL_TESTS();
}
