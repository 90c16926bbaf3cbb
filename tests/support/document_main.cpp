// Entry point of the test programs of the documents: a QGuiApplication, whose fonts lay
// out the documents' texts, linked without QtWidgets, so that the documents are shown
// to render without windows. HOME points at a temporary folder, and every
// case starts from the state a fresh process has.

#include "clean_store.h"
#include "work_dir.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CleanStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { lurm::test::cleanStore(); }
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
    QGuiApplication app(argc, argv);
    lurm::test::skipRunWithoutServer();
    return RUN_ALL_TESTS();
}
