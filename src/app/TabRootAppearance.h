#pragma once

namespace ui {
class ViewController;
}

// What the three tab roots do each time they are about to appear: hide the navigation bar and
// show the tab shell's bottom bar.
void showTabRootBars(ui::ViewController& screen, bool animated);
// What screens pushed over a tab root do: show the navigation bar and hide the bottom bar.
void showPushedScreenBars(ui::ViewController& screen, bool animated);
