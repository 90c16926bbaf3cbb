// The supplier's requisites: kept in a settings file of their own beside "lurm.INI",
// with defaults for whatever the file does not hold.

#include "shell/positions.h"
#include "shell/settings.h"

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
