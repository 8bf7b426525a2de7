#pragma once

#include "platform/ui/ViewController.h"

namespace ui {

class TabBar;

// Tabs: it owns one controller per tab and shows the selected one's view filling its own,
// with the tab bar (49 high) at the bottom above it. The bar may be taken out of the view
// (a subclass drawing its own bar does); nothing here depends on it being there. Switching
// tabs sends the appearance calls.
//
// The view loads in init(), as the platform's initialisation does, so a subclass's
// viewDidLoad runs during makeViewController<T>(), before the factory continues (setting the
// view controllers, drawing its own bar...).
class TabBarController : public ViewController {
public:
    TabBarController();
    static std::shared_ptr<TabBarController> create();

    void init() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    // Keeps the selected index when it is still valid, else selects the first tab.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    // -1 without tabs.
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
    TabBar* tabBar() const { return m_tabBar.get(); }

    void loadView() override;

private:
    void switchTo(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to);
    void layoutContent();

    std::shared_ptr<TabBar> m_tabBar;
    int m_selected = -1;
};

} // namespace ui
