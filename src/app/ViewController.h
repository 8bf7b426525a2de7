#pragma once

#include "platform/ui/ViewController.h"

// The window's first screen before launch puts the tab shell in its place.
class ViewController : public ui::ViewController {
public:
    void viewDidLoad() override { ui::ViewController::viewDidLoad(); }
    void didReceiveMemoryWarning() override { ui::ViewController::didReceiveMemoryWarning(); }
};
