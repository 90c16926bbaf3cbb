#pragma once
// The shops' logins to the ordering pages (lurm-web), kept with the bakery's data in the
// table SAJT: one login per shop, a login naming one shop whatever its letter case, the
// password only as a salted slow hash (users/password.h), blocked or not, and the time of
// the last login. The clerk gives a shop its login in the shop form and is shown a new
// password once, to pass on; it is never shown again and never stored.

#include "data/store_error.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace lurm::users {

struct ShopLogin {
    QString shop;
    QString login;
    bool blocked = false;
    std::int64_t lastLoginMs = 0; // 0: never logged in
};

// The login of `shop`, if it has one.
StoreError readShopLogin(const QString& shop, std::optional<ShopLogin>& out);

// Why a shop's login could not be written.
enum class ShopLoginRefusal { None, BlankLogin, LoginTaken, NoSuchLogin, NoHash, Store };
struct ShopLoginOutcome {
    ShopLoginRefusal refusal = ShopLoginRefusal::None;
    StoreError error; // for Store
    bool written() const { return refusal == ShopLoginRefusal::None; }
};
// Why, in the words of the shop form.
QString shopLoginRefusalText(const ShopLoginOutcome& outcome);

// Gives `shop` the login `login` (its first, or another instead of the one it has) with
// a new password, unblocked; `password` gets the password, to be shown to the clerk once.
ShopLoginOutcome giveShopLogin(const QString& shop, const QString& login, QString& password);
// Blocks or unblocks the login of `shop`.
ShopLoginOutcome blockShopLogin(const QString& shop, bool blocked);

// A new password for a shop: 12 letters and digits that cannot be mistaken for each other,
// from the system's random source.
QString newShopPassword();

enum class ShopLoginCheck { LoggedIn, Wrong, Blocked, Failed };
// Checks `login` and `password` against SAJT; when right and not blocked, `out` gets the
// login and its last login time is set to `nowMs`.
ShopLoginCheck checkShopLogin(const QString& login, const QString& password, std::int64_t nowMs,
                              ShopLogin& out);

} // namespace lurm::users
