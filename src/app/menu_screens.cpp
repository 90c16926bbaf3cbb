// The screens of the frame's menu, by menu item number. Each screen's file declares its
// entry function in its header; add its line here when it is written, for example
//     registerScreen(-5, regionsList);
// Items without a line do nothing when chosen.

#include "layouts/frame_menu.h"
#include "screens/backup.h"
#include "screens/daily_orders.h"
#include "screens/day_sheet.h"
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
#include "screens/settings_form.h"
#include "screens/shops.h"
#include "shell/screen_registry.h"

namespace lurm {

void registerMenuScreens() {
    registerScreen(-5, regionsScreen);
    registerScreen(-6, shopsScreen);
    registerScreen(-7, productsScreen);
    registerScreen(-8, rawMaterialsScreen);
    registerScreen(-9, recipesScreen);
    registerScreen(-10, recipeCompositionScreen);
    registerScreen(-12, dailyOrdersScreen);
    registerScreen(-13, processingScreen);
    registerScreen(-14, periodOrdersScreen);
    registerScreen(-15, regionOrdersScreen);
    registerScreen(-17, periodTotalsScreen);
    registerScreen(-18, removalScreen);
    registerScreen(-23, [] { return settingsForm(); });
    registerScreen(-24, daySheetScreen);
    registerScreen(layout::backupMenuItem, backupScreen);
}

} // namespace lurm
