#pragma once
// Passwords are kept only as salted slow hashes: yescrypt, the hash the system's own
// logins use, through libcrypt. Its text holds the method, the cost and the salt beside
// the hash ("$y$j9T$<salt>$<hash>"), so that one text field keeps all of it and a cost
// raised later still checks the hashes made before.

#include <QString>

namespace lurm::users {

// The shortest password a user can be given.
inline constexpr int shortestPassword = 8;

// Whether `password` can be set: at least shortestPassword characters.
bool isAcceptablePassword(const QString& password);

// A new salted hash of `password`; empty if the system could not make one (no random
// source), which a caller reports and never stores.
QString hashPassword(const QString& password);

// Whether `password` is the one `hash` was made from. A hash this system did not make
// (empty, damaged, another method) matches nothing.
bool passwordMatches(const QString& password, const QString& hash);

} // namespace lurm::users
