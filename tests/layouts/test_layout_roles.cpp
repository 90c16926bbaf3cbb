// Every window the engines run names its controls' roles: a list window its list and
// Close, a form its OK and Cancel, each role at most once.

#include "layouts/catalogue.h"
#include "layouts/layout.h"

#include <gtest/gtest.h>
#include <map>

using namespace lurm::layout;

TEST(LayoutRoles, ListsAndFormsNameTheirButtonsOnce) {
    for (const Window& w : all()) {
        SCOPED_TRACE(w.module.toStdString());
        std::map<Role, int> count;
        for (const Control& c : w.controls)
            ++count[c.role];
        for (const auto& [role, n] : count) {
            if (role != Role::None && role != Role::List) {
                EXPECT_EQ(n, 1) << "role " << int(role);
            }
        }
        if (count[Role::List] > 0) {
            EXPECT_EQ(count[Role::Close], 1);
        }
        if (count[Role::Ok] > 0) {
            EXPECT_EQ(count[Role::Cancel], 1);
        }
    }
    // The windows built by hand name them too.
    EXPECT_NE(removalWindow().numberOf(Role::Close), 0);
    EXPECT_NE(processingList().numberOf(Role::Close), 0);
    EXPECT_NE(orderForm().numberOf(Role::Ok), 0);
}
