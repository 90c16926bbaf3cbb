// The start of the application with a database server named: an address that is refused
// or a server out of reach is told in a box, and the start goes no further; without a
// server named the start goes on with the tables of the working directory.

#include "app/app.h"
#include "data/database_address.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "shell/message_boxes.h"
#include "shell/settings.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace lurm;

TEST(StartBackEnd, AServerThatCannotBeUsedIsToldAndTheStartEnds) {
    installMessageBoxPresenter();
    // The cases after this one start without the variable, however this one ends.
    struct Unset {
        ~Unset() { qunsetenv(databaseVariable); }
    } unset;
    struct Case {
        const char* what;
        const char* variable; // "": not set
        const char* setting;  // "": none
        bool starts;
        const char* told; // a part of the box's text
    };
    const Case cases[] = {
        {"nothing named", "", "", true, ""},
        {"a setting that is no address", "", "lurm@alpha/lurm", false, "«lurm@alpha/lurm»"},
        {"a server out of reach", "postgresql://lurm@127.0.0.1:1/lurm", "", false,
         "Не удалось подключиться к серверу базы данных «postgresql://lurm@127.0.0.1:1/lurm»"},
        {"a password in the variable, whatever the setting", "postgresql://lurm:pw@alpha/lurm",
         "postgresql://lurm@127.0.0.1:1/lurm", false, "«postgresql://lurm:***@alpha/lurm»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearShownBoxes();
        Store::install(nullptr);
        if (*c.variable)
            qputenv(databaseVariable, c.variable);
        else
            qunsetenv(databaseVariable);
        ASSERT_TRUE(saveDatabaseAddress(QString::fromUtf8(c.setting)));
        if (!c.starts)
            scriptAnswer(Button::Ok);
        EXPECT_EQ(startChosenBackEnd(), c.starts);
        if (c.starts) {
            ASSERT_TRUE(Store::hasInstance());
            EXPECT_EQ(&Store::instance(), &SqliteStore::instance());
            EXPECT_TRUE(shownBoxes().empty());
            continue;
        }
        EXPECT_FALSE(Store::hasInstance()); // a station that does not start uses no tables
        ASSERT_EQ(shownBoxes().size(), 1u);
        EXPECT_EQ(shownBoxes()[0].caption, QStringLiteral("Сервер базы данных"));
        const QString text = shownBoxes()[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(":pw@"))) << text.toStdString();
        if (!*c.variable) {
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(settingsFilePath())))
                << text.toStdString();
        }
    }
}
