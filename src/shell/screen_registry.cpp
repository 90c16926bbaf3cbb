#include "shell/screen_registry.h"

#include "shell/windows.h"

#include <map>

namespace lurm {

namespace {

std::map<int, ScreenFunction>& registry() {
    static std::map<int, ScreenFunction> screens;
    return screens;
}

} // namespace

void registerScreen(int menuNumber, ScreenFunction screen) {
    registry()[menuNumber] = std::move(screen);
}

bool hasScreen(int menuNumber) {
    return registry().count(menuNumber) != 0;
}

bool startMenuScreen(int menuNumber) {
    auto it = registry().find(menuNumber);
    if (it == registry().end() || !it->second)
        return false;
    // A copy: the screen keeps its own function object even if the registry changes.
    startScreen(it->second);
    return true;
}

void clearScreens() {
    registry().clear();
}

} // namespace lurm
