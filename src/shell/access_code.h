#pragma once
// The access code of the daily orders list: the password that the date and password
// dialog asks for. Only a salted PBKDF2 hash of it is ever kept, in the settings file
// beside the supplier's requisites (shell/settings.h); until the user changes it, the
// code is the one the application is delivered with, known here only by its hash.
//
// Codes are compared the way the password field keeps what is typed: trailing blanks do
// not count, leading blanks do.

#include <QString>

namespace lurm {

// The longest code: what the password field takes (picture @s7).
inline constexpr int accessCodeMaxLength = 7;

// True when `parol`, without its trailing blanks, is the access code.
bool accessCodeMatches(const QString& parol);

// True for a code that can be set: 1 to accessCodeMaxLength characters once trailing
// blanks are dropped, every one of them a Windows-1251 character.
bool isValidAccessCode(const QString& code);

// Replaces the access code by `next` (without its trailing blanks). Refused, leaving the
// stored code as it was, when `current` is not the present code or `next` is not a valid
// code. Returns whether the code was changed and written.
bool changeAccessCode(const QString& current, const QString& next);

// True when the settings file holds an access code entry that cannot be a hash (the
// delivered code then applies, which the warning at start says).
bool storedAccessCodeIsDamaged();

} // namespace lurm
