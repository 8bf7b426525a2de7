#pragma once

#include "app/BaseViewController.h"

// The About page: the logo, the version and a short description of the service.
class AboutVC : public BaseViewController {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void initView();
};
