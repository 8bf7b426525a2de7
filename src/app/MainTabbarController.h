#pragma once

#include "app/CBTabBarButton.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TabBarController.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace ui {
class View;
}

// The tab shell: three navigation stacks (home feed, service list, personal page) under a bottom
// bar of its own drawing. Signed-out users are kept out of the third tab by the sign-in screen,
// and every shell checks for a newer version of the application when it is created.
class MainTabbarController : public ui::TabBarController, public ui::AlertViewDelegate {
public:
    static constexpr long kForceUpdateAlertTag = 999;
    static constexpr long kOptionalUpdateAlertTag = 998;

    // Empty lists take the default images ("icon01", "icon03", "icon05" and, selected,
    // "icon02", "icon04", "icon06").
    static std::shared_ptr<MainTabbarController> create(const QStringList& imageArray = {},
                                                        const QStringList& imageSelArray = {});

    void viewDidLoad() override;
    void uploadApp();
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void loadSubView();
    void clickBtn(CBTabBarButton& button);
    void setSelectedButton(unsigned index);
    // YES hides the bottom bar (alpha 0, so it takes no touches), NO shows it; during a
    // swipe-back of the selected stack, only once the screen has slid away.
    void hidCBTabbar(bool hide);

    QStringList imageNameArray() const { return m_imageNameArray; }
    void setImageNameArray(const QStringList& names) { m_imageNameArray = names; }
    QStringList imageName_sel_Array() const { return m_imageNameSelArray; }
    void setImageName_sel_Array(const QStringList& names) { m_imageNameSelArray = names; }
    std::shared_ptr<CBTabBarButton> selectedBtn() const { return m_selectedBtn.lock(); }
    void setSelectedBtn(const std::shared_ptr<CBTabBarButton>& button) { m_selectedBtn = button; }

    // The bar and its buttons, for the screens' tests.
    std::shared_ptr<ui::View> myView() const { return m_myView; }
    const std::vector<std::shared_ptr<CBTabBarButton>>& buttonArray() const { return m_buttonArray; }

private:
    std::shared_ptr<ui::View> m_myView;
    std::vector<std::shared_ptr<CBTabBarButton>> m_buttonArray;
    std::weak_ptr<CBTabBarButton> m_selectedBtn;
    QStringList m_imageNameArray;
    QStringList m_imageNameSelArray;
    // Counts the bar's show and hide requests, so that a deferred show yields to a later one.
    int m_barRequest = 0;
};
