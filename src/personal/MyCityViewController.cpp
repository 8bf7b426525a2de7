/*
 * A screen that shows the located city in a white strip and lets the user pick a province and city
 * instead. At load the strip is built and locate() starts the location manager; the first
 * non-empty update is reverse-geocoded and stops further updates, while disabled services or a
 * denied request show a short message. A touch on the view opens the picker. The geocoded names
 * and the picked ones write the same two fields and the same label, so whichever arrives last
 * wins, and m_hud keeps the current message weakly so a later update or failure can hide it early.
 */
#include "personal/MyCityViewController.h"

#include "personal/LocatedCity.h"
#include "personal/TWSelectCityView.h"
#include "platform/foundation/Log.h"
#include "platform/kit/TextOverlay.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "util/ColorHex.h"

namespace {

// Design points to screen points against a 375-point width: on a 414-point screen scaled(30) is
// 33.12.
double scaled(double k) { return ui::Screen::main().bounds().width() * k / 375.0; }

} // namespace

void MyCityViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    creatView();
}

void MyCityViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    setTitle(QStringLiteral("选择城市"));
}

std::shared_ptr<ui::Label> MyCityViewController::cityLabel()
{
    // Built on first use, so the strip and both callbacks all reach the same label.
    if (!m_cityLabel) {
        const double W = ui::Screen::main().bounds().width();
        // Right-aligned and ending 30 scaled points from the right edge: on a 375-point screen it
        // spans x 185 to 345.
        m_cityLabel = ui::Label::create({W - scaled(190), scaled(30), scaled(160), scaled(30)});
        m_cityLabel->setTextColor(colorWithHexString(QStringLiteral("333333")));
        m_cityLabel->setFont(ui::Font::systemFontOfSize(13));
        m_cityLabel->setTextAlignment(ui::TextAlignment::Right);
    }
    return m_cityLabel;
}

void MyCityViewController::creatView()
{
    const double W = ui::Screen::main().bounds().width();
    auto strip = ui::View::create({0, 0, W, scaled(90)});
    strip->setBackgroundColor(ui::Color::white());

    auto icon = ui::ImageView::create(ui::Image::imageNamed(QStringLiteral("img22")));
    icon->setFrame({scaled(30), scaled(30), scaled(30), scaled(30)});
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    strip->addSubview(icon);

    auto caption = ui::Label::create({scaled(70), scaled(30), scaled(200), scaled(30)});
    caption->setText(QStringLiteral("定位城市(gps)"));
    caption->setFont(ui::Font::systemFontOfSize(13));
    strip->addSubview(caption);
    strip->addSubview(cityLabel());

    view()->addSubview(strip);
    // Locating starts as soon as the view is built, not when it appears.
    locate();
}

void MyCityViewController::touchesBegan(const std::vector<ui::Touch>&)
{
    // Every touch that reaches this view opens a new picker.
    auto picker = TWSelectCityView::initWithTWFrame(view()->bounds(), QStringLiteral("选择地区"));
    std::weak_ptr<MyCityViewController> weakSelf = sharedAs<MyCityViewController>();
    picker->showCityView([weakSelf](const QString& province, const QString& city) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        qCInfo(lcPersonal).noquote() << QStringLiteral("%1->%2").arg(province, city);
        // The picked names replace any located ones.
        self->m_cityName = city;
        self->m_provinceName = province;
        self->cityLabel()->setText(city);
    });
}

void MyCityViewController::locate()
{
    using platform::services::LocationManager;
    // With services off no manager is made, so the block below is skipped and only the message
    // shows.
    if (LocationManager::locationServicesEnabled()) {
        m_locationManager = LocationManager::create();
        m_locationManager->setDelegate(sharedAs<MyCityViewController>());
    } else {
        showMessage(QStringLiteral("定位不成功，请确认已开启定位"));
    }
    if (m_locationManager) {
        // Authorization is requested before updates start.
        m_locationManager->requestAlwaysAuthorization();
        m_locationManager->startUpdatingLocation();
    }
}

void MyCityViewController::didUpdateLocations(platform::services::LocationManager& manager,
                                              const std::vector<platform::services::Location>& locations)
{
    // An empty batch is ignored and updates go on.
    if (locations.empty())
        return;
    std::weak_ptr<MyCityViewController> weakSelf = sharedAs<MyCityViewController>();
    // The last location of the batch is used; the names arrive later, through a weak handle, and
    // are dropped if the screen is gone.
    located_city::reverseGeocode(locations.back(), [weakSelf](const QString& province, const QString& city) {
        if (auto self = weakSelf.lock()) {
            self->m_provinceName = province;
            self->m_cityName = city;
            self->cityLabel()->setText(city);
        }
    });
    if (auto overlay = m_hud.lock())
        overlay->hide(true);
    // Stopped after the first usable batch, so one location is geocoded per call of locate().
    manager.stopUpdatingLocation();
}

void MyCityViewController::didFailWithError(platform::services::LocationManager&,
                                            const platform::services::ServiceError& error)
{
    if (auto overlay = m_hud.lock())
        overlay->hide(true);
    // Only the denied error code shows a message; other failures just hide any current one.
    if (error.code == platform::services::LocationManager::kErrorDenied)
        showMessage(QStringLiteral("定位出错,请稍后再试！"));
}

void MyCityViewController::showMessage(const QString& text)
{
    // Replaces the handle, so only the latest message can be hidden early.
    m_hud = located_city::showMessage(*view(), text);
}
