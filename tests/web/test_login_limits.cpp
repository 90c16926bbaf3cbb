// The limits on logins of the ordering pages, on a clock of the test's own: when a login
// waits, when it is refused, and when it is free again.

#include "web/login_limits.h"

#include <gtest/gtest.h>

using lurm::web::LoginLimits;

namespace {

const QString address = QStringLiteral("192.0.2.1");

TEST(LoginLimits, WrongLoginsOfALoginAreSlowedThenRefusedUntilTheWindowHasPassed) {
    LoginLimits limits;
    std::int64_t now = 1000000;
    const std::int64_t expected[] = {0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000, -1};
    for (std::int64_t wait : expected) {
        EXPECT_EQ(limits.waitBeforeCheck(QStringLiteral("Vesna"), address, now), wait);
        limits.noteWrong(QStringLiteral("vesna"), address, now); // one login whatever its case
        now += 1000;
    }
    // Another login from another address is not slowed by them.
    EXPECT_EQ(limits.waitBeforeCheck(QStringLiteral("zarja"), QStringLiteral("192.0.2.2"), now), 0);
    // Once the window has passed since the wrong ones, the login is free again.
    EXPECT_EQ(limits.waitBeforeCheck(QStringLiteral("vesna"), address, now + LoginLimits::windowMs),
              0);
}

TEST(LoginLimits, AnAddressTryingManyLoginsIsRefusedAndARightLoginClearsOnlyItsOwnCount) {
    LoginLimits limits;
    for (int i = 0; i < LoginLimits::refusedFromAddress; ++i)
        limits.noteWrong(QStringLiteral("guess%1").arg(i), address, 0);
    EXPECT_EQ(limits.waitBeforeCheck(QStringLiteral("vesna"), address, 1), -1);
    EXPECT_EQ(limits.waitBeforeCheck(QStringLiteral("vesna"), QStringLiteral("192.0.2.9"), 1), 0);
    LoginLimits own;
    for (int i = 0; i < 5; ++i)
        own.noteWrong(QStringLiteral("vesna"), address, 0);
    own.noteRight(QStringLiteral("VESNA"));
    EXPECT_EQ(own.waitBeforeCheck(QStringLiteral("vesna"), address, 1), 0);
}

} // namespace
