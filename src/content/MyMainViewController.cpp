#include "content/MyMainViewController.h"

#include "app/TabRootAppearance.h"

void MyMainViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    showTabRootBars(*this, animated);
}
