#pragma once

#include "app/BaseViewController.h"

// The personal page, the third tab.
class PersonalViewController : public BaseViewController {
public:
    void viewWillAppear(bool animated) override;
};
