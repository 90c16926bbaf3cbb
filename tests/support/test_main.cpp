// Entry point of every test program: a real QApplication on the offscreen platform
// (unless another is asked for), with HOME pointed at a temporary folder so that the
// configuration files a test writes never touch the user's own.

#include "shell/app.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    lurm::useApplicationFont(); // windows in tests look as they do in the application
    return RUN_ALL_TESTS();
}
