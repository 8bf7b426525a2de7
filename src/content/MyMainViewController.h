#pragma once

#include "app/BaseViewController.h"

// The home feed, the first tab.
class MyMainViewController : public BaseViewController {
public:
    void viewWillAppear(bool animated) override;
};
