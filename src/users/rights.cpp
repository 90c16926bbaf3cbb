#include "users/rights.h"

#include <algorithm>
#include <array>

namespace lurm::rights {

namespace {

// What a table holds, as far as the rights go. Every table says which it is: a table added
// without saying so does not build.
enum class Data { Reference, Orders, Settings, Users };

Data dataOf(Table t) {
    switch (t) {
    case Table::Syrje:
    case Table::Region:
    case Table::Lurm:
    case Table::Magazin:
    case Table::Nerecept:
    case Table::Recept:
    case Table::Sajt: // the shops' logins to the ordering pages, kept with the shops
        return Data::Reference;
    case Table::Nezaj:
    case Table::Prais:
    case Table::Istorija: // written with the orders, in their transactions
    case Table::Postzaj:  // the standing orders, and the days they are made for
    case Table::Nevyvoz:
    case Table::Postsdel:
    case Table::Vozvrat: // the returns of the days delivered
        return Data::Orders;
    case Table::Nastroj:
        return Data::Settings;
    case Table::Polzovat:
        return Data::Users;
    }
    return Data::Users; // not reached: the switch names every table
}

bool administers(Role role) {
    return role == Role::Unrestricted || role == Role::Administrator;
}

bool operates(Role role) {
    return administers(role) || role == Role::SeniorOperator || role == Role::Operator;
}

constexpr std::array<Role, 4> roles{Role::Administrator, Role::SeniorOperator, Role::Operator,
                                    Role::Viewer};

QString kindText(Write kind) {
    switch (kind) {
    case Write::Insert:
        return QStringLiteral("No Right To Add To ");
    case Write::Change:
        return QStringLiteral("No Right To Change ");
    case Write::Delete:
        return QStringLiteral("No Right To Delete From ");
    case Write::RemoveOld:
        return QStringLiteral("No Right To Remove Old Data From ");
    }
    return {};
}

} // namespace

bool mayWrite(Role role, Table t, Write kind) {
    if (administers(role))
        return true;
    if (kind == Write::RemoveOld || !operates(role))
        return false;
    const Data data = dataOf(t);
    return data == Data::Reference || data == Data::Orders;
}

bool mayOpen(Role role, Screen screen) {
    switch (screen) {
    case Screen::ReferenceData:
    case Screen::Orders:
        return true; // a viewer reads them, with every writing button disabled
    case Screen::Settings:
    case Screen::Users:
    case Screen::RemoveOldData:
    case Screen::Backup:
        return administers(role);
    }
    return false;
}

std::span<const Role> userRoles() {
    return roles;
}

QString roleCaption(Role role) {
    switch (role) {
    case Role::Administrator:
        return QStringLiteral("Администратор");
    case Role::SeniorOperator:
        return QStringLiteral("Старший оператор");
    case Role::Operator:
        return QStringLiteral("Оператор");
    case Role::Viewer:
        return QStringLiteral("Просмотр");
    case Role::Unrestricted:
        break;
    }
    return {};
}

std::optional<Role> roleOfCaption(const QString& caption) {
    QString text = caption;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    const auto found =
        std::ranges::find_if(roles, [&text](Role r) { return roleCaption(r) == text; });
    if (found == roles.end())
        return std::nullopt;
    return *found;
}

StoreError writeRefusal(Table t, Write kind) {
    if (mayWrite(currentActor().role, t, kind))
        return {};
    return storeError(Err::NoRight, kindText(kind) + QString::fromLatin1(tableDef(t).label));
}

} // namespace lurm::rights
