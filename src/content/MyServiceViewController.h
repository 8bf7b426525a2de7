#pragma once

#include "app/BaseViewController.h"

// The service list, the second tab.
class MyServiceViewController : public BaseViewController {
public:
    void viewWillAppear(bool animated) override;
};
