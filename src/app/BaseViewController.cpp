/*
 * Gives every screen built on it the same look and back button. The constructor sets the blank
 * back item that screens pushed over it show. viewDidLoad sets the background, the opaque bar and
 * the arrow button that pops the stack.
 */
#include "app/BaseViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "util/ColorHex.h"

BaseViewController::BaseViewController()
{
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::withTitle(QString(), ui::BarButtonItem::Style::Plain));
}

void BaseViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    if (auto navigation = navigationController())
        navigation->navigationBar()->setTranslucent(false);

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto back = ui::BarButtonItem::withImage(ui::Image::imageNamed(QStringLiteral("img03")),
                                             ui::BarButtonItem::Style::Plain);
    // The button holds the screen weakly, so a tap after the screen is gone does nothing.
    back->setTarget(this, [weakSelf] {
        if (auto self = std::dynamic_pointer_cast<BaseViewController>(weakSelf.lock()))
            self->popBack();
    });
    back->setImageInsets({13, 5, 13, 8});
    navigationItem().setLeftBarButtonItem(back);
}

void BaseViewController::didReceiveMemoryWarning() { ui::ViewController::didReceiveMemoryWarning(); }

void BaseViewController::popBack()
{
    // A screen with no navigation stack ignores the back button.
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
