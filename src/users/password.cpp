#include "users/password.h"

#include <QByteArray>
#include <crypt.h>
#include <memory>

namespace lurm::users {

namespace {

// yescrypt at libcrypt's default cost.
constexpr const char* method = "$y$";

// Compares in a time that does not depend on where the first difference lies.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// The hash of `password` with the method, cost and salt of `setting`; empty on failure.
QByteArray derive(const QString& password, const QByteArray& setting) {
    // The working memory of libcrypt is large (tens of kilobytes): never on the stack.
    auto data = std::make_unique<crypt_data>();
    const QByteArray phrase = password.toUtf8();
    const char* out = crypt_rn(phrase.constData(), setting.constData(), data.get(), sizeof *data);
    // A failure gives null or a text starting with '*', which is no hash.
    if (!out || out[0] == '*')
        return {};
    QByteArray hash(out);
    // The working copy of the password and its hash go with the memory.
    explicit_bzero(data.get(), sizeof *data);
    return hash;
}

} // namespace

bool isAcceptablePassword(const QString& password) {
    return password.size() >= shortestPassword;
}

QString hashPassword(const QString& password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes given: libcrypt takes them from the system's random source.
    if (!crypt_gensalt_rn(method, 0, nullptr, 0, setting, sizeof setting))
        return {};
    return QString::fromLatin1(derive(password, QByteArray(setting)));
}

bool passwordMatches(const QString& password, const QString& hash) {
    const QByteArray stored = hash.trimmed().toLatin1();
    if (!stored.startsWith(method))
        return false;
    const QByteArray derived = derive(password, stored);
    return !derived.isEmpty() && sameBytes(derived, stored);
}

} // namespace lurm::users
