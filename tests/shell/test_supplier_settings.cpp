// The supplier's requisites: kept in a settings file of their own beside "lurm.INI",
// with defaults for whatever the file does not hold.

#include "shell/access_code.h"
#include "shell/positions.h"
#include "shell/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

using namespace lurm;

TEST(SupplierSettings, LiveBesideTheWindowPositionsInAFileOfTheirOwn) {
    const QFileInfo settings(settingsFilePath());
    EXPECT_EQ(settings.fileName(), QStringLiteral("lurm-settings.ini"));
    EXPECT_EQ(settings.absolutePath(), QFileInfo(positionsFilePath()).absolutePath());
}

TEST(SupplierSettings, DefaultsUntilSavedThenWhatWasSaved) {
    const SupplierRequisites defaults = supplier();
    EXPECT_FALSE(defaults.postcodeTown.isEmpty());
    EXPECT_FALSE(defaults.phoneFax.isEmpty());
    EXPECT_EQ(defaults.inn.size(), 10);
    EXPECT_EQ(defaults.bankBik.size(), 9);
    EXPECT_EQ(supplierIdentification(), defaults.identification);

    SupplierRequisites changed = defaults;
    changed.street = QStringLiteral("ул. Хлебная, 3");
    changed.identification = QStringLiteral("пекарня у вокзала");
    saveSupplier(changed);
    EXPECT_EQ(supplier().street, QStringLiteral("ул. Хлебная, 3"));
    EXPECT_EQ(supplierIdentification(), QStringLiteral("пекарня у вокзала"));
    EXPECT_EQ(supplier().inn, defaults.inn);

    // An entry the file lacks keeps its default.
    {
        QSettings file(settingsFilePath(), QSettings::IniFormat);
        file.remove(QStringLiteral("Supplier/Inn"));
    }
    EXPECT_EQ(supplier().inn, defaultSupplier().inn);
    EXPECT_EQ(supplier().street, QStringLiteral("ул. Хлебная, 3"));
}

// A settings file that cannot be read, lacks requisites or holds a code that cannot be a
// hash is told with its name and with what now applies; a sound or missing one is not.
TEST(SupplierSettings, ADamagedFileIsToldWithItsNameAndWhatNowApplies) {
    struct Case {
        const char* what;
        QByteArray bytes; // empty: no file
        const char* told; // a part of the text; empty: nothing is told
        bool delivered;   // the delivered code applies
    };
    const Case cases[] = {
        {"missing", {}, "", true},
        {"random bytes", QByteArray("\x00\xff\x13\n[[[==\n\x80\x81garbage=\xfe\n", 22),
         "повреждён или не читается", true},
        {"a code that is no hash", "[AccessCode]\nSalt=zz\nHash=1234\nIterations=many\n",
         "Код доступа в нём повреждён", true},
        {"requisites missing", "[Supplier]\nName=X\n", "не хватает реквизитов поставщика", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(settingsFilePath());
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath()));
            QFile file(settingsFilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const QString problem = settingsFileProblem();
        if (*c.told) {
            EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(settingsFilePath())))
                << problem.toStdString();
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.told))) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        }
        EXPECT_EQ(accessCodeMatches(QStringLiteral("4759")), c.delivered);
    }

    // What the application writes itself is sound.
    QFile::remove(settingsFilePath());
    ASSERT_TRUE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("1234")));
    EXPECT_TRUE(settingsFileProblem().isEmpty()) << settingsFileProblem().toStdString();
    ASSERT_TRUE(saveSupplier(defaultSupplier()));
    EXPECT_TRUE(settingsFileProblem().isEmpty()) << settingsFileProblem().toStdString();
}
