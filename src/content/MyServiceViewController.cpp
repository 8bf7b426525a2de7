#include "content/MyServiceViewController.h"

#include "app/TabRootAppearance.h"

void MyServiceViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    showTabRootBars(*this, animated);
}
