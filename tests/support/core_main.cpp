// Entry point of the test programs of the code without windows (store, values, texts,
// filters, order services): a QCoreApplication, linked without QtWidgets, so that these
// parts are shown to work on their own. HOME points at a temporary folder, and every
// case starts from the state a fresh process has.

#include "clean_store.h"
#include "work_dir.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CleanStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { lurm::test::cleanStore(); }
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanStart);
    QCoreApplication app(argc, argv);
    lurm::test::skipRunWithoutServer();
    return RUN_ALL_TESTS();
}
