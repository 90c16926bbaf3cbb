#pragma once
// Who may do what: the rights of each role, in one place that the store (before every
// write), the frame's menu, the list windows' buttons and the web pages all ask.
//
//   Administrator     users, settings, removal of old data, and everything below;
//   Senior operator   everything of the day (orders, reference data, documents);
//   Operator          orders and documents, reference data;
//   Viewer            lists and documents, no writes.
//
// A bakery without users works unrestricted (Role::Unrestricted), as do the programs run
// on the machine that holds the data (lurm-admin, lurm-migrate, lurm-backup). Whether a
// day is closed for orders is a rule of the orders of its own, checked beside these.

#include "data/actor.h"
#include "data/store_error.h"
#include "data/tables.h"

#include <QString>
#include <optional>
#include <span>

namespace lurm::rights {

// The kinds of write the store makes.
enum class Write {
    Insert,    // add()
    Change,    // put()
    Delete,    // remove(), removeSome()
    RemoveOld, // the removal of old data (Store::beginApart)
};

// The windows a role may open or not, as the frame's menu groups them.
enum class Screen {
    ReferenceData, // regions, shops, products, raw materials, recipes
    Orders,        // the daily orders, the day sheet, the processing, the period screens
    Settings,      // the supplier's requisites
    Users,         // the users and their roles
    RemoveOldData, // "Удаление старых данных"
    Backup,        // the backup copy of the tables
};

// Whether `role` may make a write of `kind` on table `t`.
bool mayWrite(Role role, Table t, Write kind);
// Whether `role` may open the windows of `screen`.
bool mayOpen(Role role, Screen screen);

// The roles a user can be given, the strongest first.
std::span<const Role> userRoles();
// The caption of a role as the windows show it and the users table keeps it:
// "Администратор", "Старший оператор", "Оператор", "Просмотр" (empty for Unrestricted).
QString roleCaption(Role role);
// The role of a caption (trailing blanks aside), or nothing for a text no role has.
std::optional<Role> roleOfCaption(const QString& caption);

// The store's refusal of a write of `kind` on `t` by the actor of this process: none, or
// 64 with a text naming the right that is missing ("No Right To Change NEZAJ").
StoreError writeRefusal(Table t, Write kind);

} // namespace lurm::rights
