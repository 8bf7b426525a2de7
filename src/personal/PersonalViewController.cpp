#include "personal/PersonalViewController.h"

#include "app/TabRootAppearance.h"

void PersonalViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    showTabRootBars(*this, animated);
}
