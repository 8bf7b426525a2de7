/*
 * Builds the tab shell of three stacks (首页, 服务, 我的) and draws its own bottom bar of three buttons
 * in place of the stock tab bar. create sets the stacks and picks the image names, and only then
 * draws the bar, because viewDidLoad clears those names and sends the version check while the
 * shell is being made. Taps go through clickBtn, which sends signed-out users to a presented
 * sign-in instead of the third tab; setSelectedButton selects from code, and hidCBTabbar fades the
 * bar. A newer version from the back end raises an alert whose answer may open the store page.
 */
#include "app/MainTabbarController.h"

#include "account/LoginViewController.h"
#include "app/StorePage.h"
#include "content/MyMainViewController.h"
#include "content/MyServiceViewController.h"
#include "model/UserInfoManager.h"
#include "net/Login_RegisterAPI.h"
#include "personal/PersonalViewController.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "util/ColorHex.h"

namespace {

const QStringList kDefaultImages = {QStringLiteral("icon01"), QStringLiteral("icon03"), QStringLiteral("icon05")};
const QStringList kDefaultSelectedImages = {QStringLiteral("icon02"), QStringLiteral("icon04"),
                                            QStringLiteral("icon06")};
const QString kCurrentVersion = QStringLiteral("1.0.0");

std::shared_ptr<ui::NavigationController> stack(const std::shared_ptr<ui::ViewController>& root, const QString& title)
{
    // The title goes on the root screen's tab item before the screen is wrapped in its stack.
    root->tabBarItem().setTitle(title);
    return ui::NavigationController::create(root);
}

} // namespace

std::shared_ptr<MainTabbarController> MainTabbarController::create(const QStringList& imageArray,
                                                                   const QStringList& imageSelArray)
{
    // The view loads here, and with it viewDidLoad sends the version check.
    auto shell = ui::makeViewController<MainTabbarController>();
    shell->setViewControllers({stack(ui::makeViewController<MyMainViewController>(), QStringLiteral("首页")),
                               stack(ui::makeViewController<MyServiceViewController>(), QStringLiteral("服务")),
                               stack(ui::makeViewController<PersonalViewController>(), QStringLiteral("我的"))});
    shell->setSelectedIndex(0);
    // An empty imageArray picks both default lists, whatever imageSelArray holds.
    if (!imageArray.isEmpty()) {
        shell->m_imageNameArray = imageArray;
        shell->m_imageNameSelArray = imageSelArray;
    } else {
        shell->m_imageNameArray = kDefaultImages;
        shell->m_imageNameSelArray = kDefaultSelectedImages;
    }
    // The bar is drawn after the names are set; drawn earlier, it would get no buttons.
    shell->loadSubView();
    return shell;
}

void MainTabbarController::viewDidLoad()
{
    ui::TabBarController::viewDidLoad();
    // viewDidLoad runs inside makeViewController, before create sets the names, so this clearing
    // does not undo them.
    m_imageNameArray.clear();
    m_imageNameSelArray.clear();
    m_buttonArray.clear();
    uploadApp();
}

void MainTabbarController::uploadApp()
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    Login_RegisterAPI::appGetVersonInfoByDic({}, [weakSelf](const QVariant& reply) {
        auto self = std::dynamic_pointer_cast<MainTabbarController>(weakSelf.lock());
        if (!self)
            return;
        const QVariantMap envelope = platform::json::objectValue(reply);
        // Any status but 1 ends the check without an alert.
        if (platform::json::integerValue(envelope.value(QStringLiteral("status"))) != 1)
            return;
        const QVariantMap data = platform::json::objectValue(envelope.value(QStringLiteral("data")));
        // Only this exact version is current: anything else, no version at all included, is newer.
        const QVariant version = data.value(QStringLiteral("appVersion"));
        // The version must be a string equal to "1.0.0": a number, an absent key or "1.0.1" all
        // raise the alert.
        if (version.typeId() == QMetaType::QString && version.toString() == kCurrentVersion)
            return;
        // Only a forceUpdate of 1 makes the alert forced; any other value gives the optional one.
        const bool force = platform::json::integerValue(data.value(QStringLiteral("forceUpdate"))) == 1;
        const QString appInfo = platform::json::textValue(data.value(QStringLiteral("appInfo")));

        std::weak_ptr<ui::AlertViewDelegate> delegate = std::static_pointer_cast<ui::AlertViewDelegate>(self);
        std::shared_ptr<ui::AlertView> alert;
        if (force) {
            alert = ui::AlertView::create(QStringLiteral("提示"), appInfo, delegate, QString(),
                                          {QStringLiteral("去更新")});
            alert->setTag(kForceUpdateAlertTag);
        } else {
            alert = ui::AlertView::create(QStringLiteral("提示"), appInfo, delegate, QStringLiteral("忽略此版本"),
                                          {QStringLiteral("去更新")});
            alert->setTag(kOptionalUpdateAlertTag);
        }
        alert->show();
    });
}

void MainTabbarController::clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // The forced alert opens the store for any button; the optional one opens it only for button
    // 1.
    if (alertView.tag() != kForceUpdateAlertTag && buttonIndex != 1)
        return;
    ui::Application& application = ui::Application::shared();
    const QUrl url = storePageUrl();
    // A store link the application cannot open is only logged.
    if (application.canOpenURL(url))
        application.openURL(url);
    else
        qCInfo(lcApp) << "can not open";
}

void MainTabbarController::loadSubView()
{
    const ui::Rect screen = ui::Screen::main().bounds();
    const double W = screen.width();
    const double H = screen.height();
    // The bar scales with screen width from 49 points at a width of 375. On a 414-wide screen it
    // is 49 × 414 / 375 ≈ 54.1 high, placed at the bottom edge.
    const double barHeight = 49.0 * W / 375.0;

    // The stock tab bar is removed so that the drawn bar takes its place.
    if (tabBar())
        tabBar()->removeFromSuperview();

    m_myView = ui::View::create({0, H - barHeight, W, barHeight});
    m_myView->setBackgroundColor(ui::Color::white());
    view()->addSubview(m_myView);
    const double bw = m_myView->frame().width();
    const double bh = m_myView->frame().height();

    auto line = ui::View::create({0, 0, W, 0.5});
    line->setBackgroundColor(colorWithHexString(QStringLiteral("999999")));
    m_myView->addSubview(line);
    auto background = ui::ImageView::create(ui::Image::imageNamed(QStringLiteral("tabBarBGImg")));
    background->setFrame({0, 0, bw, bh});
    m_myView->addSubview(background);

    // Without image names the bar keeps its line and background but gets no buttons.
    if (m_imageNameArray.isEmpty() || m_imageNameSelArray.isEmpty())
        return;

    m_buttonArray.clear();
    const auto scaled = [W](double k) { return k * W / 375.0; };
    // There are always three cells, each a third of the bar wide. The first two sit 2 points lower
    // than the third. At a width of 375, cell 1 starts at x 125.
    for (int i = 0; i < 3; ++i) {
        auto cell = ui::View::create({i * bw / 3.0, i == 2 ? 0.0 : 2.0, bw / 3.0, bh});
        m_myView->addSubview(cell);

        auto button = CBTabBarButton::create();
        button->setBounds({0, 0, scaled(70), scaled(50)});
        button->setCenter({cell->frame().width() / 2.0, cell->frame().height() / 2.0});
        // value(i) gives an empty name, rather than failing, when a list is shorter than three.
        button->setImage(ui::Image::imageNamed(m_imageNameArray.value(i)), ui::ControlState::Normal);
        button->setImage(ui::Image::imageNamed(m_imageNameSelArray.value(i)), ui::ControlState::Selected);
        button->setTag(i);
        button->setImageEdgeInsets({scaled(10), scaled(20), scaled(10), scaled(20)});
        std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        // The button holds the shell weakly, so a tap after the shell is gone does nothing.
        button->addTarget(this, [weakSelf](ui::Control& sender) {
            auto self = std::dynamic_pointer_cast<MainTabbarController>(weakSelf.lock());
            if (self)
                self->clickBtn(static_cast<CBTabBarButton&>(sender));
        }, ui::ControlEvent::TouchUpInside);
        cell->addSubview(button);
        m_buttonArray.push_back(button);
        // The first button starts selected, matching the index 0 set in create.
        if (i == 0) {
            button->setSelected(true);
            m_selectedBtn = button;
        }
    }
}

void MainTabbarController::clickBtn(CBTabBarButton& button)
{
    // When signed out, the third button presents the sign-in screen in its own stack and leaves
    // the selected button and stack unchanged.
    if (!UserInfoManager::sharedManager().isLogin() && button.tag() == 2) {
        auto login = ui::makeViewController<LoginViewController>();
        login->setIsPresent(true);
        presentViewController(ui::NavigationController::create(login), true);
        return;
    }
    if (auto previous = m_selectedBtn.lock())
        previous->setSelected(false);
    button.setSelected(true);
    m_selectedBtn = std::static_pointer_cast<CBTabBarButton>(button.shared_from_this());
    setSelectedIndex(int(button.tag()));
}

void MainTabbarController::setSelectedButton(unsigned index)
{
    // An index past the buttons is ignored, and so is any index when no buttons were drawn.
    if (index >= m_buttonArray.size())
        return;
    if (auto previous = m_selectedBtn.lock())
        previous->setSelected(false);
    m_buttonArray[index]->setSelected(true);
    m_selectedBtn = m_buttonArray[index];
    setSelectedIndex(int(index));
}

void MainTabbarController::hidCBTabbar(bool hide)
{
    if (!m_myView)
        return;
    // Every call takes a new number, so a show waiting on a swipe-back is dropped if any later
    // call comes first. For example, a show numbered 5 waits, a hide takes 6, and the waiting show
    // then finds 6 and leaves the bar hidden.
    const int request = ++m_barRequest;
    // The bar lies over the whole shell: shown during a swipe-back, it would cover the screen
    // that slides away. It comes when that screen has gone, and not at all when it stays.
    const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController());
    if (!hide && navigation && navigation->isInteractivePopRunning()) {
        const std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        navigation->notifyWhenInteractivePopEnds([weakSelf, request](bool popped) {
            auto self = std::static_pointer_cast<MainTabbarController>(weakSelf.lock());
            if (self && popped && self->m_barRequest == request)
                self->m_myView->setAlpha(1.0);
        });
        return;
    }
    // Outside a swipe-back, hiding and showing only change alpha; the bar stays in the view.
    m_myView->setAlpha(hide ? 0.0 : 1.0);
}
