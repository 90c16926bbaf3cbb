#include "users/login.h"

#include "data/store_error.h"
#include "users/password.h"
#include "users/users.h"

#include <QLoggingCategory>
#include <algorithm>
#include <qcoro/qcorotimer.h>
#include <utility>

namespace lurm::users {

namespace {

Q_LOGGING_CATEGORY(loginLog, "lurm.login")

// Wrong logins in a row that are checked at once; from the next one on, each check waits
// first, twice as long as the one before, up to the longest wait.
constexpr int wrongLoginsWithoutWait = 3;
constexpr std::chrono::milliseconds firstWait{1000};
constexpr std::chrono::milliseconds longestWait{60000};

const QString wrongText = QStringLiteral("Неверное имя пользователя или пароль.");

int& wrongLoginsInARow() {
    static int wrong = 0;
    return wrong;
}

LoginWaiter& waiter() {
    static LoginWaiter wait;
    return wait;
}

QCoro::Task<void> sleep(std::chrono::milliseconds wait) {
    co_await QCoro::sleepFor(wait);
}

// Overwrites the characters of `text` where it holds them alone, then empties it.
void forget(QString& text) {
    if (text.isDetached())
        std::fill(text.begin(), text.end(), QChar(u' '));
    text.clear();
}

LoginResult refused(const QString& why) {
    ++wrongLoginsInARow();
    return {false, why, {}};
}

// The check itself, once any wait is over.
LoginResult check(const QString& login, const QString& password) {
    const QString station = currentActor().station;
    User user;
    QString hash;
    const StoreError found = findUser(login, user, hash);
    if (found.code == Err::RecordNotFound) {
        qCWarning(loginLog).noquote() << "wrong login at station" << station << "(no such user)";
        return refused(wrongText);
    }
    if (found.failed()) {
        qCWarning(loginLog).noquote() << "login at station" << station
                                      << "failed: the users could not be read:" << describe(found);
        return {false,
                QStringLiteral("Не удалось прочитать пользователей: %1").arg(describe(found)),
                {}};
    }
    if (!passwordMatches(password, hash)) {
        qCWarning(loginLog).noquote()
            << "wrong password for" << user.login << "at station" << station;
        return refused(wrongText);
    }
    if (!user.active) {
        qCWarning(loginLog).noquote()
            << "login of switched off user" << user.login << "at station" << station;
        return refused(QStringLiteral("Пользователь «%1» отключён.").arg(user.login));
    }
    wrongLoginsInARow() = 0;
    qCInfo(loginLog).noquote() << user.login << "logged in at station" << station;
    return {true, {}, Actor{user.login, station, user.role, false}};
}

} // namespace

std::chrono::milliseconds loginWait() {
    const int beyond = wrongLoginsInARow() - wrongLoginsWithoutWait;
    if (beyond < 0)
        return std::chrono::milliseconds{0};
    std::chrono::milliseconds wait = firstWait;
    for (int i = 0; i < beyond && wait < longestWait; ++i)
        wait *= 2;
    return std::min(wait, longestWait);
}

QCoro::Task<LoginResult> logIn(QString login, QString& password) {
    // Taken out of the caller's hands at once: nothing else holds it while the check waits.
    QString typed = std::exchange(password, QString());
    if (const std::chrono::milliseconds wait = loginWait(); wait.count() > 0) {
        QCoro::Task<void> waited = waiter() ? waiter()(wait) : sleep(wait);
        co_await waited;
    }
    LoginResult result = check(login, typed);
    forget(typed);
    if (result.loggedIn)
        setCurrentActor(result.actor);
    co_return result;
}

void setLoginWaiter(LoginWaiter wait) {
    waiter() = std::move(wait);
}

void forgetWrongLogins() {
    wrongLoginsInARow() = 0;
}

} // namespace lurm::users
