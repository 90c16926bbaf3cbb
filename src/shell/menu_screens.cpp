// The screens of the frame's menu, by menu item number. Each screen's file declares its
// entry function in its header; add its line here when it is written, for example
//     registerScreen(-5, regionsList);
// Items without a line do nothing when chosen.

#include "screens/regions.h"
#include "shell/screen_registry.h"

namespace lurm {

void registerMenuScreens() {
    registerScreen(-5, regionsScreen);
}

} // namespace lurm
