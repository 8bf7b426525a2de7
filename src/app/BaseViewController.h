#pragma once

#include "platform/ui/ViewController.h"

// The base screen of most screens: light grey background, an opaque navigation bar and a back
// button with the "img03" arrow; a screen pushed over it shows a back button without text.
// Subclasses call its viewDidLoad first.
class BaseViewController : public ui::ViewController {
public:
    BaseViewController();

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    // The back button's action: pops the navigation stack, animated.
    void popBack();
};
