#pragma once
// The sessions of the shops logged in to the ordering pages, kept in the server's memory
// only: an id of 32 random bytes (the session cookie), the shop it belongs to, and a token
// of its own that every form of the session carries back (against forms posted from
// another site). A session ends after `idleLimit` without a request and after `lifeLimit`
// in all, and at log out; a new id is made at every login.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace lurm::web {

struct Session {
    QByteArray id;
    QByteArray formToken;
    QString shop;
    QString login;
    std::int64_t startedMs = 0;
    std::int64_t lastSeenMs = 0;
};

class Sessions {
public:
    static constexpr std::int64_t idleLimitMs = 30 * 60 * 1000;
    static constexpr std::int64_t lifeLimitMs = 12 * 60 * 60 * 1000;

    // A new session of `shop` at `nowMs`.
    const Session& start(const QString& shop, const QString& login, std::int64_t nowMs);
    // The session with `id`, alive at `nowMs` (and then seen now); none once expired, which
    // ends it.
    const Session* find(const QByteArray& id, std::int64_t nowMs);
    void end(const QByteArray& id);
    // Ends every session that has expired at `nowMs`.
    void forgetExpired(std::int64_t nowMs);
    int count() const { return int(m_sessions.size()); }

private:
    QHash<QByteArray, Session> m_sessions;
};

// `bytes` random bytes from the system's source, as URL-safe base64 without padding.
QByteArray randomToken(int bytes = 32);

// Whether two tokens are the same, in a time that does not tell how much of them agrees.
bool sameToken(const QByteArray& a, const QByteArray& b);

} // namespace lurm::web
