#pragma once
// Who works at this station: the user logged in and the station's name. While a bakery
// has no users every station works unrestricted (the access code guards the orders
// windows); once it has users, the login at start sets the user and their role. The
// order services write the actor into the history of what they change, and the store
// checks the role's rights before a write.

#include <QString>

namespace lurm {

enum class Role {
    Unrestricted,   // the bakery has no users yet
    Administrator,  // users, settings, removal of old data, and everything below
    SeniorOperator, // everything of the day, changes after the cut-off
    Operator,       // orders and documents of open days, reference data
    Viewer,         // lists and documents, no writes
};

struct Actor {
    QString login;   // empty while the bakery has no users
    QString station; // the machine's name
    Role role = Role::Unrestricted;
    bool web = false; // a shop ordering through the web pages (login is the shop's)
};

// The actor of this process; the station's name filled in, unrestricted, until set.
const Actor& currentActor();
void setCurrentActor(Actor actor);

} // namespace lurm
