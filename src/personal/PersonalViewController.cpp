/*
 * Runs the personal-center screen: a grouped table built from the bundle's "mineHome" property
 * list, topped by an account header with the avatar and phone number. Each appearance asks the
 * server for the user record, and only replies with status 1 replace the session (through
 * refreshSession) before the table reloads. Tapping the avatar opens an image picker; the chosen
 * photo is compressed and posted as multipart data, and an accepted reply swaps the button image
 * and the session. The city row takes its text from the record, from location services plus
 * reverse geocoding, or from the city picker; the last two paths both go through updateCityInfo,
 * which rewrites that row's cell and sends the city to the server. m_cityPath is set only when the
 * city cell is built, so updateCityInfo reaches the cell only after the table has drawn that row.
 */
#include "personal/PersonalViewController.h"

#include "app/TabRootAppearance.h"
#include "content/FavoritesViewController.h"
#include "model/UserInfoManager.h"
#include "net/Login_RegisterAPI.h"
#include "net/httpRequest.h"
#include "personal/MyHouseViewController.h"
#include "personal/SettingViewController.h"
#include "personal/TWSelectCityView.h"
#include "personal/SelectImage_forHead.h"
#include "personal/mineHomeTableViewCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/http/ImageLoader.h"
#include "personal/LocatedCity.h"
#include "platform/kit/TextOverlay.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"
#include "platform/services/CustomerChatClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "util/ColorHex.h"
#include "util/compressImage.h"

#include <QStringDecoder>

using platform::json::integerValue;
using platform::json::objectValue;
using platform::json::textValue;

namespace {

// Read on every call, so each layout uses the main screen's current width.
double W() { return ui::Screen::main().bounds().width(); }
// Scales a length laid out for a 375-point-wide screen; on a 414-point screen scaled(88) gives 414
// * 88 / 375 ≈ 97.2.
double scaled(double k) { return W() * k / 375; }

// The avatar is posted as one multipart part under this boundary.
const QByteArray kBoundary = "--------";
// Compared with the JPEG's length in bytes: every photo ends at the lowest quality.
constexpr qint64 kAvatarMaxFileSize = 120;

// The band starts one point left of the screen and is two points wider, so its left and right
// borders fall outside and only the top and bottom hairlines show.
std::shared_ptr<ui::View> greyBand(double y)
{
    auto band = ui::View::create(ui::Rect(-1, y, W() + 2, scaled(10)));
    band->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    band->layer().setBorderWidth(0.5);
    band->layer().setBorderColor(colorWithHexString(QStringLiteral("d1d1d1")));
    return band;
}

// The user object of an accepted reply becomes the session; a "data" that names no user
// leaves the session as it was.
void refreshSession(const QVariantMap& envelope)
{
    UserInfoManager::sharedManager().refreshWithUserObject(envelope.value(QStringLiteral("data")));
}

// The delimiter lines must use the same boundary as the Content-Type header set in uploadAvatar;
// the closing delimiter carries the trailing "--" that ends the body.
QByteArray multipartBody(const QByteArray& content)
{
    QByteArray body;
    body += "\r\n--" + kBoundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"picture\"; filename=\"vim_go.jpg\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += content;
    body += "\r\n--" + kBoundary + "--\r\n";
    return body;
}

// Serializes the reply back to JSON and passes it through the platform's body logging as a JSON
// content type.
QString logText(const QVariant& reply)
{
    return platform::loggedBody(platform::json::serialize(reply), "application/json");
}

} // namespace

// The session pointer is taken here and again in mineTableView, so it is set whichever of the two
// runs first.
void PersonalViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_User_Message = &UserInfoManager::sharedManager();
    initTableViewDataSource();
}

void PersonalViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void PersonalViewController::initTableViewDataSource()
{
    // A missing or unreadable list gives an empty table.
    m_list = platform::json::arrayValue(platform::Bundle::main().propertyList(QStringLiteral("mineHome")));
    setEdgesForExtendedLayout(ui::RectEdge::None);
    view()->addSubview(mineTableView());
}

// Built lazily and then reused; building it also calls locate(), so location updates start as soon
// as the table exists.
std::shared_ptr<ui::TableView> PersonalViewController::mineTableView()
{
    if (m_mineTableView)
        return m_mineTableView;
    m_User_Message = &UserInfoManager::sharedManager();
    const ui::Rect screen = ui::Screen::main().bounds();
    // The 20 points above lie under the status bar, over the page's white ground.
    m_mineTableView = ui::TableView::create(ui::Rect(0, 20, screen.width(), screen.height() - 20),
                                            ui::TableViewStyle::Grouped);
    m_mineTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_mineTableView->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    auto self = sharedAs<PersonalViewController>();
    m_mineTableView->setDelegate(self);
    m_mineTableView->setDataSource(self);
    locate();
    return m_mineTableView;
}

void PersonalViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    view()->setBackgroundColor(ui::Color::white());
    // A fresh record is asked for on every appearance; the table redraws only when that reply is
    // accepted.
    refreshUserInfo();
    // The bottom bar shows and the navigation bar hides, animated.
    showTabRootBars(*this, animated);
}

void PersonalViewController::refreshUserInfo()
{
    // A reply that arrives after the controller is gone is dropped instead of keeping the screen
    // alive.
    std::weak_ptr<PersonalViewController> weakSelf = sharedAs<PersonalViewController>();
    Login_RegisterAPI::appRefreshUserInfoByDic({}, [weakSelf](const QVariant& reply) {
        if (auto self = weakSelf.lock())
            self->userInfoReplied(reply);
    });
}

void PersonalViewController::userInfoReplied(const QVariant& reply)
{
    qCInfo(lcPersonal).noquote() << QStringLiteral("Result,%1").arg(logText(reply));
    const QVariantMap envelope = objectValue(reply);
    // Any status other than 1 leaves both the session and the table untouched; the reply is still
    // logged above.
    if (integerValue(envelope.value(QStringLiteral("status"))) != 1)
        return;
    refreshSession(envelope);
    mineTableView()->reloadData();
}

long PersonalViewController::numberOfSectionsInTableView(ui::TableView&) { return long(m_list.size()); }

long PersonalViewController::numberOfRowsInSection(ui::TableView&, long section)
{
    // An out-of-range section reports no rows instead of reading past the list.
    if (section < 0 || section >= m_list.size())
        return 0;
    return long(platform::json::arrayValue(m_list[section]).size());
}

double PersonalViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Rows are scaled(88) in section 0 and scaled(50) elsewhere; the separator lines in
    // cellForRowAtIndexPath sit just above these bottoms, at 84 and 49.5.
    return indexPath.section == 0 ? scaled(88) : scaled(50);
}

double PersonalViewController::heightForHeaderInSection(ui::TableView&, long section)
{
    // Section 0's header holds the 165-point account header, whose grey band at 155 fills its last
    // 10 points; other sections get only the 10-point band.
    return section == 0 ? scaled(165) : scaled(10);
}

double PersonalViewController::heightForFooterInSection(ui::TableView&, long) { return 0.1; }

std::shared_ptr<ui::View> PersonalViewController::viewForHeaderInSection(ui::TableView&, long section)
{
    if (section != 0)
        return greyBand(0);
    return accountHeader();
}

// The header is rebuilt each time the table asks for it, so every reload reads the current avatar
// URL and phone from the session, and m_Head_button always points at the newest button.
std::shared_ptr<ui::View> PersonalViewController::accountHeader()
{
    UserInfoManager& user = *m_User_Message;
    auto header = ui::View::create();
    header->setUserInteractionEnabled(true);

    auto ground = ui::View::create(ui::Rect(0, 0, W(), scaled(165)));
    ground->setBackgroundColor(ui::Color::white());
    header->addSubview(ground);
    header->addSubview(greyBand(scaled(155)));

    auto avatar = ui::Button::create(ui::ButtonType::Custom);
    avatar->setFrame(ui::Rect(W() / 2 - scaled(30), scaled(25), scaled(60), scaled(60)));
    avatar->layer().setCornerRadius(scaled(30));
    avatar->setClipsToBounds(true);
    const ui::ImagePtr placeholder = ui::Image::imageNamed(QStringLiteral("img12"));
    avatar->setImage(placeholder, ui::ControlState::Normal);
    std::weak_ptr<ui::Button> weakAvatar = avatar;
    // If the download yields no image, the completion puts the placeholder back, provided the
    // button still exists.
    platform::http::ImageLoader::shared().setImage(
        *avatar, QUrl(user.userIcon()), ui::ControlState::Normal, placeholder,
        [weakAvatar, placeholder](ui::ImagePtr image, const std::optional<platform::http::NetworkError>&, const QUrl&) {
            auto button = weakAvatar.lock();
            if (button && !image)
                button->setImage(placeholder, ui::ControlState::Normal);
        });
    std::weak_ptr<PersonalViewController> weakSelf = sharedAs<PersonalViewController>();
    // Both are captured weakly because the button owns this closure; a strong capture of the
    // button would keep it alive through itself.
    avatar->addTarget(
        this,
        [weakSelf, weakAvatar](ui::Control&) {
            auto self = weakSelf.lock();
            auto button = weakAvatar.lock();
            if (self && button)
                self->getImageFromIpc(button);
        },
        ui::ControlEvent::TouchUpInside);
    header->addSubview(avatar);
    m_Head_button = avatar;

    auto phone = ui::Label::create(ui::Rect(0, scaled(105), W(), scaled(20)));
    phone->setText(user.userPhone());
    phone->setTextColor(colorWithHexString(QStringLiteral("333333")));
    phone->setFont(ui::Font::systemFontOfSize(15));
    phone->setTextAlignment(ui::TextAlignment::Center);
    header->addSubview(phone);
    return header;
}

std::shared_ptr<ui::TableViewCell> PersonalViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath)
{
    auto cell = mineHomeTableViewCell::cellWithTableView(tableView);
    // A reused cell may come from a row whose line was hidden or moved.
    auto line = cell->line();
    line->setHidden(false);
    // The default line position suits section 0, four scaled points above the 88-point row bottom.
    line->setFrame(ui::Rect(scaled(20), scaled(84), W(), scaled(0.5)));

    const QVariantList rows = platform::json::arrayValue(m_list.value(indexPath.section));
    const QVariantMap item = objectValue(rows.value(indexPath.row));
    cell->imgView()->setImage(ui::Image::imageNamed(textValue(item.value(QStringLiteral("pic")))));
    cell->titleLabel()->setText(textValue(item.value(QStringLiteral("title"))));
    cell->subTitleLabel()->setText(textValue(item.value(QStringLiteral("subtitle"))));

    // The checks on rows 3 and 1 do not test the section, so they apply to those row numbers in
    // every section.
    const std::shared_ptr<UserModel> record = m_User_Message->userInfo();
    if (indexPath.row == 3) {
        const QString count = record->userCollectQty();
        // An empty count is shown as 0, and a count of "12" gives the text with 12 in it.
        cell->subTitleLabel()->setText(QStringLiteral("已为您收藏了 %1 篇文章").arg(count.isEmpty() ? QStringLiteral("0") : count));
    } else if (indexPath.row == 1) {
        // The house summary needs only a bathroom count to appear; bedroom "3", living room "2",
        // bathroom "1" and area "120" give "3室2厅1卫 120平米".
        if (!record->userBathroomQty().isEmpty()) {
            cell->subTitleLabel()->setText(QStringLiteral("%1室%2厅%3卫 %4平米")
                                               .arg(record->userBedroomQty(), record->userLivingroomQty(),
                                                    record->userBathroomQty(), record->userHouseArea()));
        } else {
            cell->subTitleLabel()->setText(QStringLiteral("暂无房屋信息"));
        }
    } else if (indexPath.row == 0 && indexPath.section == 0) {
        // Remembered so that updateCityInfo can find this cell later.
        m_cityPath = indexPath;
        if (!record->userCityId().isEmpty())
            cell->subTitleLabel()->setText(record->userCityId());
        else
            locate();
    }
    if (indexPath.row == 3)
        line->setHidden(true);
    // Section 1 rows are 50 points tall, so the line moves to 49.5.
    if (indexPath.section == 1)
        line->setFrame(ui::Rect(scaled(20), scaled(49.5), W(), scaled(0.5)));
    return cell;
}

void PersonalViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto navigation = navigationController();
    // Rows 0 to 2 of section 0 have their own actions, any later row of section 0 opens favorites,
    // and any row of another section opens settings.
    if (indexPath.section == 0 && indexPath.row == 0) {
        std::weak_ptr<PersonalViewController> weakSelf = sharedAs<PersonalViewController>();
        // If the city picker cannot be created, the tap does nothing.
        if (auto picker = TWSelectCityView::initWithTWFrame(view()->bounds(), QStringLiteral("选择地区"))) {
            picker->showCityView([weakSelf](const QString& province, const QString& city) {
                if (auto self = weakSelf.lock())
                    self->selectedCity(province, city);
            });
        }
    } else if (indexPath.section == 0 && indexPath.row == 1) {
        if (navigation)
            navigation->pushViewController(ui::makeViewController<MyHouseViewController>(), true);
    } else if (indexPath.section == 0 && indexPath.row == 2) {
        platform::services::ChatScreenStyle style;
        style.navigationBarTint = QColor(Qt::black);
        platform::services::CustomerChatClient::shared().showChatScreen(style, sharedAs<PersonalViewController>());
    } else if (indexPath.section == 0) {
        if (navigation)
            navigation->pushViewController(ui::makeViewController<FavoritesViewController>(), true);
    } else if (navigation) {
        navigation->pushViewController(ui::makeViewController<SettingViewController>(), true);
    }
}

// The closure holds the controller and the button strongly, so both live until the picker calls
// back.
void PersonalViewController::getImageFromIpc(const std::shared_ptr<ui::Button>& sender)
{
    auto self = sharedAs<PersonalViewController>();
    std::shared_ptr<ui::Button> button = sender;
    SelectImage_forHead::showImagePickerFromViewController(self, true, [self, button](ui::ImagePtr image) {
        self->uploadAvatar(image, button);
    });
}

ui::ImagePtr PersonalViewController::compressImage(const ui::ImagePtr& image, qint64 maxFileSize) const
{
    // The global-scope qualifier selects the compression utility class rather than this member of
    // the same name.
    return ::compressImage().compressImageToMaxFileSize(image, maxFileSize);
}

void PersonalViewController::uploadAvatar(const ui::ImagePtr& image, const std::shared_ptr<ui::Button>& button)
{
    const ui::ImagePtr compressed = compressImage(image, kAvatarMaxFileSize);
    // A failed compression sends nothing.
    if (!compressed)
        return;
    // The compressed image goes out as PNG, and as full-quality JPEG only when PNG encoding yields
    // no bytes.
    QByteArray content = compressed->pngData();
    if (content.isEmpty())
        content = compressed->jpegData(1.0);
    // The logged size is that of the picked image, before compression.
    qCInfo(lcPersonal).noquote() << QStringLiteral("从相册得到图片%1x%2")
                                        .arg(image->qimage().width())
                                        .arg(image->qimage().height());

    auto request = httpRequest::create();
    // The user's token is appended as the last path segment of the update URL.
    request->setUrl(QUrl(platform::Config::serviceBaseUrl() + QStringLiteral("appservice/user/v1/update/")
                         + UserInfoManager::sharedManager().userToken()));
    request->setHTTPMethod("POST");
    request->setValueForHTTPHeaderField("multipart/form-data; boundary=" + kBoundary, "Content-Type");
    request->setHTTPBody(multipartBody(content));
    request->setTimeoutInterval(5);
    request->startAsynrc();
    std::weak_ptr<PersonalViewController> weakSelf = sharedAs<PersonalViewController>();
    // The controller is held weakly, so a reply after the screen is gone is dropped; the button is
    // held strongly until then.
    request->setBlock([weakSelf, button](const QByteArray& body) {
        if (auto self = weakSelf.lock())
            self->avatarReplied(body, button);
    });
}

void PersonalViewController::avatarReplied(const QByteArray& body, const std::shared_ptr<ui::Button>& button)
{
    // Nulls become empty texts on the parsed reply, so that text inside strings stays intact.
    const QVariantMap envelope = objectValue(Login_RegisterAPI::parseReply(body));
    if (integerValue(envelope.value(QStringLiteral("status"))) != 1)
        return;
    const QVariantMap data = objectValue(envelope.value(QStringLiteral("data")));
    // The reply's userIcon is a path relative to the image base URL, which is prefixed here before
    // loading.
    const QString icon = platform::Config::imageBaseUrl() + textValue(data.value(QStringLiteral("userIcon")));
    qCInfo(lcPersonal).noquote() << icon;
    if (button)
        platform::http::ImageLoader::shared().setImage(*button, QUrl(icon), ui::ControlState::Normal);
    // The reload rebuilds the header from the new session, so the avatar is set twice: directly
    // above and again from the record.
    refreshSession(envelope);
    mineTableView()->reloadData();
}

// Each call with services enabled replaces any earlier manager with a new one; when services are
// off, the message is shown, but a manager kept from an earlier call is still restarted.
void PersonalViewController::locate()
{
    using platform::services::LocationManager;
    if (LocationManager::locationServicesEnabled()) {
        m_locationManager = LocationManager::create();
        m_locationManager->setDelegate(sharedAs<PersonalViewController>());
    } else {
        showLocationMessage(QStringLiteral("定位不成功，请确认已开启定位"));
    }
    if (m_locationManager) {
        m_locationManager->requestAlwaysAuthorization();
        m_locationManager->startUpdatingLocation();
    }
}

void PersonalViewController::didUpdateLocations(platform::services::LocationManager& manager,
                                                const std::vector<platform::services::Location>& locations)
{
    // Only the newest location is geocoded, and updates stop after the first non-empty batch, so
    // each locate call gives at most one fix.
    if (locations.empty())
        return;
    std::weak_ptr<PersonalViewController> weakSelf = sharedAs<PersonalViewController>();
    located_city::reverseGeocode(locations.back(), [weakSelf](const QString& province, const QString& city) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_provinceName = province;
        self->m_cityName = city;
        if (self->m_cityPath)
            qCInfo(lcPersonal).noquote() << QString::number(self->m_cityPath->row);
        // A geocoded city goes the same way as a picked one: into the cell and to the server.
        self->updateCityInfo();
    });
    if (auto overlay = m_hud.lock())
        overlay->hide(true);
    manager.stopUpdatingLocation();
}

void PersonalViewController::didFailWithError(platform::services::LocationManager&,
                                              const platform::services::ServiceError& error)
{
    if (auto overlay = m_hud.lock())
        overlay->hide(true);
    // The overlay is hidden on any error, but a message is shown only when authorization was
    // denied.
    if (error.code == platform::services::LocationManager::kErrorDenied)
        showLocationMessage(QStringLiteral("定位出错,请稍后再试！"));
}

void PersonalViewController::showLocationMessage(const QString& text)
{
    // The overlay is kept weakly, so later hide calls do nothing once it has gone.
    m_hud = located_city::showMessage(*view(), text);
}

void PersonalViewController::selectedCity(const QString& province, const QString& city)
{
    qCInfo(lcPersonal).noquote() << QStringLiteral("%1->%2").arg(province, city);
    m_cityName = city;
    m_provinceName = province;
    updateCityInfo();
}

// When the table returns no cell, or a cell of another type, the cast yields null and only the
// server request is made.
void PersonalViewController::updateCityInfo()
{
    if (m_cityPath) {
        if (auto cell = std::dynamic_pointer_cast<mineHomeTableViewCell>(mineTableView()->cellForRowAtIndexPath(*m_cityPath)))
            cell->subTitleLabel()->setText(m_cityName);
    }
    // The list ends at the first missing value.
    QVariantMap parameters;
    const QString token = UserInfoManager::sharedManager().userToken();
    // With a token and city "Hangzhou" both keys are sent; with a token alone only "token" is
    // sent; with no token the map is empty.
    if (!token.isEmpty()) {
        parameters.insert(QStringLiteral("token"), token);
        if (!m_cityName.isEmpty())
            parameters.insert(QStringLiteral("city"), m_cityName);
    }
    // The handler captures nothing from the controller, so it runs even after the screen is gone;
    // an accepted reply updates the session but does not reload the table, because the cell text
    // was already set above.
    Login_RegisterAPI::appUpdateCityInfoByDic(parameters, [](const QVariant& reply) {
        qCInfo(lcPersonal).noquote() << logText(reply);
        const QVariantMap envelope = objectValue(reply);
        if (integerValue(envelope.value(QStringLiteral("status"))) == 1)
            refreshSession(envelope);
    });
}
