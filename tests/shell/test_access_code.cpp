// The access code: the delivered code, comparison that ignores trailing blanks only,
// changing it, that it is never written down in clear, that an entry it cannot have
// written counts as damaged, and that wrong codes are slowed down.

#include "shell/access_code.h"
#include "shell/settings.h"
#include "work_dir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QSettings>
#include <chrono>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <vector>

using namespace lurm;
using namespace lurm::test;

namespace {

// The code is kept with the bakery's data: every case has tables of its own.
class AccessCode : public ::testing::Test {
protected:
    WorkDir dir;
};

// A setting as the bakery's settings hold it; empty when they hold none.
QString stored(const char* name) {
    SettingValues values;
    EXPECT_EQ(readBakerySettings(values), 0);
    const auto held = values.find(QString::fromLatin1(name));
    return held == values.end() ? QString() : held->second;
}

// Every file under the configuration folder or the data directory that holds `text` (as
// UTF-8 or as hex). The stored salt and hash are random digits and letters, which may
// hold any four digits by chance: they are left out of the search.
QStringList filesHolding(const QString& text, const QString& dataDir) {
    QStringList found;
    const QString folder = QFileInfo(settingsFilePath()).absolutePath();
    const QStringList randomValues = {stored("AccessCode/Hash"), stored("AccessCode/Salt")};
    for (const QString& where : {folder, dataDir}) {
        QDirIterator it(where, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QByteArray bytes = file.readAll();
            for (const QString& value : randomValues)
                if (!value.isEmpty())
                    bytes.replace(value.toUtf8(), QByteArray());
            if (bytes.contains(text.toUtf8()) || bytes.contains(text.toUtf8().toHex()))
                found << file.fileName();
        }
    }
    return found;
}

struct MatchCase {
    const char* typed;
    bool matches;
};

} // namespace

TEST_F(AccessCode, DeliveredCodeMatchesWithTrailingBlanksOnly) {
    const MatchCase cases[] = {
        {"4759", true},   {"4759 ", true}, {"4759   ", true}, {" 4759", false},   {"4758", false},
        {"47590", false}, {"475", false},  {"", false},       {"       ", false}, {"4759\t", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(accessCodeMatches(QString::fromUtf8(c.typed)), c.matches)
            << '"' << c.typed << '"';
}

TEST_F(AccessCode, WrongCurrentCodeChangesNothing) {
    EXPECT_FALSE(changeAccessCode(QStringLiteral("1111"), QStringLiteral("2222")));
    EXPECT_FALSE(changeAccessCode(QStringLiteral(" 4759"), QStringLiteral("2222")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("2222")));
    EXPECT_TRUE(stored("AccessCode/Hash").isEmpty()) << "a refused change wrote the settings";
}

TEST_F(AccessCode, ChangedCodeReplacesTheOldOneAndIsKeptOnlyAsAHash) {
    ASSERT_TRUE(changeAccessCode(QStringLiteral("4759  "), QStringLiteral("8312  ")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("8312")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("8312 ")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("4759")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("8312  x")));

    // The old code no longer changes it; the new one does.
    EXPECT_FALSE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("1234")));
    ASSERT_TRUE(changeAccessCode(QStringLiteral("8312"), QStringLiteral("Хлеб")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("Хлеб")));

    // With the bakery's data, not in the user's file.
    EXPECT_EQ(stored("AccessCode/Hash").size(), 64);
    EXPECT_FALSE(QFile::exists(settingsFilePath()));
    for (const QString& code : {QStringLiteral("4759"), QStringLiteral("8312"),
                                QStringLiteral("1234"), QStringLiteral("Хлеб")})
        EXPECT_TRUE(filesHolding(code, dir.path()).isEmpty())
            << code.toStdString() << " in clear in "
            << filesHolding(code, dir.path()).join(' ').toStdString();
}

TEST_F(AccessCode, SameCodeSetTwiceIsStoredWithADifferentSalt) {
    ASSERT_TRUE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("5555")));
    const QString firstHash = stored("AccessCode/Hash");
    const QString firstSalt = stored("AccessCode/Salt");
    ASSERT_TRUE(changeAccessCode(QStringLiteral("5555"), QStringLiteral("5555")));
    EXPECT_FALSE(firstHash.isEmpty());
    EXPECT_NE(stored("AccessCode/Hash"), firstHash);
    EXPECT_NE(stored("AccessCode/Salt"), firstSalt);
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("5555")));
}

TEST_F(AccessCode, CodesThatCannotBeTypedAreRefused) {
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

TEST_F(AccessCode, UnwritableSettingsKeepTheOldCode) {
    // A directory where the settings table's file should be: the write fails whoever
    // runs it.
    if (onServer())
        GTEST_SKIP() << "works on the SQLite files";
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("NASTROJ.db"))));
    EXPECT_FALSE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("1234")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("1234")));
}

TEST_F(AccessCode, ChangeKeepsTheSupplierRequisites) {
    SupplierRequisites s = defaultSupplier();
    s.name = QStringLiteral("ООО \"Тест\"");
    saveSupplier(s);
    ASSERT_TRUE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("1234")));
    EXPECT_EQ(supplier().name, s.name);
    saveSupplier(defaultSupplier());
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("1234")));
}

namespace {

// Writes an access code entry of one's own: `code` hashed with `iterations`.
void writeOwnCode(const QString& code, const QString& iterations, int derivedWith) {
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, code.toUtf8(), salt, derivedWith, 32);
    ASSERT_EQ(
        writeBakerySettings({{QStringLiteral("AccessCode/Salt"), QString::fromLatin1(salt.toHex())},
                             {QStringLiteral("AccessCode/Hash"), QString::fromLatin1(hash.toHex())},
                             {QStringLiteral("AccessCode/Iterations"), iterations}}),
        0);
}

// Checks `typed` as a screen does, keeping the waits the check asked for.
bool check(const QString& typed, std::vector<std::chrono::milliseconds>& waits) {
    setAccessCodeWaiter([&waits](std::chrono::milliseconds wait) -> QCoro::Task<void> {
        waits.push_back(wait);
        co_return;
    });
    QString code = typed;
    const bool right = QCoro::waitFor(checkAccessCode(code));
    setAccessCodeWaiter({});
    EXPECT_TRUE(code.isEmpty()) << "the typed code is left with the caller";
    return right;
}

} // namespace

// Only the iteration count this application writes is taken: a count of one's own, far
// below (a hash anyone can work out) or far above (a check that holds the windows for an
// hour), makes the entry damaged, which the start warns of, and the delivered code applies.
TEST_F(AccessCode, AnIterationCountTheApplicationDoesNotWriteIsADamagedEntry) {
    struct Case {
        const char* iterations;
        int derivedWith;
    };
    for (const Case& c : {Case{"1", 1}, Case{"99999", 99999}, Case{"100001", 100001},
                          Case{"2000000000", 1}, Case{"-5", 1}, Case{"many", 1}}) {
        SCOPED_TRACE(c.iterations);
        writeOwnCode(QStringLiteral("0000"), QString::fromLatin1(c.iterations), c.derivedWith);
        EXPECT_TRUE(storedAccessCodeIsDamaged());
        EXPECT_TRUE(settingsProblem().contains(QStringLiteral("Код доступа в них повреждён")))
            << settingsProblem().toStdString();
        EXPECT_FALSE(accessCodeMatches(QStringLiteral("0000")));
        EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759")));
    }
    // The count the application writes is taken, with the hash it belongs to.
    writeOwnCode(QStringLiteral("0000"), QStringLiteral("100000"), 100000);
    EXPECT_FALSE(storedAccessCodeIsDamaged());
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("0000")));
}

// Three wrong codes in a row are checked at once; each further one waits first, twice as
// long as the one before, up to a minute, so that ten thousand codes take days. A right
// code ends the run.
TEST_F(AccessCode, WrongCodesInARowMakeEachFurtherCheckWaitLonger) {
    using std::chrono::milliseconds;
    std::vector<milliseconds> waits;
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(check(QStringLiteral("%1").arg(1000 + i), waits));
    EXPECT_EQ(waits, (std::vector<milliseconds>{milliseconds(1000), milliseconds(2000),
                                                milliseconds(4000), milliseconds(8000),
                                                milliseconds(16000), milliseconds(32000),
                                                milliseconds(60000), milliseconds(60000)}));
    EXPECT_EQ(accessCodeWait(), milliseconds(60000));
    EXPECT_GT(accessCodeWait() * 9990, std::chrono::hours(24)) << "four digits tried through";

    waits.clear();
    EXPECT_TRUE(check(QStringLiteral("4759  "), waits)); // waits too: it might be a guess
    EXPECT_EQ(waits, std::vector<milliseconds>{milliseconds(60000)});
    EXPECT_EQ(accessCodeWait(), milliseconds(0));
    waits.clear();
    EXPECT_FALSE(check(QStringLiteral("4758"), waits));
    EXPECT_TRUE(waits.empty());
}
