// The supplier's requisites: kept with the bakery's data, with defaults for whatever the
// data does not hold; the server's address in a user's file of its own beside "lurm.INI".

#include "shell/access_code.h"
#include "shell/positions.h"
#include "shell/settings.h"
#include "work_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

using namespace lurm;
using namespace lurm::test;

TEST(SupplierSettings, LiveBesideTheWindowPositionsInAFileOfTheirOwn) {
    const QFileInfo settings(settingsFilePath());
    EXPECT_EQ(settings.fileName(), QStringLiteral("lurm-settings.ini"));
    EXPECT_EQ(settings.absolutePath(), QFileInfo(positionsFilePath()).absolutePath());
}

TEST(SupplierSettings, DefaultsUntilSavedThenWhatWasSaved) {
    WorkDir dir;
    const SupplierRequisites defaults = supplier();
    EXPECT_FALSE(defaults.postcodeTown.isEmpty());
    EXPECT_FALSE(defaults.phoneFax.isEmpty());
    EXPECT_EQ(defaults.inn.size(), 10);
    EXPECT_EQ(defaults.bankBik.size(), 9);
    EXPECT_EQ(supplierIdentification(), defaults.identification);

    SupplierRequisites changed = defaults;
    changed.street = QStringLiteral("ул. Хлебная, 3");
    changed.identification = QStringLiteral("пекарня у вокзала");
    ASSERT_TRUE(saveSupplier(changed));
    EXPECT_FALSE(QFile::exists(settingsFilePath())) << "the requisites went to the user's file";
    EXPECT_EQ(supplier().street, QStringLiteral("ул. Хлебная, 3"));
    EXPECT_EQ(supplierIdentification(), QStringLiteral("пекарня у вокзала"));
    EXPECT_EQ(supplier().inn, defaults.inn);

    // An entry the data lacks keeps its default.
    ASSERT_EQ(writeBakerySettings({{QStringLiteral("Supplier/Inn"), QString()}}), 0);
    EXPECT_EQ(supplier().inn, defaultSupplier().inn);
    EXPECT_EQ(supplier().street, QStringLiteral("ул. Хлебная, 3"));
}

// A user's file that cannot be read, settings that lack requisites or hold a code that
// cannot be a hash are told with what now applies; sound or missing ones are not.
TEST(SupplierSettings, DamagedSettingsAreToldWithWhatNowApplies) {
    WorkDir dir;
    struct Case {
        const char* what;
        QByteArray userFile;                                   // empty: no file
        std::vector<std::pair<const char*, const char*>> data; // settings with the data
        const char* told; // a part of the text; empty: nothing is told
        bool namesFile;   // the text names the user's file
    };
    const Case cases[] = {
        {"missing", {}, {}, "", false},
        {"random bytes",
         QByteArray("\x00\xff\x13\n[[[==\n\x80\x81garbage=\xfe\n", 22),
         {},
         "повреждён или не читается",
         true},
        {"a code that is no hash",
         {},
         {{"AccessCode/Salt", "zz"},
          {"AccessCode/Hash", "1234"},
          {"AccessCode/Iterations", "many"}},
         "Код доступа в них повреждён",
         false},
        {"requisites missing",
         {},
         {{"Supplier/Name", "X"}},
         "не хватает реквизитов поставщика",
         false},
    };
    SettingValues clear; // what the cases write, removed again
    for (const char* name :
         {"AccessCode/Salt", "AccessCode/Hash", "AccessCode/Iterations", "Supplier/Name"})
        clear[QString::fromLatin1(name)] = QString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(settingsFilePath());
        ASSERT_EQ(writeBakerySettings(clear), 0);
        if (!c.userFile.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath()));
            QFile file(settingsFilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.userFile);
        }
        SettingValues data;
        for (const auto& [name, value] : c.data)
            data[QString::fromLatin1(name)] = QString::fromLatin1(value);
        ASSERT_EQ(writeBakerySettings(data), 0);
        const QString problem = settingsProblem();
        if (*c.told) {
            EXPECT_EQ(problem.contains(QDir::toNativeSeparators(settingsFilePath())), c.namesFile)
                << problem.toStdString();
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.told))) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        }
        EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759")));
    }

    // What the application writes itself is sound.
    QFile::remove(settingsFilePath());
    ASSERT_EQ(writeBakerySettings(clear), 0);
    ASSERT_TRUE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("1234")));
    EXPECT_TRUE(settingsProblem().isEmpty()) << settingsProblem().toStdString();
    ASSERT_TRUE(saveSupplier(defaultSupplier()));
    EXPECT_TRUE(settingsProblem().isEmpty()) << settingsProblem().toStdString();
}
