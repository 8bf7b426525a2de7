/*
 * Shows the settings screen. loadData styles the navigation bar, reads the sectioned list from the
 * bundle's "Settings" property list and adds the table, whose data source and delegate are this
 * screen. Rows take their text from "title" and "subtitle" maps. Section 0's rows open system
 * settings, clear the cache, push feedback or About, or open the store; every other section asks
 * to sign out. Both confirmations go through one alert delegate and are told apart by tag.
 */
#include "personal/SettingViewController.h"

#include "app/MainTabbarController.h"
#include "app/StorePage.h"
#include "app/TabRootAppearance.h"
#include "model/UserInfoManager.h"
#include "net/Login_RegisterAPI.h"
#include "personal/AboutVC.h"
#include "personal/CacheFolder.h"
#include "personal/FeedBackVC.h"
#include "personal/SettingCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/NetworkAccess.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/web/WebProfile.h"
#include "util/ColorHex.h"

namespace {

double screenWidth() { return ui::Screen::main().bounds().width(); }
// 1 on a 375-point-wide screen; a 414-point screen gives 1.104.
double scale() { return screenWidth() / 375; }

} // namespace

void SettingViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    loadData();
}

void SettingViewController::loadData()
{
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        ui::NavigationBar& bar = *navigation->navigationBar();
        bar.setTranslucent(false);
        bar.setTintColor(colorWithHexString(QStringLiteral("333333")));
        ui::TitleTextAttributes attributes = bar.titleTextAttributes();
        attributes.foregroundColor = colorWithHexString(QStringLiteral("333333"));
        bar.setTitleTextAttributes(attributes);
    }
    setTitle(QStringLiteral("设置"));
    // Content starts below the bars rather than under them; with automatic inset adjusting off,
    // the table's frame is used as it stands.
    setEdgesForExtendedLayout(ui::RectEdge::None);
    view()->setBackgroundColor(ui::Color::white());
    // Expected to be a list of sections, each a list of row maps; anything else turns into an
    // empty list and no sections.
    m_list = platform::Bundle::main().propertyList(QStringLiteral("Settings")).toList();
    setAutomaticallyAdjustsScrollViewInsets(false);
    // The table is made here, during viewDidLoad, so its frame is the view's frame at that moment.
    view()->addSubview(settingTB());
}

void SettingViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    showPushedScreenBars(*this, animated);
}

std::shared_ptr<ui::TableView> SettingViewController::settingTB()
{
    if (m_settingTB)
        return m_settingTB;
    const ui::Rect frame = view()->frame();
    if (m_settingTB)
        return m_settingTB;
    m_settingTB = ui::TableView::create(frame, ui::TableViewStyle::Plain);
    m_settingTB->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    m_settingTB->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<SettingViewController>();
    m_settingTB->setDelegate(self);
    m_settingTB->setDataSource(self);
    return m_settingTB;
}

long SettingViewController::numberOfSectionsInTableView(ui::TableView&) { return m_list.size(); }

long SettingViewController::numberOfRowsInSection(ui::TableView&, long section)
{
    // A section index past the list gives an invalid value, which turns into an empty list and 0
    // rows.
    return m_list.value(section).toList().size();
}

std::shared_ptr<ui::TableViewCell> SettingViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath)
{
    // A missing section, row or key gives empty text rather than a failure.
    const QVariantMap row = m_list.value(indexPath.section).toList().value(indexPath.row).toMap();
    auto cell = SettingCell::cellWithTableView(tableView);
    const double W = screenWidth();
    const double s = scale();
    auto title = cell->titleLabel();
    auto subTitle = cell->subTitleLabel();
    auto line = cell->line();
    title->setText(row.value(QStringLiteral("title")).toString());
    subTitle->setText(row.value(QStringLiteral("subtitle")).toString());

    // A reused cell may come from another section: every row sets its whole look. Only the
    // sign-out section is centred.
    const bool signOutRow = indexPath.section == 1;
    cell->setAccessoryType(signOutRow ? ui::TableViewCellAccessoryType::None
                                      : ui::TableViewCellAccessoryType::DisclosureIndicator);
    title->setTextAlignment(signOutRow ? ui::TextAlignment::Center : ui::TextAlignment::Left);
    title->setFrame(signOutRow ? ui::Rect(s * 20, s * 10, W - s * 40, s * 30)
                               : ui::Rect(s * 20, s * 20, W - s * 40, s * 30));
    // The separator is hidden on sign-out rows and on row 4 of any section.
    line->setHidden(signOutRow || indexPath.row == 4);

    if (indexPath.row == 1) {
        // The size is measured off the main thread; the plist's text shows until it is ready.
        // Only the newest measurement is shown (one started before a clearing may end later).
        const quint64 measurement = ++m_cacheMeasurement;
        std::weak_ptr<ui::Label> weakLabel = subTitle;
        std::weak_ptr<SettingViewController> weakSelf = sharedAs<SettingViewController>();
        // Both captures are weak: a result that arrives after the cell's label or this screen has
        // gone is ignored, and the measurement keeps neither alive.
        CacheFolder::measure([weakLabel, weakSelf, measurement](qint64 bytes) {
            auto label = weakLabel.lock();
            auto self = weakSelf.lock();
            if (label && self && self->m_cacheMeasurement == measurement)
                label->setText(CacheFolder::sizeText(bytes));
        });
    }
    return cell;
}

double SettingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Section 0 rows are 70 scaled points high, which matches the cell's separator at 69; rows in
    // other sections are 50.
    return scale() * (indexPath.section == 0 ? 70 : 50);
}

double SettingViewController::heightForHeaderInSection(ui::TableView&, long) { return scale() * 10; }

std::shared_ptr<ui::View> SettingViewController::viewForHeaderInSection(ui::TableView&, long)
{
    // The header overhangs each side by one point: on a 375-point screen it runs from -1 to 376.
    auto header = std::make_shared<ui::View>(ui::Rect(-1, 0, screenWidth() + 2, scale() * 10));
    header->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    return header;
}

void SettingViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Any section other than 0 goes to the sign-out alert, whatever the row.
    if (indexPath.section != 0) {
        showAlert(QStringLiteral("退出登录"), QStringLiteral("确定退出登录?"), kSignOutAlertTag);
        return;
    }
    ui::Application& application = ui::Application::shared();
    switch (indexPath.row) {
    case 0: {
        const QUrl settings(ui::Application::openSettingsURLString());
        // The URL is opened only when the system reports it can be.
        if (application.canOpenURL(settings))
            application.openURL(settings);
        break;
    }
    case 1:
        showAlert(QStringLiteral("缓存清除"), QStringLiteral("确定清除缓存?"), kCacheAlertTag);
        break;
    case 2:
        if (auto navigation = navigationController())
            navigation->pushViewController(ui::makeViewController<FeedBackVC>(), true);
        break;
    case 3:
        if (auto navigation = navigationController())
            navigation->pushViewController(ui::makeViewController<AboutVC>(), true);
        break;
    // Row 4, and any later row of section 0, opens the store page.
    default:
        // Every system this runs on is past 7.0, which shows the store page itself.
        application.openURL(storePageUrl());
        break;
    }
}

void SettingViewController::showAlert(const QString& title, const QString& message, long tag)
{
    auto alert = ui::AlertView::create(title, message, sharedAs<SettingViewController>(), QStringLiteral("取消"),
                                       {QStringLiteral("确定")});
    // The tag tells the two confirmations apart in clickedButtonAtIndex.
    alert->setTag(tag);
    alert->show();
}

void SettingViewController::clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    qCInfo(lcPersonal).noquote() << QStringLiteral("代码执行到此");
    // Only button index 1 acts; index 0 and any other index leave everything as it is.
    if (buttonIndex != 1)
        return;
    // Any tag other than the cache one signs out.
    if (alertView.tag() == kCacheAlertTag)
        cleanCache();
    else
        signOut();
}

void SettingViewController::signOut()
{
    const QVariantMap parameters{{QStringLiteral("verson"), QStringLiteral("1.0")},
                                 {QStringLiteral("token"), UserInfoManager::sharedManager().userToken()}};
    std::weak_ptr<SettingViewController> weakSelf = sharedAs<SettingViewController>();
    Login_RegisterAPI::appLoginOutByDic(parameters, [weakSelf](const QVariant& reply) {
        // The user is signed out locally only when the reply object's "status" reads as integer 1.
        // Any other reply, or a screen that has gone meanwhile, leaves the session untouched and
        // shows nothing.
        if (platform::json::integerValue(platform::json::objectValue(reply).value(QStringLiteral("status"))) != 1)
            return;
        if (auto self = weakSelf.lock())
            self->signedOut();
    });
}

void SettingViewController::signedOut()
{
    UserInfoManager::sharedManager().logOut();
    // A new tab bar shell replaces the interface: it is presented over this screen, then set as
    // the key window's root.
    auto shell = MainTabbarController::create();
    presentViewController(shell, true);
    if (auto window = ui::Window::keyWindow())
        window->setRootViewController(shell);
}

// Measured synchronously on the calling thread, unlike the row's own measurement.
QString SettingViewController::getCacheSize() { return CacheFolder::sizeText(CacheFolder::byteSize()); }

void SettingViewController::cleanCache()
{
    // Clears the app's cache folder, the cookies, the web pages' data and the image loader's
    // memory. On disk, only the image entries that have expired are removed.
    CacheFolder::remove();
    // Cookies of the app's requests and of its web pages, and the pages' cached responses.
    platform::http::deleteAllCookies();
    web::WebProfile::clearCookiesAndCache();
    auto& images = platform::http::ImageLoader::shared();
    images.clearMemory();
    images.cleanExpiredDiskCache();

    auto overlay = kit::TextOverlay::showAddedTo(*view(), true);
    overlay->setMode(kit::TextOverlay::Mode::Text);
    overlay->setLabelText(QStringLiteral("清除成功！"));
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->hide(true, 2);

    // Reloading redraws row 1, which starts a new measurement and so shows the size after
    // clearing.
    settingTB()->reloadData();
}
