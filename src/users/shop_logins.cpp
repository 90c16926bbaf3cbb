/*
 * Keeps the shops' site logins in SAJT: looks them up, issues them with a fresh password, blocks
 * them and checks them at login. Writes pass through inTransaction, which opens the table, begins,
 * runs the caller's lambda, and commits if the lambda's outcome counts as written, else rolls
 * back. A login check takes the same path, because a right password also stamps the login time.
 * readShopLogin opens the table without a transaction.
 */
#include "users/shop_logins.h"

#include "data/record.h"
#include "data/store.h"
#include "users/password.h"

#include <QRandomGenerator>
#include <functional>
#include <tuple>

namespace lurm::users {

namespace {

// How long a write of the logins waits for another station's write of them.
constexpr int loginsWaitMs = 5000;

// SAJT open for one read or write: opened (and created, in data from before it) unless a
// window holds it open already, and closed again afterwards if it was opened here.
class ShopLoginsUse {
public:
    // When the table is open already, m_opened stays false and m_error holds no failure, so the
    // destructor leaves the table to whoever opened it.
    ShopLoginsUse() {
        Store& store = Store::instance();
        if (store.isOpen(Table::Sajt))
            return;
        m_error = store.open(Table::Sajt);
        if (m_error.code == Err::FileNotFound) {
            m_error = store.create(Table::Sajt);
            if (!m_error.failed())
                m_error = store.open(Table::Sajt);
        }
        m_opened = !m_error.failed();
    }
    ~ShopLoginsUse() {
        Store& store = Store::instance();
        if (m_opened && !store.inTransaction())
            std::ignore = store.close(Table::Sajt);
    }
    // A copy would close the same table a second time.
    ShopLoginsUse(const ShopLoginsUse&) = delete;
    ShopLoginsUse& operator=(const ShopLoginsUse&) = delete;
    const StoreError& error() const { return m_error; }

private:
    StoreError m_error;
    bool m_opened = false;
};

// `key` and `field` must belong together, as MAG_KEY with MAGAZIN or LOGIN_KEY with LOGIN: the
// value is put into `into`, and get() then searches by that key and fills the same record.
StoreError findBy(int key, int field, const QString& value, Record& into) {
    into.setText(field, value.trimmed());
    return Store::instance().get(into, key);
}

// A hash of no login's password: checking a login that does not exist against it takes as
// long as checking one that does, so that the time of an answer tells no login apart.
const QString& decoyHash() {
    // Made at the first call and kept for the process, so later checks of unknown logins spend
    // time on the comparison alone and not on making a hash.
    static const QString hash = hashPassword(newShopPassword());
    return hash;
}

// The hash is left out on purpose: callers outside get the login's state without PAROL.
ShopLogin loginOf(const Record& r) {
    return {r.text(SAJ::MAGAZIN).trimmed(), r.text(SAJ::LOGIN).trimmed(), r.number(SAJ::BLOK) != 0,
            r.decimal(SAJ::VHOD).units()};
}

ShopLoginOutcome failure(const StoreError& e) {
    return {ShopLoginRefusal::Store, e};
}

ShopLoginOutcome inTransaction(const std::function<ShopLoginOutcome()>& work) {
    // Declared before begin(), so it is destroyed after the commit or rollback, when its
    // destructor may close the table.
    const ShopLoginsUse use;
    if (use.error().failed())
        return failure(use.error());
    Store& store = Store::instance();
    if (StoreError e = store.begin({Table::Sajt}, loginsWaitMs); e.failed())
        return failure(e);
    ShopLoginOutcome outcome = work();
    // Any refusal undoes the work, including one a lambda returns merely to stop early.
    if (!outcome.written()) {
        std::ignore = store.rollback();
        return outcome;
    }
    // A failed commit replaces the good outcome, so written() is true for a caller just when the
    // data was committed.
    if (StoreError e = store.commit(); e.failed())
        return failure(e);
    return outcome;
}

ShopLoginOutcome written(const StoreError& e) {
    if (e.code == Err::DuplicateKey)
        return {ShopLoginRefusal::LoginTaken, {}};
    return e.failed() ? failure(e) : ShopLoginOutcome{};
}

} // namespace

// A shop without a login is no error: the result is then an empty `out` with no failure, and a
// caller tells the two apart by `out`.
StoreError readShopLogin(const QString& shop, std::optional<ShopLogin>& out) {
    out.reset();
    const ShopLoginsUse use;
    if (use.error().failed())
        return use.error();
    Record r(Table::Sajt);
    const StoreError e = findBy(SAJ::MAG_KEY, SAJ::MAGAZIN, shop, r);
    if (e.code == Err::RecordNotFound)
        return {};
    if (!e.failed())
        out = loginOf(r);
    return e;
}

QString shopLoginRefusalText(const ShopLoginOutcome& outcome) {
    switch (outcome.refusal) {
    case ShopLoginRefusal::None:
        return {};
    case ShopLoginRefusal::BlankLogin:
        return QStringLiteral("Введите логин: до 20 букв и цифр");
    case ShopLoginRefusal::LoginTaken:
        return QStringLiteral("Этот логин уже занят другим магазином");
    case ShopLoginRefusal::NoSuchLogin:
        return QStringLiteral("У магазина нет доступа через сайт");
    case ShopLoginRefusal::NoHash:
        return QStringLiteral("Не удалось создать пароль");
    case ShopLoginRefusal::Store:
        return describe(outcome.error);
    }
    return {};
}

QString newShopPassword() {
    // No 0/O, 1/l/I: a password read out over the phone is typed right.
    static const QString letters =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    // bounded() excludes its upper limit, so with 56 letters the index runs from 0 to 55.
    for (int i = 0; i < 12; ++i)
        password += letters[int(QRandomGenerator::system()->bounded(quint32(letters.size())))];
    return password;
}

// `password` is emptied at once and filled after the commit, so the clerk is not shown a password
// that was not stored.
ShopLoginOutcome giveShopLogin(const QString& shop, const QString& login, QString& password) {
    password.clear();
    const QString name = login.trimmed();
    if (name.isEmpty() || !fitsTextField(name, 20) || name.contains(QLatin1Char(' ')))
        return {ShopLoginRefusal::BlankLogin, {}};
    QString fresh = newShopPassword();
    // Hashed before the transaction begins, so the slow hash does not keep other stations waiting
    // for the table.
    const QString hash = hashPassword(fresh);
    if (hash.isEmpty())
        return {ShopLoginRefusal::NoHash, {}};
    const ShopLoginOutcome outcome = inTransaction([&]() -> ShopLoginOutcome {
        Record r(Table::Sajt);
        const StoreError found = findBy(SAJ::MAG_KEY, SAJ::MAGAZIN, shop, r);
        if (found.failed() && found.code != Err::RecordNotFound)
            return failure(found);
        // Another shop's login, whatever its letter case: refused before the database says it.
        Record same(Table::Sajt);
        const StoreError taken = findBy(SAJ::LOGIN_KEY, SAJ::LOGIN, name, same);
        // Finding the shop's own record under this name is no clash: a shop may keep its login and
        // just get a new password.
        if (!taken.failed() && foldKey(same.text(SAJ::MAGAZIN)) != foldKey(shop))
            return {ShopLoginRefusal::LoginTaken, {}};
        if (taken.failed() && taken.code != Err::RecordNotFound)
            return failure(taken);
        // VHOD is not set here, so a shop that already had a login keeps its last login time.
        r.setText(SAJ::MAGAZIN, shop.trimmed());
        r.setText(SAJ::LOGIN, name);
        r.setText(SAJ::PAROL, hash);
        r.setNumber(SAJ::BLOK, 0);
        return written(found.code == Err::RecordNotFound ? Store::instance().add(r)
                                                         : Store::instance().put(r));
    });
    if (outcome.written())
        password = std::move(fresh);
    return outcome;
}

// The record is written back with BLOK alone changed. The hash stays, so after unblocking the old
// password works again.
ShopLoginOutcome blockShopLogin(const QString& shop, bool blocked) {
    return inTransaction([&]() -> ShopLoginOutcome {
        Record r(Table::Sajt);
        const StoreError found = findBy(SAJ::MAG_KEY, SAJ::MAGAZIN, shop, r);
        if (found.code == Err::RecordNotFound)
            return {ShopLoginRefusal::NoSuchLogin, {}};
        if (found.failed())
            return failure(found);
        r.setNumber(SAJ::BLOK, blocked ? 1 : 0);
        return written(Store::instance().put(r));
    });
}

// The answer comes by two ways: the outcome tells success and store failure, while `check` tells
// Wrong from Blocked. NoSuchLogin inside the lambda serves to roll back and is not passed on.
ShopLoginCheck checkShopLogin(const QString& login, const QString& password, std::int64_t nowMs,
                              ShopLogin& out) {
    if (login.trimmed().isEmpty() || !fitsTextField(login.trimmed(), 20))
        return ShopLoginCheck::Wrong;
    ShopLoginCheck check = ShopLoginCheck::Wrong;
    const ShopLoginOutcome outcome = inTransaction([&]() -> ShopLoginOutcome {
        Record r(Table::Sajt);
        const StoreError found = findBy(SAJ::LOGIN_KEY, SAJ::LOGIN, login, r);
        if (found.code == Err::RecordNotFound) {
            std::ignore = passwordMatches(password, decoyHash());
            return {ShopLoginRefusal::NoSuchLogin, {}};
        }
        if (found.failed())
            return failure(found);
        if (!passwordMatches(password, r.text(SAJ::PAROL).trimmed()))
            return {ShopLoginRefusal::NoSuchLogin, {}};
        // Looked at after the password, so that Blocked is told just to somebody who knows the
        // password; others get Wrong.
        if (r.number(SAJ::BLOK) != 0) {
            check = ShopLoginCheck::Blocked;
            return {ShopLoginRefusal::NoSuchLogin, {}};
        }
        r.setDecimal(SAJ::VHOD, Decimal::fromUnits(nowMs, 0));
        // Taken after VHOD is set, so `out` carries `nowMs`. The write may still fail, so `out`
        // counts only with LoggedIn.
        out = loginOf(r);
        return written(Store::instance().put(r));
    });
    if (outcome.written())
        return ShopLoginCheck::LoggedIn;
    if (outcome.refusal == ShopLoginRefusal::Store)
        return ShopLoginCheck::Failed;
    return check;
}

} // namespace lurm::users
