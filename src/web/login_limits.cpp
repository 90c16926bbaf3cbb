/*
 * Counts wrong logins in a sliding window and turns the count into a wait or a refusal. Logins and
 * addresses share one hash of time queues, kept apart by a key prefix. The times must come from
 * one clock that does not run backwards, since old entries are dropped from the front only.
 */
#include "web/login_limits.h"

#include "data/record.h"

#include <algorithm>

namespace lurm::web {

namespace {

QString loginKey(const QString& login) {
    return QStringLiteral("l:") + foldKey(login.trimmed());
}

QString addressKey(const QString& address) {
    return QStringLiteral("a:") + address;
}

} // namespace

int LoginLimits::recent(const QString& key, std::int64_t nowMs) {
    auto it = m_wrong.find(key);
    if (it == m_wrong.end())
        return 0;
    while (!it->empty() && nowMs - it->front() > windowMs)
        it->pop_front();
    const int count = int(it->size());
    if (count == 0)
        m_wrong.erase(it);
    return count;
}

std::int64_t LoginLimits::waitBeforeCheck(const QString& login, const QString& address,
                                          std::int64_t nowMs) {
    const int wrong = recent(loginKey(login), nowMs);
    if (wrong >= refusedFrom || recent(addressKey(address), nowMs) >= refusedFromAddress)
        return -1;
    if (wrong < freeAttempts)
        return 0;
    // With 3 wrong logins the wait is 1000 ms, with 5 it is 4000, and with 8 the 32000 is cut to
    // 30000.
    return std::min<std::int64_t>(longestWaitMs, std::int64_t(1000) << (wrong - freeAttempts));
}

void LoginLimits::noteWrong(const QString& login, const QString& address, std::int64_t nowMs) {
    m_wrong[loginKey(login)].push_back(nowMs);
    m_wrong[addressKey(address)].push_back(nowMs);
}

void LoginLimits::noteRight(const QString& login) {
    m_wrong.remove(loginKey(login));
}

} // namespace lurm::web
