// The access code: the delivered code, comparison that ignores trailing blanks only,
// changing it, and that it is never written down in clear.

#include "shell/access_code.h"
#include "shell/settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

using namespace lurm;

namespace {

// Every file under the configuration folder that holds `text` (as UTF-8 or as hex).
QStringList filesHolding(const QString& text) {
    QStringList found;
    const QString folder = QFileInfo(settingsFilePath()).absolutePath();
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.contains(text.toUtf8()) || bytes.contains(text.toUtf8().toHex()))
            found << file.fileName();
    }
    return found;
}

struct MatchCase {
    const char* typed;
    bool matches;
};

} // namespace

TEST(AccessCode, DeliveredCodeMatchesWithTrailingBlanksOnly) {
    const MatchCase cases[] = {
        {"4759", true},   {"4759 ", true}, {"4759   ", true}, {" 4759", false},   {"4758", false},
        {"47590", false}, {"475", false},  {"", false},       {"       ", false}, {"4759\t", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(accessCodeMatches(QString::fromUtf8(c.typed)), c.matches)
            << '"' << c.typed << '"';
}

TEST(AccessCode, WrongCurrentCodeChangesNothing) {
    EXPECT_FALSE(changeAccessCode(QStringLiteral("1111"), QStringLiteral("2222")));
    EXPECT_FALSE(changeAccessCode(QStringLiteral(" 4759"), QStringLiteral("2222")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("2222")));
    EXPECT_FALSE(QFile::exists(settingsFilePath())) << "a refused change wrote the settings";
}

TEST(AccessCode, ChangedCodeReplacesTheOldOneAndIsKeptOnlyAsAHash) {
    ASSERT_TRUE(changeAccessCode(QStringLiteral("4759  "), QStringLiteral("8312  ")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("8312")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("8312 ")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("4759")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("8312  x")));

    // The old code no longer changes it; the new one does.
    EXPECT_FALSE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("1234")));
    ASSERT_TRUE(changeAccessCode(QStringLiteral("8312"), QStringLiteral("Хлеб")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("Хлеб")));

    EXPECT_TRUE(QFile::exists(settingsFilePath()));
    for (const QString& code : {QStringLiteral("4759"), QStringLiteral("8312"),
                                QStringLiteral("1234"), QStringLiteral("Хлеб")})
        EXPECT_TRUE(filesHolding(code).isEmpty())
            << code.toStdString() << " in clear in " << filesHolding(code).join(' ').toStdString();
}

TEST(AccessCode, SameCodeSetTwiceIsStoredWithADifferentSalt) {
    ASSERT_TRUE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("5555")));
    QSettings first(settingsFilePath(), QSettings::IniFormat);
    const QString firstHash = first.value(QStringLiteral("AccessCode/Hash")).toString();
    const QString firstSalt = first.value(QStringLiteral("AccessCode/Salt")).toString();
    ASSERT_TRUE(changeAccessCode(QStringLiteral("5555"), QStringLiteral("5555")));
    QSettings second(settingsFilePath(), QSettings::IniFormat);
    EXPECT_FALSE(firstHash.isEmpty());
    EXPECT_NE(second.value(QStringLiteral("AccessCode/Hash")).toString(), firstHash);
    EXPECT_NE(second.value(QStringLiteral("AccessCode/Salt")).toString(), firstSalt);
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("5555")));
}

TEST(AccessCode, CodesThatCannotBeTypedAreRefused) {
    // Empty, blank, longer than the password field, or outside the code page.
    for (const QString& next :
         {QString(), QStringLiteral("   "), QStringLiteral("12345678"), QStringLiteral("面包")}) {
        EXPECT_FALSE(isValidAccessCode(next)) << next.toStdString();
        EXPECT_FALSE(changeAccessCode(QStringLiteral("4759"), next)) << next.toStdString();
    }
    EXPECT_TRUE(isValidAccessCode(QStringLiteral("1234567   ")));
    EXPECT_TRUE(isValidAccessCode(QStringLiteral(" 1")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759")));
}

TEST(AccessCode, UnwritableSettingsFileKeepsTheOldCode) {
    // A directory where the settings file should be: the write fails whoever runs it.
    ASSERT_TRUE(QDir().mkpath(settingsFilePath()));
    EXPECT_FALSE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("1234")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("1234")));
}

TEST(AccessCode, ChangeKeepsTheSupplierRequisites) {
    SupplierRequisites s = defaultSupplier();
    s.name = QStringLiteral("ООО \"Тест\"");
    saveSupplier(s);
    ASSERT_TRUE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("1234")));
    EXPECT_EQ(supplier().name, s.name);
    saveSupplier(defaultSupplier());
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("1234")));
}
