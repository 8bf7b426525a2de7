#include "TestSupport.h"

#include "Server.h"
#include "personal/MyCityViewController.h"
#include "personal/TWSelectCityView.h"
#include "platform/foundation/Clock.h"
#include "platform/kit/TextOverlay.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <QtTest>

using platform::Clock;
using namespace platform::services;

class tst_CityScreen : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        m_backend = std::make_unique<halverntest::BackendFixture>();
        halverntest::resetPlatform();
        LocationManager::resetStandIn();
        Geocoder::resetStandIn();
    }
    void cleanup()
    {
        m_window.reset();
        m_screen.reset();
        LocationManager::resetStandIn();
        Geocoder::resetStandIn();
        m_backend.reset();
        m_sandbox.reset();
    }

    void locatedCityIsShownAndNothingIsSent()
    {
        LocationManager::setSimulatedLocation(Location{22.54, 114.06, 10});
        Geocoder::setSimulatedPlacemarks(std::vector<Placemark>{{"", "中国", "广东省", "深圳市", "南山区"}});
        show();
        QTRY_COMPARE(m_screen->cityLabel()->text(), QString("深圳市"));
        QCOMPARE(m_screen->provinceName(), QString("广东省"));
        QCOMPARE(m_screen->title(), QString("选择城市"));
        QVERIFY((*m_backend)->requestsTo("/user/v1/updateCity").isEmpty());
    }

    // Refused access to the location shows its message for 2 seconds; nothing is located.
    void refusedAccessIsSaid()
    {
        LocationManager::setSimulatedLocation(Location{22.54, 114.06, 10});
        LocationManager::setUserAnswer(LocationManager::AuthorizationStatus::Denied);
        show();
        QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_screen->view()));
        auto overlay = kit::TextOverlay::overlayFor(*m_screen->view());
        QCOMPARE(overlay->labelText(), QString("定位出错,请稍后再试！"));
        QCOMPARE(overlay->margin(), 10.0);
        QCOMPARE(overlay->yOffset(), -20.0);
        // Stepping 2.5 s goes past the overlay's 2 seconds; the overlay then has no superview and
        // the label stays empty.
        Clock::advance(2.5);
        QVERIFY(!overlay->superview());
        QVERIFY(m_screen->cityLabel()->text().isEmpty());
        // With access denied, the geocoder is never asked.
        QVERIFY(Geocoder::requestedLocations().empty());
    }

    void tapOpensThePickerAndKeepsTheChoice()
    {
        // With services off, the screen shows its failure overlay at once; 3 s lets it go before
        // the tap at (200, 400), which is expected to open the picker.
        LocationManager::setLocationServicesEnabled(false);
        show();
        QVERIFY(kit::TextOverlay::overlayFor(*m_screen->view()));
        Clock::advance(3);
        ui::TouchDriver::tapAt(*m_window, {200, 400});
        std::shared_ptr<TWSelectCityView> picker;
        // The picker is added straight to the window, so it is looked for among the window's
        // subviews.
        for (const auto& view : m_window->subviews()) {
            if (auto found = std::dynamic_pointer_cast<TWSelectCityView>(view))
                picker = found;
        }
        QVERIFY(picker);
        // Confirming without turning anything chooses the first province and its first city.
        const QString province = picker->ProvinceAry().value(0);
        const QString city = picker->CityAry().value(0);
        QVERIFY(ui::TouchDriver::tap(*picker->confirmButton()));
        Clock::advance(1);
        QCOMPARE(m_screen->cityName(), city);
        QCOMPARE(m_screen->provinceName(), province);
        QCOMPARE(m_screen->cityLabel()->text(), city);
        QVERIFY((*m_backend)->requestsTo("/user/v1/updateCity").isEmpty());
    }

    void withoutAPositionSourceTheFailureMessageShows()
    {
        // Nothing installs a position source, as on a machine without one.
        QVERIFY(!LocationManager::locationServicesEnabled());
        // The services-off message is already up once show() returns, with no manager callback
        // awaited.
        show();
        auto overlay = kit::TextOverlay::overlayFor(*m_screen->view());
        QVERIFY(overlay);
        QCOMPARE(overlay->labelText(), QString("定位不成功，请确认已开启定位"));
        QVERIFY(m_screen->cityLabel()->text().isEmpty());

        // A manager started anyway fails as with services switched off.
        struct Recorder : LocationManagerDelegate {
            QList<int> codes;
            void didUpdateLocations(LocationManager&, const std::vector<Location>&) override { codes.append(-1); }
            void didFailWithError(LocationManager&, const ServiceError& error) override { codes.append(error.code); }
        };
        auto recorder = std::make_shared<Recorder>();
        auto manager = LocationManager::create();
        manager->setDelegate(recorder);
        manager->requestAlwaysAuthorization();
        manager->startUpdatingLocation();
        // Even after the authorization request, the only report is a denial, never an update.
        QTRY_COMPARE(recorder->codes, QList<int>{LocationManager::kErrorDenied});
    }

private:
    // The screen is made before the window and wrapped in a navigation controller; one clock
    // second lets it appear.
    void show()
    {
        m_screen = ui::makeViewController<MyCityViewController>();
        m_window = ui::Window::create();
        m_window->setRootViewController(ui::NavigationController::create(m_screen));
        m_window->makeKeyAndVisible();
        Clock::advance(1);
    }

    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    std::unique_ptr<halverntest::BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MyCityViewController> m_screen;
};

QTEST_MAIN(tst_CityScreen)
#include "tst_city_screen.moc"
