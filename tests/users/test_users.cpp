// The bakery's users in its data (the SQLite files, and the server in the program's run
// there): the first user, unique logins, the last administrator, passwords kept only as
// salted slow hashes, and the login with its slowing and its log.

#include "data/actor.h"
#include "data/store.h"
#include "users/login.h"
#include "users/password.h"
#include "users/users.h"
#include "work_dir.h"

#include <QSysInfo>
#include <chrono>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <vector>

using namespace lurm;
using namespace lurm::test;
using users::Refusal;
using users::User;

namespace {

const QString adminPassword = QStringLiteral("Хлеб-2027-утро");
const QString operatorPassword = QStringLiteral("batons-and-rolls");

User user(const char* login, Role role, bool active = true) {
    return {QString::fromUtf8(login), QStringLiteral("Иванова Анна Петровна"), role, active};
}

Refusal added(const User& u, const QString& password) {
    return users::addUser(u, password).refusal;
}

// The stored record of a user, read as any program of the machine could read it.
Record storedUser(const QString& login) {
    Store& store = Store::instance();
    const bool wasOpen = store.isOpen(Table::Polzovat);
    if (!wasOpen) {
        EXPECT_EQ(store.open(Table::Polzovat), 0);
    }
    Record r(Table::Polzovat);
    r.setText(POL::LOGIN, login);
    EXPECT_EQ(store.get(r, POL::LOGIN_KEY), 0);
    if (!wasOpen) {
        EXPECT_EQ(store.close(Table::Polzovat), 0);
    }
    return r;
}

users::LoginResult logIn(const QString& login, QString password) {
    return QCoro::waitFor(users::logIn(login, password));
}

// The messages of the log while it lives.
class LogCapture {
public:
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::keep); }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    static QStringList& lines() {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
        lines() << QString::fromLatin1(context.category) + QLatin1String(": ") + message;
    }
    QtMessageHandler m_previous = nullptr;
};

class Users : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(added(user("admin", Role::Administrator), adminPassword), Refusal::None);
        ASSERT_EQ(added(user("oper", Role::Operator), operatorPassword), Refusal::None);
    }
    WorkDir dir;
};

} // namespace

// A bakery from before users has no users table; the first user must administer it, and
// with it the bakery has users.
TEST(FirstUser, TheFirstUserIsAnActiveAdministratorAndSwitchesTheBakeryToLogins) {
    WorkDir dir;
    bool any = true;
    EXPECT_EQ(users::hasUsers(any), 0);
    EXPECT_FALSE(any);
    EXPECT_FALSE(users::bakeryHasUsers());
    EXPECT_EQ(added(user("oper", Role::Operator), operatorPassword),
              Refusal::FirstMustBeAdministrator);
    EXPECT_EQ(added(user("admin", Role::Administrator, false), adminPassword),
              Refusal::FirstMustBeAdministrator);
    EXPECT_FALSE(users::bakeryHasUsers());
    EXPECT_EQ(added(user("admin", Role::Administrator), QStringLiteral("short")),
              Refusal::ShortPassword);
    EXPECT_FALSE(users::bakeryHasUsers());
    EXPECT_EQ(added(user("admin", Role::Administrator), adminPassword), Refusal::None);
    EXPECT_TRUE(users::bakeryHasUsers());
    EXPECT_EQ(added(user("oper", Role::Operator), operatorPassword), Refusal::None);
}

// One login is one user whatever its letter case, held by the database itself: a second
// record of it is refused even when written past the users' own check.
TEST_F(Users, ALoginIsOneUserWhateverItsLetterCase) {
    EXPECT_EQ(added(user("ADMIN", Role::Viewer), operatorPassword), Refusal::LoginTaken);
    EXPECT_EQ(added(user("Admin ", Role::Viewer), operatorPassword), Refusal::LoginTaken);
    EXPECT_EQ(users::changeUser(QStringLiteral("oper"), user("Admin", Role::Operator), {}).refusal,
              Refusal::LoginTaken);

    Store& store = Store::instance();
    ASSERT_EQ(store.open(Table::Polzovat), 0);
    Record twin = storedUser(QStringLiteral("admin"));
    twin.setIdentity(0, 0);
    twin.setText(POL::LOGIN, QStringLiteral("aDmIn"));
    EXPECT_EQ(store.add(twin).code, Err::DuplicateKey);
    EXPECT_EQ(store.close(Table::Polzovat), 0);

    std::vector<User> all;
    ASSERT_EQ(users::readUsers(all), 0);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].login, QStringLiteral("admin"));
    EXPECT_EQ(all[1].login, QStringLiteral("oper"));
}

// Someone must always be able to manage the users: the last active administrator can be
// neither switched off nor given another role; with a second one, either can.
TEST_F(Users, TheLastActiveAdministratorStays) {
    const QString admin = QStringLiteral("admin");
    EXPECT_EQ(users::changeUser(admin, user("admin", Role::Administrator, false), {}).refusal,
              Refusal::LastAdministrator);
    EXPECT_EQ(users::changeUser(admin, user("admin", Role::SeniorOperator), {}).refusal,
              Refusal::LastAdministrator);
    EXPECT_EQ(
        users::changeUser(QStringLiteral("oper"), user("oper", Role::Administrator), {}).refusal,
        Refusal::None);
    EXPECT_EQ(users::changeUser(admin, user("admin", Role::Administrator, false), {}).refusal,
              Refusal::None);
    User found;
    QString hash;
    ASSERT_EQ(users::findUser(admin, found, hash), 0);
    EXPECT_FALSE(found.active);
    EXPECT_EQ(users::changeUser(QStringLiteral("nobody"), user("nobody", Role::Viewer), {}).refusal,
              Refusal::NoSuchUser);
}

// The table keeps a salted slow hash, never the password: yescrypt, another salt for the
// same password, and a change without a password keeps the hash.
TEST_F(Users, PasswordsAreKeptOnlyAsSaltedHashes) {
    ASSERT_EQ(added(user("second", Role::Operator), operatorPassword), Refusal::None);
    const Record first = storedUser(QStringLiteral("oper"));
    const Record second = storedUser(QStringLiteral("second"));
    const QString hash = first.text(POL::PAROL);
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$y$"))) << hash.toStdString();
    EXPECT_FALSE(hash.contains(operatorPassword));
    EXPECT_NE(hash, second.text(POL::PAROL));
    EXPECT_TRUE(users::passwordMatches(operatorPassword, hash));
    EXPECT_TRUE(users::passwordMatches(operatorPassword, second.text(POL::PAROL)));
    EXPECT_FALSE(users::passwordMatches(operatorPassword + QLatin1Char('x'), hash));
    EXPECT_FALSE(users::passwordMatches(operatorPassword, operatorPassword));
    EXPECT_FALSE(users::passwordMatches(QString(), QString()));

    User renamed = user("oper", Role::SeniorOperator);
    renamed.fullName = QStringLiteral("Петров Пётр");
    ASSERT_EQ(users::changeUser(QStringLiteral("oper"), renamed, {}).refusal, Refusal::None);
    const Record after = storedUser(QStringLiteral("oper"));
    EXPECT_EQ(after.text(POL::PAROL), hash);
    EXPECT_EQ(after.text(POL::ROL), QStringLiteral("Старший оператор"));
    ASSERT_EQ(users::changeUser(QStringLiteral("oper"), renamed, adminPassword).refusal,
              Refusal::None);
    EXPECT_TRUE(users::passwordMatches(adminPassword, storedUser("oper").text(POL::PAROL)));
}

// A right login makes the user the actor of the station, with their role; a wrong
// password, an unknown login and a switched off user are refused alike and change nothing.
TEST_F(Users, ALoginSetsTheActorWithTheRole) {
    const users::LoginResult wrong = logIn(QStringLiteral("oper"), adminPassword);
    EXPECT_FALSE(wrong.loggedIn);
    EXPECT_EQ(wrong.message, QStringLiteral("Неверное имя пользователя или пароль."));
    EXPECT_FALSE(logIn(QStringLiteral("nobody"), operatorPassword).loggedIn);
    EXPECT_EQ(currentActor().role, Role::Unrestricted);

    const users::LoginResult right = logIn(QStringLiteral("OPER"), operatorPassword);
    ASSERT_TRUE(right.loggedIn) << right.message.toStdString();
    EXPECT_EQ(currentActor().login, QStringLiteral("oper"));
    EXPECT_EQ(currentActor().role, Role::Operator);
    EXPECT_EQ(currentActor().station, QSysInfo::machineHostName());

    setCurrentActor({QString(), QSysInfo::machineHostName(), Role::Unrestricted, false});
    ASSERT_EQ(
        users::changeUser(QStringLiteral("oper"), user("oper", Role::Operator, false), {}).refusal,
        Refusal::None);
    const users::LoginResult off = logIn(QStringLiteral("oper"), operatorPassword);
    EXPECT_FALSE(off.loggedIn);
    EXPECT_EQ(currentActor().role, Role::Unrestricted);
}

// After three wrong logins in a row each further check first waits, twice as long each
// time up to a minute; the wait is awaited (the waiter sees it), and a right login ends
// the run. Every wrong login is logged with the station, the login only when it exists,
// and never the password.
TEST_F(Users, WrongLoginsAreSlowedAndLoggedWithoutThePassword) {
    std::vector<std::chrono::milliseconds> waits;
    users::setLoginWaiter([&waits](std::chrono::milliseconds wait) -> QCoro::Task<void> {
        waits.push_back(wait);
        co_return;
    });
    LogCapture log;
    const QString typedByMistake = QStringLiteral("batons-and-rolls-2");
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(
            logIn(i % 2 ? QStringLiteral("oper") : typedByMistake, adminPassword).loggedIn);
    using std::chrono::milliseconds;
    EXPECT_EQ(waits, (std::vector<milliseconds>{milliseconds(1000), milliseconds(2000),
                                                milliseconds(4000), milliseconds(8000),
                                                milliseconds(16000), milliseconds(32000)}));
    EXPECT_EQ(users::loginWait(), milliseconds(60000));
    EXPECT_TRUE(logIn(QStringLiteral("oper"), operatorPassword).loggedIn);
    EXPECT_EQ(users::loginWait(), milliseconds(0));

    const QStringList lines = LogCapture::lines();
    EXPECT_EQ(lines.filter(QStringLiteral("wrong password for oper")).size(), 4);
    EXPECT_EQ(lines.filter(QStringLiteral("no such user")).size(), 5);
    EXPECT_EQ(lines.filter(QSysInfo::machineHostName()).size(), 10);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("lurm.login: "))) << line.toStdString();
        EXPECT_FALSE(line.contains(adminPassword)) << line.toStdString();
        EXPECT_FALSE(line.contains(typedByMistake)) << line.toStdString();
        EXPECT_FALSE(line.contains(operatorPassword)) << line.toStdString();
    }
}
