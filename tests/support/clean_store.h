#pragma once
// What every test case of every test program starts from, as far as the store and the
// parameters go: no transaction, no table open or counted, blank last choices, and the
// station unrestricted, as in a bakery without users, with no wrong login counted.

#include "data/actor.h"
#include "data/globals.h"
#include "data/open.h"
#include "data/store.h"
#include "store_printing.h"
#include "users/login.h"

#include <QSysInfo>
#include <tuple>

namespace lurm::test {

inline void cleanStore() {
    resetLastChoices();
    setCurrentActor({QString(), QSysInfo::machineHostName(), Role::Unrestricted, false});
    users::forgetWrongLogins();
    users::setLoginWaiter({});
    if (!Store::hasInstance())
        return; // nothing installed yet: the case's fixture installs its store
    Store& store = Store::instance();
    if (store.inTransaction())
        std::ignore = store.rollback();
    for (Table t : allTables) {
        while (useCount(t) > 0)
            releaseCounted(t);
        if (store.isOpen(t))
            std::ignore = store.close(t);
    }
}

} // namespace lurm::test
