#pragma once
// How the ordering pages slow and stop guessing of passwords: wrong logins within the last
// `window` count, per login and per address. From a login's fourth wrong one on, each
// further attempt of that login waits 1, 2, 4 ... up to 30 s before it is checked; after
// `refusedFrom` wrong ones of a login, or `refusedFromAddress` from one address (many
// logins tried from one place), attempts are refused without a check until the window has
// passed. A right login clears its login's count, not its address's.

#include <QHash>
#include <QString>
#include <cstdint>
#include <deque>

namespace lurm::web {

class LoginLimits {
public:
    static constexpr std::int64_t windowMs = 15 * 60 * 1000;
    static constexpr int freeAttempts = 3;
    static constexpr int refusedFrom = 10;
    static constexpr int refusedFromAddress = 20;
    static constexpr std::int64_t longestWaitMs = 30 * 1000;

    // How long an attempt of `login` from `address` waits before it is checked at `nowMs`;
    // none (-1) when it is refused without a check.
    std::int64_t waitBeforeCheck(const QString& login, const QString& address, std::int64_t nowMs);
    void noteWrong(const QString& login, const QString& address, std::int64_t nowMs);
    void noteRight(const QString& login);

private:
    int recent(const QString& key, std::int64_t nowMs);
    QHash<QString, std::deque<std::int64_t>> m_wrong; // "l:" login or "a:" address
};

} // namespace lurm::web
