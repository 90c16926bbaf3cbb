#pragma once
// The bakery's users, kept with its data in the table POLZOVAT, shared by every station:
// a login (one user whatever its letter case), the full name, the password's salted slow
// hash (users/password.h), the role (users/rights.h) and whether the user may log in.
//
// A bakery without users works unrestricted, guarded by the access code as before. The
// first user, who must be an administrator, switches it to logins: from then on every
// station asks for a login at start. Users are switched off, never removed: the history
// of what they did keeps naming them. The last active administrator cannot be switched
// off or given another role, so that somebody can always manage the users.
//
// Every write runs in one transaction that checks these rules again inside it, since two
// stations may change users at the same moment.

#include "data/actor.h"
#include "data/store_error.h"

#include <QString>
#include <vector>

namespace lurm::users {

struct User {
    QString login;
    QString fullName;
    Role role = Role::Viewer;
    bool active = true;
};

// Why a user could not be written (None: written).
enum class Refusal {
    None,
    BlankLogin,               // no login, or one the table cannot hold
    BadFullName,              // a full name the table cannot hold
    LoginTaken,               // another user has this login
    NoSuchUser,               // no user has this login
    ShortPassword,            // shorter than shortestPassword
    FirstMustBeAdministrator, // the first user of a bakery administers it
    LastAdministrator,        // the change would leave no active administrator
    NoHash,                   // the system could not make a hash
    Store,                    // the store failed: see the error
};

struct Outcome {
    Refusal refusal = Refusal::None;
    StoreError error; // for Refusal::Store
    bool written() const { return refusal == Refusal::None; }
};

// Why a write was refused, in the words of the users window.
QString refusalText(const Outcome& outcome);

// Whether the bakery has any user (an active one or not). No error and false for a
// bakery whose data has no users table yet.
StoreError hasUsers(bool& any);
// The same, with an unreadable table taken as users present: a station that cannot read
// the users asks for a login (which then fails) rather than working unrestricted.
bool bakeryHasUsers();

// Every user, in login order.
StoreError readUsers(std::vector<User>& out);
// The user with `login` (any letter case) and the hash of their password: 35 when none.
StoreError findUser(const QString& login, User& user, QString& hash);

// Adds a user with `password`.
Outcome addUser(const User& user, const QString& password);
// Changes the user who has `login` now into `user` (login, name, role, active); an empty
// `password` keeps the one they have.
Outcome changeUser(const QString& login, const User& user, const QString& password);
// Gives the user with `login` a new password (and switches them on): the reset of a
// forgotten password, from the machine that holds the data.
Outcome resetPassword(const QString& login, const QString& password);

} // namespace lurm::users
