#include "shell/access_code.h"

#include "data/bakery_settings.h"
#include "data/record.h"
#include "shell/settings.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <algorithm>
#include <optional>
#include <qcoro/qcorotimer.h>
#include <tuple>
#include <utility>

namespace lurm {

namespace {

const QString group = QStringLiteral("AccessCode");
const QString saltKey = QStringLiteral("Salt");
const QString hashKey = QStringLiteral("Hash");
const QString iterationsKey = QStringLiteral("Iterations");

constexpr int hashLength = 32; // bytes of PBKDF2-HMAC-SHA256 output kept
constexpr int saltLength = 16;
// About a fifth of a second per check here: checks happen once per opened list, while
// trying every short code one by one takes hours. The only count this application writes
// (and the delivered code's): a settings file with any other count has been written by
// someone else, and a count far above it would hold every check for an hour.
constexpr int iterationsForNewCodes = 100000;

// Wrong codes in a row that are checked at once; from the next one on, each check waits
// first, twice as long as the one before, up to the longest wait. Four digits then take
// days to try through.
constexpr int wrongCodesWithoutWait = 3;
constexpr std::chrono::milliseconds firstWait{1000};
constexpr std::chrono::milliseconds longestWait{60000};

struct HashedCode {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

// The code the application is delivered with, by its hash only.
HashedCode deliveredCode() {
    return {QByteArray::fromHex("93b78609a3649b8b76c68ec0859a499f"),
            QByteArray::fromHex("5387108b635762857fe5e63cfe0faeef222cb03fca8a5dab194a35d2f7ad72a4"),
            100000};
}

QByteArray derive(const QString& code, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUtf8(), salt,
                                              iterations, hashLength);
}

// Compares in a time that does not depend on where the first difference lies.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// The code's settings as the bakery's settings table holds them (absent ones null).
struct StoredEntries {
    QString salt, hash, iterations;
};

QString settingName(const QString& key) {
    return group + QLatin1Char('/') + key;
}

StoredEntries readEntries() {
    SettingValues values;
    std::ignore = readBakerySettings(values); // unreadable: the delivered code applies
    const auto value = [&values](const QString& key) {
        const auto held = values.find(settingName(key));
        return held == values.end() ? QString() : held->second;
    };
    return {value(saltKey), value(hashKey), value(iterationsKey)};
}

// The code the bakery has set, or nullopt when it has set none (or an entry that cannot
// be a hash, which counts as none).
std::optional<HashedCode> storedCode() {
    const StoredEntries entries = readEntries();
    HashedCode code;
    code.salt = QByteArray::fromHex(entries.salt.toLatin1());
    code.hash = QByteArray::fromHex(entries.hash.toLatin1());
    bool numeric = false;
    code.iterations = entries.iterations.toInt(&numeric);
    if (!numeric || code.iterations != iterationsForNewCodes || code.salt.isEmpty() ||
        code.hash.size() != hashLength)
        return std::nullopt;
    return code;
}

HashedCode currentCode() {
    return storedCode().value_or(deliveredCode());
}

// No code typed is kept to answer a later check from: every check derives the hash anew.
bool matches(const QString& code, const HashedCode& against) {
    return sameBytes(derive(code, against.salt, against.iterations), against.hash);
}

int& wrongCodesInARow() {
    static int wrong = 0;
    return wrong;
}

AccessCodeWaiter& waiter() {
    static AccessCodeWaiter wait;
    return wait;
}

QCoro::Task<void> sleep(std::chrono::milliseconds wait) {
    co_await QCoro::sleepFor(wait);
}

// Overwrites the characters of `code` where it holds them alone, then empties it.
void forget(QString& code) {
    if (!code.isDetached()) {
        code.clear();
        return;
    }
    std::fill(code.begin(), code.end(), QChar(u' '));
    code.clear();
}

QByteArray newSalt() {
    QByteArray salt(saltLength, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& byte : salt)
        byte = static_cast<char>(random->generate() & 0xff);
    return salt;
}

// The salt, the hash and the count change together, in one transaction: a station never
// reads the salt of one code with the hash of another.
bool write(const HashedCode& code) {
    const SettingValues entries{{settingName(saltKey), QString::fromLatin1(code.salt.toHex())},
                                {settingName(hashKey), QString::fromLatin1(code.hash.toHex())},
                                {settingName(iterationsKey), QString::number(code.iterations)}};
    return !writeBakerySettings(entries).failed();
}

} // namespace

bool storedAccessCodeIsDamaged() {
    const StoredEntries entries = readEntries();
    const bool present =
        !entries.salt.isNull() || !entries.hash.isNull() || !entries.iterations.isNull();
    return present && !storedCode();
}

bool accessCodeMatches(const QString& parol) {
    return matches(trimmedRight(parol), currentCode());
}

std::chrono::milliseconds accessCodeWait() {
    const int beyond = wrongCodesInARow() - wrongCodesWithoutWait;
    if (beyond < 0)
        return std::chrono::milliseconds{0};
    std::chrono::milliseconds wait = firstWait;
    for (int i = 0; i < beyond && wait < longestWait; ++i)
        wait *= 2;
    return std::min(wait, longestWait);
}

QCoro::Task<bool> checkAccessCode(QString& typed) {
    // Taken out of the caller's hands at once: nothing else holds it while the check waits.
    QString code = std::exchange(typed, QString());
    // No code is blank: nothing typed is no guess, and neither checked nor counted.
    if (trimmedRight(code).isEmpty())
        co_return false;
    if (const std::chrono::milliseconds wait = accessCodeWait(); wait.count() > 0) {
        QCoro::Task<void> waited = waiter() ? waiter()(wait) : sleep(wait);
        co_await waited;
    }
    const bool right = accessCodeMatches(code);
    forget(code);
    wrongCodesInARow() = right ? 0 : wrongCodesInARow() + 1;
    co_return right;
}

void setAccessCodeWaiter(AccessCodeWaiter wait) {
    waiter() = std::move(wait);
}

void forgetWrongAccessCodes() {
    wrongCodesInARow() = 0;
}

bool isValidAccessCode(const QString& code) {
    const QString kept = trimmedRight(code);
    return !kept.isEmpty() && kept.size() <= accessCodeMaxLength && fitsWindows1251(kept);
}

bool changeAccessCode(const QString& current, const QString& next) {
    if (!isValidAccessCode(next) || !accessCodeMatches(current))
        return false;
    HashedCode code;
    code.salt = newSalt();
    code.iterations = iterationsForNewCodes;
    code.hash = derive(trimmedRight(next), code.salt, code.iterations);
    return write(code);
}

} // namespace lurm
