/*
 * Keeps logged-in sessions in a hash by id and makes the random tokens that name them. Expiry is
 * checked on lookup, and start() also sweeps out sessions nobody came back for. What start() and
 * find() return points into the hash, so use it before sessions are added or removed.
 */
#include "web/sessions.h"

#include <QRandomGenerator>
#include <vector>

namespace lurm::web {

QByteArray randomToken(int bytes) {
    std::vector<quint32> words(std::size_t((bytes + 3) / 4));
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray raw(reinterpret_cast<const char*>(words.data()), bytes);
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool sameToken(const QByteArray& a, const QByteArray& b) {
    // Two empty tokens do not match, so a missing token cannot pass by equalling another missing
    // one.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char differ = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

const Session& Sessions::start(const QString& shop, const QString& login, std::int64_t nowMs) {
    forgetExpired(nowMs);
    Session s{randomToken(), randomToken(), shop, login, nowMs, nowMs};
    return *m_sessions.insert(s.id, s);
}

const Session* Sessions::find(const QByteArray& id, std::int64_t nowMs) {
    auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return nullptr;
    if (nowMs - it->lastSeenMs > idleLimitMs || nowMs - it->startedMs > lifeLimitMs) {
        m_sessions.erase(it);
        return nullptr;
    }
    // Only the idle limit is pushed back; startedMs stays, so steady use still ends at the life
    // limit.
    it->lastSeenMs = nowMs;
    return &*it;
}

void Sessions::end(const QByteArray& id) {
    m_sessions.remove(id);
}

void Sessions::forgetExpired(std::int64_t nowMs) {
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (nowMs - it->lastSeenMs > idleLimitMs || nowMs - it->startedMs > lifeLimitMs)
            it = m_sessions.erase(it);
        else
            ++it;
    }
}

} // namespace lurm::web
