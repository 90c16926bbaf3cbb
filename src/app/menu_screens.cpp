// The screens of the frame's menu, by menu item. Each screen's file declares its
// entry function in its header; add its line here when it is written, for example
//     registerScreen(FrameMenu::Regions, regionsScreen);
// Items without a line do nothing when chosen.

#include "layouts/frame.h"
#include "screens/backup.h"
#include "screens/charts.h"
#include "screens/daily_orders.h"
#include "screens/day_sheet.h"
#include "screens/no_delivery.h"
#include "screens/period_orders.h"
#include "screens/period_totals.h"
#include "screens/processing.h"
#include "screens/products.h"
#include "screens/raw_materials.h"
#include "screens/recipe_composition.h"
#include "screens/recipes.h"
#include "screens/region_orders.h"
#include "screens/regions.h"
#include "screens/removal.h"
#include "screens/returns_sheet.h"
#include "screens/settings_form.h"
#include "screens/shops.h"
#include "screens/users.h"
#include "screens/standing_sheet.h"
#include "shell/screen_registry.h"

namespace lurm {

namespace FrameMenu = layout::FrameMenu;

void registerMenuScreens() {
    registerScreen(FrameMenu::Regions, regionsScreen);
    registerScreen(FrameMenu::Shops, shopsScreen);
    registerScreen(FrameMenu::Products, productsScreen);
    registerScreen(FrameMenu::RawMaterials, rawMaterialsScreen);
    registerScreen(FrameMenu::Recipes, recipesScreen);
    registerScreen(FrameMenu::RecipeCompositions, recipeCompositionScreen);
    registerScreen(FrameMenu::DailyOrders, dailyOrdersScreen);
    registerScreen(FrameMenu::Processing, processingScreen);
    registerScreen(FrameMenu::PeriodInvoices, periodOrdersScreen);
    registerScreen(FrameMenu::RegionOrders, regionOrdersScreen);
    registerScreen(FrameMenu::PeriodTotals, periodTotalsScreen);
    registerScreen(FrameMenu::Charts, chartsScreen);
    registerScreen(FrameMenu::RemoveOldData, removalScreen);
    registerScreen(FrameMenu::Settings, [] { return settingsForm(); });
    registerScreen(FrameMenu::DaySheet, daySheetScreen);
    registerScreen(FrameMenu::ReturnsSheet, returnsSheetScreen);
    registerScreen(FrameMenu::Backup, backupScreen);
    registerScreen(FrameMenu::Users, usersScreen);
    registerScreen(FrameMenu::StandingOrders, standingOrdersScreen);
    registerScreen(FrameMenu::NoDelivery, noDeliveryScreen);
}

} // namespace lurm
