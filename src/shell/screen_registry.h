#pragma once
// Which screen each menu item starts. The frame's menu items other than the windowing
// system's own look their screen up here; an item with no screen registered does nothing.
//
// The screens are listed in one place, registerMenuScreens() (app/menu_screens.cpp): add one
// line there when a screen is written.

#include <functional>
#include <qcoro/qcorotask.h>

namespace lurm {

using ScreenFunction = std::function<QCoro::Task<void>()>;

// Makes menu item `menuNumber` start `screen` (replacing what it started before).
void registerScreen(int menuNumber, ScreenFunction screen);
// Whether menu item `menuNumber` has a screen.
bool hasScreen(int menuNumber);
// Starts the screen of menu item `menuNumber` (startScreen: returns at once); false
// when the item has none.
bool startMenuScreen(int menuNumber);
// Forgets every registration.
void clearScreens();

// Registers every screen of the application's menu.
void registerMenuScreens();

} // namespace lurm
