// The sessions of the ordering pages on a clock of the test's own: ids and tokens that are
// long and random, sessions that end when idle or old, and tokens compared whole.

#include "web/sessions.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace lurm::web;

namespace {

TEST(Sessions, EndWhenIdleOrOldAndAtLogOut) {
    Sessions sessions;
    const QByteArray idle = sessions.start(QStringLiteral("Весна"), QStringLiteral("vesna"), 0).id;
    EXPECT_NE(sessions.find(idle, Sessions::idleLimitMs - 1), nullptr);
    EXPECT_EQ(sessions.find(idle, 2 * Sessions::idleLimitMs), nullptr);
    // Kept busy, a session still ends at its life limit.
    const QByteArray busy = sessions.start(QStringLiteral("Весна"), QStringLiteral("vesna"), 0).id;
    std::int64_t now = 0;
    for (; now < Sessions::lifeLimitMs; now += Sessions::idleLimitMs / 2)
        ASSERT_NE(sessions.find(busy, now), nullptr);
    EXPECT_EQ(sessions.find(busy, now + 1), nullptr);
    const QByteArray ended =
        sessions.start(QStringLiteral("Заря"), QStringLiteral("zarja"), now).id;
    sessions.end(ended);
    EXPECT_EQ(sessions.find(ended, now), nullptr);
}

TEST(Sessions, IdsAndTokensAreRandomAndComparedWhole) {
    QSet<QByteArray> seen;
    for (int i = 0; i < 1000; ++i) {
        const QByteArray t = randomToken();
        EXPECT_EQ(t.size(), 43); // 32 bytes in base64
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 1000);
    const QByteArray token = randomToken();
    EXPECT_TRUE(sameToken(token, token));
    EXPECT_FALSE(sameToken(token, token.left(42)));
    EXPECT_FALSE(sameToken(QByteArray(), QByteArray()));
    QByteArray last = token;
    last[42] = last[42] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(sameToken(token, last));
}

} // namespace
