/*
 * Reads and changes the records of POLZOVAT and keeps the rules about them: one user per login, an
 * active administrator first and at least one kept. Changes run as a lambda inside inTransaction,
 * which opens the table, begins, and commits or rolls back by the Outcome returned, so the rules
 * are checked on the data being changed. Reads use UsersTableUse alone and take a missing table as
 * no users. Records become User values through userOf and go back through fill, while the password
 * hash travels apart, through setHash and findUser.
 */
#include "users/users.h"

#include "data/record.h"
#include "data/store.h"
#include "users/password.h"
#include "users/rights.h"

#include <functional>
#include <tuple>

namespace lurm::users {

namespace {

// How long a write of the users waits for another station's write of them.
constexpr int usersWaitMs = 5000;

// The users table open for one read or write: opened (and, in data from before users,
// created) unless a window holds it open already, and closed again afterwards if it was
// opened here. `create` false: a missing table is no error and stays missing.
class UsersTableUse {
public:
    // Leaves one of four states: open already (present, not opened here), opened here (both),
    // missing with `create` false (neither, no error), or failed (neither, with the error).
    // Callers therefore check error() first and present() after it.
    explicit UsersTableUse(bool create) {
        Store& store = Store::instance();
        if (store.isOpen(Table::Polzovat)) {
            m_present = true;
            return;
        }
        m_error = store.open(Table::Polzovat);
        if (m_error.code == Err::FileNotFound) {
            if (!create) {
                m_error = {};
                return;
            }
            m_error = store.create(Table::Polzovat);
            if (!m_error.failed())
                m_error = store.open(Table::Polzovat);
        }
        m_opened = m_present = !m_error.failed();
    }
    // Closes just what the constructor opened, and not while a transaction is running.
    ~UsersTableUse() {
        Store& store = Store::instance();
        if (m_opened && !store.inTransaction())
            std::ignore = store.close(Table::Polzovat);
    }
    UsersTableUse(const UsersTableUse&) = delete;
    UsersTableUse& operator=(const UsersTableUse&) = delete;

    const StoreError& error() const { return m_error; }
    bool present() const { return m_present; }

private:
    StoreError m_error;
    bool m_opened = false;
    bool m_present = false;
};

User userOf(const Record& r) {
    User u;
    u.login = r.text(POL::LOGIN);
    u.fullName = r.text(POL::FIO);
    // A role this system does not know gives no rights at all.
    u.role = rights::roleOfCaption(r.text(POL::ROL)).value_or(Role::Viewer);
    // An unknown role text also makes the user inactive, whatever AKTIV holds, so the Viewer
    // fallback above does not let them in.
    u.active = r.number(POL::AKTIV) != 0 && rights::roleOfCaption(r.text(POL::ROL)).has_value();
    return u;
}

// PAROL is not touched: changeUser relies on this to keep the old hash when no new password is
// given.
void fill(Record& r, const User& u) {
    r.setText(POL::LOGIN, u.login.trimmed());
    r.setText(POL::FIO, u.fullName.trimmed());
    r.setText(POL::ROL, rights::roleCaption(u.role));
    r.setNumber(POL::AKTIV, u.active ? 1 : 0);
}

// NoRecord is the normal end: with two users, next() succeeds twice, fails the third time, and the
// result is no error. With another failure, `out` holds the records read before it.
StoreError readAll(std::vector<Record>& out) {
    out.clear();
    View view(Table::Polzovat, POL::LOGIN_KEY);
    Record r(Table::Polzovat);
    StoreError e = view.set();
    while (!e.failed() && !(e = view.next(r)).failed())
        out.push_back(r);
    return e.code == Err::NoRecord ? StoreError{} : e;
}

// Cleared first, so nothing from an earlier use of `r` remains beside the login searched for. On
// success `r` is the whole record, ready to be altered and put back.
StoreError findRecord(const QString& login, Record& r) {
    r.clear();
    r.setText(POL::LOGIN, login.trimmed());
    return Store::instance().get(r, POL::LOGIN_KEY);
}

bool isActiveAdministrator(const Record& r) {
    const User u = userOf(r);
    return u.active && u.role == Role::Administrator;
}

// Whether, with `changed` written over the record at `position` (0: a new record), the
// bakery keeps an active administrator.
bool keepsAnAdministrator(const std::vector<Record>& all, std::int64_t position,
                          const Record& changed) {
    if (isActiveAdministrator(changed))
        return true;
    // The record at `position` is skipped because `all` still holds its old state. If row 3 is the
    // one active administrator and becomes an operator, `changed` does not count, row 3 is passed
    // over, and the answer is false.
    for (const Record& r : all)
        if (r.rowId() != position && isActiveAdministrator(r))
            return true;
    return false;
}

Outcome storeFailure(StoreError e) {
    return {Refusal::Store, std::move(e)};
}

// `r` serves here just to ask what the fields can hold; nothing is written into it. The login is
// judged first, so two bad values give BlankLogin.
Outcome checkValues(const Record& r, const User& u) {
    const QString login = u.login.trimmed();
    if (login.isEmpty() || !r.textFits(POL::LOGIN, login))
        return {Refusal::BlankLogin, {}};
    if (!r.textFits(POL::FIO, u.fullName.trimmed()))
        return {Refusal::BadFullName, {}};
    return {};
}

// Runs `work` in a transaction on the users table: committed whole, or rolled back.
// `create`: a missing table is made (for the first user); otherwise there is no user.
Outcome inTransaction(bool create, const std::function<Outcome()>& work) {
    // Must outlive the transaction: declared first, it is destroyed last, once commit or rollback
    // has ended.
    const UsersTableUse use(create);
    if (use.error().failed())
        return storeFailure(use.error());
    // Reached with `create` false alone, since otherwise the table is present or the error was
    // returned above.
    if (!use.present())
        return {Refusal::NoSuchUser, {}};
    Store& store = Store::instance();
    if (StoreError e = store.begin({Table::Polzovat}, usersWaitMs); e.failed())
        return storeFailure(e);
    Outcome outcome = work();
    if (!outcome.written()) {
        std::ignore = store.rollback();
        return outcome;
    }
    if (StoreError e = store.commit(); e.failed())
        return storeFailure(e);
    return outcome;
}

// Writes the password's hash into `r`; refused for a short one.
Outcome setHash(Record& r, const QString& password) {
    // `r` gets a new PAROL only when both checks pass; a refusal leaves it as it was.
    if (!isAcceptablePassword(password))
        return {Refusal::ShortPassword, {}};
    const QString hash = hashPassword(password);
    if (hash.isEmpty())
        return {Refusal::NoHash, {}};
    r.setText(POL::PAROL, hash);
    return {};
}

// A unique key refusal is another station's user of the same login, added meanwhile.
Outcome written(StoreError e) {
    if (e.code == Err::DuplicateKey)
        return {Refusal::LoginTaken, {}};
    if (e.failed())
        return storeFailure(std::move(e));
    return {};
}

} // namespace

// The password limit comes from shortestPassword, but 20 and 40 are written into the texts, while
// checkValues asks the record. If the field widths change, these texts must follow.
QString refusalText(const Outcome& outcome) {
    switch (outcome.refusal) {
    case Refusal::None:
        return {};
    case Refusal::BlankLogin:
        return QStringLiteral("Введите имя пользователя (до 20 знаков).");
    case Refusal::BadFullName:
        return QStringLiteral("Фамилия, имя и отчество не умещаются в 40 знаков.");
    case Refusal::LoginTaken:
        return QStringLiteral("Пользователь с таким именем уже есть.");
    case Refusal::NoSuchUser:
        return QStringLiteral("Такого пользователя нет.");
    case Refusal::ShortPassword:
        return QStringLiteral("Пароль должен быть не короче %1 знаков.").arg(shortestPassword);
    case Refusal::FirstMustBeAdministrator:
        return QStringLiteral("Первый пользователь пекарни должен быть администратором.");
    case Refusal::LastAdministrator:
        return QStringLiteral("Должен остаться хотя бы один действующий администратор.");
    case Refusal::NoHash:
        return QStringLiteral("Система не смогла зашифровать пароль.");
    case Refusal::Store:
        return QStringLiteral("Ошибка записи: %1").arg(describe(outcome.error));
    }
    return {};
}

StoreError hasUsers(bool& any) {
    any = false;
    // Without a store there is nothing to read, which counts as no users and no error.
    if (!Store::hasInstance())
        return {};
    const UsersTableUse use(false);
    // One return serves both cases: for a missing table error() holds no failure, and `any` is
    // still false.
    if (use.error().failed() || !use.present())
        return use.error();
    std::int64_t count = 0;
    const StoreError e = Store::instance().records(Table::Polzovat, count);
    any = count > 0;
    return e;
}

bool bakeryHasUsers() {
    bool any = false;
    // hasUsers() runs before the right side of || is read, so `any` is already filled in there.
    return hasUsers(any).failed() || any;
}

StoreError readUsers(std::vector<User>& out) {
    out.clear();
    const UsersTableUse use(false);
    if (use.error().failed() || !use.present())
        return use.error();
    std::vector<Record> records;
    const StoreError e = readAll(records);
    // Also done after a failure, so the caller may get part of the users along with the error.
    for (const Record& r : records)
        out.push_back(userOf(r));
    return e;
}

StoreError findUser(const QString& login, User& user, QString& hash) {
    hash.clear();
    const UsersTableUse use(false);
    if (use.error().failed())
        return use.error();
    // The same code as for an unknown login, so a caller needs no separate case for data without
    // the table. `user` is left unchanged on failure, while `hash` is empty.
    if (!use.present())
        return storeError(Err::RecordNotFound, QStringLiteral("Record Not Found"));
    Record r(Table::Polzovat);
    if (StoreError e = findRecord(login, r); e.failed())
        return e;
    user = userOf(r);
    hash = r.text(POL::PAROL);
    return {};
}

// The table is created before the transaction begins, so a refused first user may leave it behind
// empty. hasUsers() counts records, so the bakery still has no users then.
Outcome addUser(const User& user, const QString& password) {
    return inTransaction(true, [&]() -> Outcome {
        Record r(Table::Polzovat);
        if (Outcome o = checkValues(r, user); !o.written())
            return o;
        std::vector<Record> all;
        if (StoreError e = readAll(all); e.failed())
            return storeFailure(e);
        // Both parts matter: an operator as first user is refused, and so is an administrator who
        // is switched off, since nobody could then manage the users.
        if (all.empty() && (user.role != Role::Administrator || !user.active))
            return {Refusal::FirstMustBeAdministrator, {}};
        Record same(Table::Polzovat);
        const StoreError found = findRecord(user.login, same);
        if (!found.failed())
            return {Refusal::LoginTaken, {}};
        // RecordNotFound is the one result that shows the login to be free; another failure proves
        // nothing and stops the work.
        if (found.code != Err::RecordNotFound)
            return storeFailure(found);
        fill(r, user);
        // Last before the write, so the slow hash is made just for a user who passed the other
        // checks.
        if (Outcome o = setHash(r, password); !o.written())
            return o;
        return written(Store::instance().add(r));
    });
}

// `login` finds the record as it is now, while `user` holds the values it is to have, perhaps with
// another login.
Outcome changeUser(const QString& login, const User& user, const QString& password) {
    return inTransaction(false, [&]() -> Outcome {
        Record r(Table::Polzovat);
        if (Outcome o = checkValues(r, user); !o.written())
            return o;
        const StoreError found = findRecord(login, r);
        if (found.code == Err::RecordNotFound)
            return {Refusal::NoSuchUser, {}};
        if (found.failed())
            return storeFailure(found);
        // A login that differs in letter case alone, as "ivanov" to "Ivanov", skips this search:
        // it would find the user's own record and refuse the change.
        if (foldKey(user.login.trimmed()) != foldKey(login.trimmed())) {
            Record same(Table::Polzovat);
            const StoreError taken = findRecord(user.login, same);
            if (!taken.failed())
                return {Refusal::LoginTaken, {}};
            if (taken.code != Err::RecordNotFound)
                return storeFailure(taken);
        }
        std::vector<Record> all;
        if (StoreError e = readAll(all); e.failed())
            return storeFailure(e);
        fill(r, user);
        // `r` now holds the new values but still the row id found above, which lets the check pass
        // over this user's old state in `all`.
        if (!keepsAnAdministrator(all, r.rowId(), r))
            return {Refusal::LastAdministrator, {}};
        // A password that is given but too short still refuses the whole change: the rollback
        // drops the new name and role as well.
        if (!password.isEmpty())
            if (Outcome o = setHash(r, password); !o.written())
                return o;
        return written(Store::instance().put(r));
    });
}

// No administrator check is needed, since the role stays and the user is switched on, which cannot
// take an administrator away.
Outcome resetPassword(const QString& login, const QString& password) {
    return inTransaction(false, [&]() -> Outcome {
        Record r(Table::Polzovat);
        const StoreError found = findRecord(login, r);
        if (found.code == Err::RecordNotFound)
            return {Refusal::NoSuchUser, {}};
        if (found.failed())
            return storeFailure(found);
        if (Outcome o = setHash(r, password); !o.written())
            return o;
        // A user whose role text is unknown stays inactive all the same, because userOf also asks
        // for a known role.
        r.setNumber(POL::AKTIV, 1);
        return written(Store::instance().put(r));
    });
}

} // namespace lurm::users
