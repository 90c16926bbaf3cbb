// "Файл" → "Резервная копия" in the application's frame, over real table files: the folder
// asked for, a dated folder in it holding every table, which opens with the same records,
// and a message that names it.

#include "data/sqlite/sqlite_store.h"
#include "layouts/frame.h"
#include "screen_fixtures.h"
#include "shell/folder_dialog.h"
#include "shell/frame.h"
#include "shell/screen_registry.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

using namespace lurm;
using namespace lurm::test;

namespace {

struct BackupMenuTest : ::testing::Test {
    WorkDir dir;
    lurm::Frame frame;
    QTemporaryDir backups;

    BackupMenuTest() {
        installMessageBoxPresenter();
        clearShownBoxes();
        clearScriptedAnswers();
        frame.show();
        setMdiArea(frame.area());
        registerMenuScreens();
        for (Table t : allTables)
            withTable(t, [] {}); // every table file made
        for (const char* shop : {"Заря", "Весна", "Аист"})
            seed(Table::Magazin, [&](Record& r) { r.setText(MAG::MAGAZIN, qs(shop)); });
    }
    ~BackupMenuTest() override {
        setMdiArea(nullptr);
        clearScriptedAnswers();
    }

    // Chooses the menu item with `folder` as the answer to its folder dialog; the message
    // at the end is answered with OK. The message's text.
    QString backUpInto(const QString& folder) {
        clearShownBoxes();
        scriptFolder(folder);
        scriptAnswer(Button::Ok);
        frame.menuAction(layout::FrameMenu::Backup)->trigger();
        EXPECT_TRUE(eventually([] { return !shownBoxes().empty() && runningScreens() == 0; }));
        return shownBoxes().empty() ? QString() : shownBoxes().back().text;
    }

    // The shops of the tables in `folder`, opened as a data directory.
    QStringList shopsIn(const QString& folder) {
        useTablesIn(folder);
        QStringList shops = texts(Table::Magazin, MAG::MAGAZIN);
        useTablesIn(dir.path());
        return shops;
    }
};

} // namespace

TEST_F(BackupMenuTest, WritesEveryTableIntoADatedFolderAndNamesIt) {
    SQLITE_FILES_ONLY();
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    const QString first = QDir(backups.path()).filePath(QStringLiteral("lurm-") + day);
    EXPECT_EQ(backUpInto(backups.path()),
              QStringLiteral("Резервная копия таблиц записана в папку %1.").arg(first));
    QStringList tableFiles;
    for (Table t : allTables)
        tableFiles << SqliteStore::instance().fileName(t);
    tableFiles.sort();
    EXPECT_EQ(QDir(first).entryList(QDir::Files | QDir::Hidden), tableFiles);
    const QStringList shops = texts(Table::Magazin, MAG::MAGAZIN);
    EXPECT_EQ(shops.size(), 3);
    EXPECT_EQ(shopsIn(first), shops);

    // The same day again: a folder of its own beside the first.
    const QString second = first + QStringLiteral("-2");
    EXPECT_EQ(backUpInto(backups.path()),
              QStringLiteral("Резервная копия таблиц записана в папку %1.").arg(second));
    EXPECT_EQ(shopsIn(second), shops);
    // Nothing but the two backups is left in the folder.
    EXPECT_EQ(
        QDir(backups.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({QStringLiteral("lurm-") + day, QStringLiteral("lurm-") + day + "-2"}));
}

TEST_F(BackupMenuTest, NoFolderChosenWritesNothingAndAFailureIsSaid) {
    SQLITE_FILES_ONLY();
    clearShownBoxes();
    scriptFolder(QString());
    frame.menuAction(layout::FrameMenu::Backup)->trigger();
    ASSERT_TRUE(eventually([] { return runningScreens() == 0; }));
    EXPECT_TRUE(shownBoxes().empty());

    const QString said = backUpInto(backups.filePath(QStringLiteral("no/such")));
    EXPECT_TRUE(said.startsWith(QStringLiteral("Резервная копия не сделана: ")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("does not exist"))) << said.toStdString();
}
