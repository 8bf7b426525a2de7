/*
 * Sets a screen's navigation bar and the tab shell's bottom bar in one step. Tab roots hide the
 * first and show the second; pushed screens do the reverse.
 */
#include "app/TabRootAppearance.h"

#include "app/MainTabbarController.h"
#include "platform/ui/NavigationController.h"

namespace {

void setBars(ui::ViewController& screen, bool navigationHidden, bool bottomBarHidden, bool animated)
{
    if (auto navigation = screen.navigationController())
        navigation->setNavigationBarHidden(navigationHidden, animated);
    // Only a MainTabbarController shell has the custom bar, so under any other tab controller, or
    // none, the bottom bar is left as it is.
    if (auto shell = std::dynamic_pointer_cast<MainTabbarController>(screen.tabBarController()))
        shell->hidCBTabbar(bottomBarHidden);
}

} // namespace

void showTabRootBars(ui::ViewController& screen, bool animated) { setBars(screen, true, false, animated); }

void showPushedScreenBars(ui::ViewController& screen, bool animated) { setBars(screen, false, true, animated); }
