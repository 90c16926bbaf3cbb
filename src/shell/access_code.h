#pragma once
// The access code of the daily orders list: the password that the date and password
// dialog asks for. Only a salted PBKDF2 hash of it is ever kept, with the bakery's data
// beside the supplier's requisites (data/bakery_settings.h), so that a code set on one
// station holds on every other; until the bakery changes it, the code is the one the
// application is delivered with, known here only by its hash. The slowing of wrong codes
// counts the codes of this process.
//
// Codes are compared the way the password field keeps what is typed: trailing blanks do
// not count, leading blanks do.

#include <QString>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace lurm {

// The longest code: what the password field takes (picture @s7).
inline constexpr int accessCodeMaxLength = 7;

// True when `parol`, without its trailing blanks, is the access code.
bool accessCodeMatches(const QString& parol);

// The check of a code typed by the user, as the daily orders and the code change make it:
// after a few wrong codes in a row each check first waits (accessCodeWait()), longer
// with every further wrong code, so that short codes cannot be tried through; a right
// code ends the run of wrong ones, and a blank one is refused without counting. `typed` is emptied
// at once, and the code is kept nowhere after the check.
QCoro::Task<bool> checkAccessCode(QString& typed);
// How long the next checkAccessCode() waits before it checks: zero until the run of wrong
// codes is long enough.
std::chrono::milliseconds accessCodeWait();
// How a check waits: a timer the check awaits, so that every window goes on working.
// Tests put a waiter of their own in its place; an empty one puts the timer back.
using AccessCodeWaiter = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
void setAccessCodeWaiter(AccessCodeWaiter wait);
// Forgets the run of wrong codes, as a new process starts (for tests that run many cases
// in one process).
void forgetWrongAccessCodes();

// True for a code that can be set: 1 to accessCodeMaxLength characters once trailing
// blanks are dropped, every one of them a Windows-1251 character.
bool isValidAccessCode(const QString& code);

// Replaces the access code by `next` (without its trailing blanks). Refused, leaving the
// stored code as it was, when `current` is not the present code or `next` is not a valid
// code. Returns whether the code was changed and written.
bool changeAccessCode(const QString& current, const QString& next);

// True when the bakery's settings hold an access code entry that this application cannot
// have written: not a hash, or hashed with another iteration count (the delivered code
// then applies, which the warning at start says).
bool storedAccessCodeIsDamaged();

} // namespace lurm
