#include "TestSupport.h"

#include "personal/TWSelectCityView.h"
#include "platform/foundation/Clock.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <QtTest>

using halverntest::AppSandbox;
using platform::Clock;
using platform::services::Geocoder;
using platform::services::Location;
using platform::services::LocationManager;
using platform::services::Placemark;
using platform::services::ServiceError;
using ui::TouchDriver;

namespace {

// Records what a location manager reports.
class LocationRecorder : public platform::services::LocationManagerDelegate {
public:
    // Each callback appends its whole batch or error, so both vectors keep arrival order with one
    // entry per report; tests add the two sizes to tell that exactly one report came.
    void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override { updates.push_back(locations); }
    void didFailWithError(LocationManager&, const ServiceError& error) override { errors.push_back(error); }
    std::vector<std::vector<Location>> updates;
    std::vector<ServiceError> errors;
};

// A fixed position used by both the location and the geocoding tests; the location test compares
// only its latitude with what the delegate receives.
const Location kShenzhen{22.54, 114.06, 10};

} // namespace

class tst_CityPicker : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls this before it constructs the application object, and Qt requires
    // AA_ShareOpenGLContexts to be set before that point.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // Runs before every test function and every data row, so no simulated position, user answer or
    // placemark carries over from one row to the next.
    void init()
    {
        m_sandbox = std::make_unique<AppSandbox>();
        halverntest::resetPlatform();
        LocationManager::resetStandIn();
        Geocoder::resetStandIn();
    }

    void cleanup()
    {
        ui::Animator::finishAll();
        m_window.reset();
        m_sandbox.reset();
        LocationManager::resetStandIn();
        Geocoder::resetStandIn();
    }

    // Three phone widths; the last row has a fractional height, so the panel's top edge must be
    // truncated: 736.5 gives 736 - 280 = 456.
    void geometry_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("320") << 320.0 << 568.0;
        QTest::newRow("375") << 375.0 << 667.0;
        QTest::newRow("414") << 414.0 << 736.5;
    }

    void geometry()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        halverntest::resetPlatform(width, height);
        // w() scales a length given for a 375-point width to the current width: w(60) is 51.2 at
        // 320 and 66.24 at 414. The toolbar and wheel scale with it, while the button widths and
        // the panel's 280-point height stay fixed, so w(60) + w(280) exceeds 280 and the wheel
        // overhangs the panel, which is why the panel must not clip.
        const auto w = [width](double k) { return width * k / 375; };
        auto picker = show();

        QCOMPARE(picker->frame(), ui::Rect(0, 0, width, height));
        QCOMPARE(picker->backgroundColor(), ui::Color::fromRgb(0, 0, 0, 0.7));
        QCOMPARE(picker->superview(), m_window.get());
        // The panel ends 280 points above the whole-number bottom edge.
        QCOMPARE(picker->BJView()->frame(), ui::Rect(0, std::trunc(height) - 280, width, 280));
        QVERIFY(!picker->BJView()->clipsToBounds());
        QCOMPARE(picker->toolbar()->frame(), ui::Rect(0, 0, width, w(60)));
        QCOMPARE(picker->toolbar()->backgroundColor(), colorWithHexString("f0f0f0"));
        QCOMPARE(picker->cancelButton()->frame(), ui::Rect(0, w(10), 60, w(40)));
        QCOMPARE(picker->cancelButton()->titleForState(ui::ControlState::Normal), QString("取消"));
        QCOMPARE(picker->cancelButton()->titleColorForState(ui::ControlState::Normal), colorWithHexString("999999"));
        // The title fills the width left between the two 60-point buttons.
        QCOMPARE(picker->titleLabel()->frame(), ui::Rect(60, w(10), width - 120, w(40)));
        QCOMPARE(picker->titleLabel()->text(), QString("选择地区"));
        QCOMPARE(picker->confirmButton()->frame(), ui::Rect(width - 60, w(10), 60, w(40)));
        QCOMPARE(picker->confirmButton()->titleForState(ui::ControlState::Normal), QString("确定"));
        QCOMPARE(picker->pickView()->frame(), ui::Rect(0, w(60), width, w(280)));
        QCOMPARE(picker->pickView()->backgroundColor(), ui::Color::white());
    }

    // Checks that the wheel has two columns fed from the picker's province list, that the city
    // column starts with the first province's single city, and how each row is drawn.
    void columnsFromTheAddressList()
    {
        auto picker = show();
        auto wheel = picker->pickView();
        QCOMPARE(wheel->numberOfComponents(), 2L);
        const QStringList provinces = picker->ProvinceAry();
        // Only the first four provinces are pinned; the list may be longer, and the wheel's
        // province row count must equal its full length.
        QVERIFY(provinces.size() >= 4);
        QCOMPARE(provinces.mid(0, 4), QStringList({"北京市", "上海市", "广东省", "浙江省"}));
        QCOMPARE(wheel->numberOfRowsInComponent(0), long(provinces.size()));
        QCOMPARE(picker->CityAry(), QStringList({"北京市"}));
        QCOMPARE(wheel->numberOfRowsInComponent(1), 1L);
        // A province's cities in the list's own order.
        turn(*picker, 0, 2, false);
        QCOMPARE(picker->CityAry(), QStringList({"深圳市", "广州市", "珠海市", "佛山市", "东莞市"}));
        // The row view for row 2 of column 0 must be a label carrying that province's name.
        auto row = std::dynamic_pointer_cast<ui::Label>(wheel->viewForRow(2, 0));
        QVERIFY(row);
        QCOMPARE(row->text(), QString("广东省"));
        QCOMPARE(row->numberOfLines(), 0);
        QCOMPARE(row->font(), ui::Font::boldSystemFontOfSize(14));
        QCOMPARE(row->textAlignment(), ui::TextAlignment::Center);
    }

    // Turning the columns by tap or drag, then confirming: the block hears province and city.
    void choosing_data()
    {
        QTest::addColumn<int>("provinceRow");
        QTest::addColumn<int>("cityRow");
        QTest::addColumn<bool>("byDrag");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::newRow("nothing turned") << 0 << 0 << false << "北京市" << "北京市";
        // Cities come in the list's own order, not sorted.
        QTest::newRow("province tapped") << 2 << 0 << false << "广东省" << "深圳市";
        QTest::newRow("province and city tapped") << 2 << 1 << false << "广东省" << "广州市";
        QTest::newRow("province dragged") << 3 << 1 << true << "浙江省" << "宁波市";
    }

    // Province and city are turned through real touches and confirmed through the button; the
    // block must hear the pair once, and the picker must then fade out and be removed on its own.
    void choosing()
    {
        QFETCH(int, provinceRow);
        QFETCH(int, cityRow);
        QFETCH(bool, byDrag);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QStringList reported;
        auto picker = show([&reported](const QString& p, const QString& c) { reported << p << c; });
        // The weak pointer watches the view after the test's own reference is dropped, so its
        // expiry shows the view was detached from the window and freed.
        std::weak_ptr<TWSelectCityView> weak = picker;

        // A city turned first goes back to the top when the province changes.
        turn(*picker, 1, 0, byDrag);
        // Row 0 is the starting province, so the province column is only turned when another row
        // is wanted; after a change the city must be back at row 0 both in the picker's index and
        // in the wheel.
        if (provinceRow != 0) {
            turn(*picker, 0, provinceRow, byDrag);
            QCOMPARE(picker->cityIndex(), 0L);
            QCOMPARE(picker->pickView()->selectedRowInComponent(1), 0L);
        }
        QCOMPARE(picker->proIndex(), long(provinceRow));
        if (cityRow != 0)
            turn(*picker, 1, cityRow, byDrag);
        QCOMPARE(picker->cityIndex(), long(cityRow));

        QVERIFY(TouchDriver::tap(*picker->confirmButton()));
        QCOMPARE(reported, QStringList({province, city}));
        // With this reference gone only the view hierarchy keeps the picker: at 0.29 s it is still
        // alive with alpha 0.1, and by 0.39 s it has been removed and destroyed.
        picker.reset();
        Clock::advance(0.29);
        QVERIFY(!weak.expired());
        QCOMPARE(weak.lock()->alpha(), 0.1);
        Clock::advance(0.1);
        QVERIFY(weak.expired());
        // Still one province and one city, so the dismissal does not call the block a second time.
        QCOMPARE(reported.size(), 2);
    }

    // Which touch is tried and whether it should dismiss the picker: the cancel button and the
    // dimmed area close it, while a touch on the toolbar must not.
    void closing_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel button") << "cancel" << true;
        QTest::newRow("dimmed area above the panel") << "backdrop" << true;
        QTest::newRow("toolbar beside the title") << "toolbar" << false;
    }

    void closing()
    {
        QFETCH(QString, where);
        QFETCH(bool, closes);
        int calls = 0;
        auto picker = show([&calls](const QString&, const QString&) { ++calls; });
        std::weak_ptr<TWSelectCityView> weak = picker;
        const ui::Rect panel = picker->BJView()->frame();
        // The backdrop tap lands at x = 100, halfway between the window top and the panel top; the
        // toolbar tap lands 4 points into the panel at mid-width, which is on the title label
        // between the two buttons.
        if (where == "cancel")
            QVERIFY(TouchDriver::tap(*picker->cancelButton()));
        else if (where == "backdrop")
            TouchDriver::tapAt(*m_window, {100, panel.origin.y / 2});
        else
            TouchDriver::tapAt(*m_window, {picker->frame().size.width / 2, panel.origin.y + 4});
        picker.reset();
        // 0.5 s is past the 0.39 s the fade in choosing needs, so a picker that closes has been
        // freed by now; one that stays must still have its panel where it started.
        Clock::advance(0.5);
        QCOMPARE(weak.expired(), closes);
        if (!closes)
            QCOMPARE(weak.lock()->BJView()->frame(), panel);
        // Neither cancelling nor a backdrop tap reports a choice to the block.
        QCOMPARE(calls, 0);
    }

    // Leaves a PNG of the picker, turned to the third province, in the sandbox home for inspection
    // by eye; only the save itself is asserted.
    void rendersThePicker()
    {
        auto picker = show();
        turn(*picker, 0, 2, false);
        Clock::advance(1);
        const QImage image = m_window->renderToImage();
        const QString path = QDir(m_sandbox->home()).filePath("city-picker.png");
        QVERIFY(image.save(path));
        qInfo() << "city picker rendered to" << path;
    }

    // The location stand-in: a set position reaches the delegate; without one, or without
    // permission, an error of the location domain does.
    void locationCallbacks_data()
    {
        QTest::addColumn<bool>("hasPosition");
        QTest::addColumn<bool>("userAllows");
        QTest::addColumn<int>("errorCode"); // -1: an update
        QTest::newRow("position") << true << true << -1;
        QTest::newRow("no position") << false << true << LocationManager::kErrorLocationUnknown;
        QTest::newRow("access refused") << true << false << LocationManager::kErrorDenied;
    }

    void locationCallbacks()
    {
        QFETCH(bool, hasPosition);
        QFETCH(bool, userAllows);
        QFETCH(int, errorCode);
        // A source without a fix yet, or one with a position.
        LocationManager::setSimulatedLocation(hasPosition ? std::optional<Location>(kShenzhen) : std::nullopt);
        if (!userAllows)
            LocationManager::setUserAnswer(LocationManager::AuthorizationStatus::Denied);
        auto recorder = std::make_shared<LocationRecorder>();
        auto manager = LocationManager::create();
        manager->setDelegate(recorder);
        QVERIFY(LocationManager::locationServicesEnabled());
        // Before the request the status is undetermined whatever answer has been set; the request
        // is what applies that answer.
        QCOMPARE(LocationManager::authorizationStatus(), LocationManager::AuthorizationStatus::NotDetermined);
        manager->requestAlwaysAuthorization();
        QCOMPARE(LocationManager::authorizationStatus(), userAllows ? LocationManager::AuthorizationStatus::AuthorizedAlways
                                                                    : LocationManager::AuthorizationStatus::Denied);
        manager->startUpdatingLocation();
        // Reports come later, never inside the call.
        QVERIFY(recorder->updates.empty() && recorder->errors.empty());
        // QTRY polls the event loop until exactly one report, update or error, has arrived.
        QTRY_COMPARE(recorder->updates.size() + recorder->errors.size(), size_t(1));
        if (errorCode < 0) {
            // front() is the first batch and back() its newest location.
            QCOMPARE(recorder->updates.front().back().latitude, kShenzhen.latitude);
            // A stopped manager reports nothing more.
            manager->stopUpdatingLocation();
            // Moving the simulated position after the stop and running pending events must not
            // produce a second update.
            LocationManager::setSimulatedLocation(Location{30.27, 120.15, 10});
            QCoreApplication::processEvents();
            QCOMPARE(recorder->updates.size(), size_t(1));
        } else {
            // Both failures come from the location domain; only the code tells an unknown position
            // from denied access.
            QCOMPARE(recorder->errors.front().domain, LocationManager::kErrorDomain);
            QCOMPARE(recorder->errors.front().code, errorCode);
        }
    }

    void reverseGeocoding_data()
    {
        QTest::addColumn<bool>("hasAnswer");
        QTest::newRow("placemark") << true;
        QTest::newRow("no answer") << false;
    }

    // Geocoding goes through a geocoder made only for this call; the callback fills local state
    // that is checked once it has run.
    void reverseGeocoding()
    {
        QFETCH(bool, hasAnswer);
        if (hasAnswer)
            Geocoder::setSimulatedPlacemarks(std::vector<Placemark>{{"", "中国", "广东省", "深圳市", "南山区"}});
        std::vector<Placemark> placemarks;
        std::optional<ServiceError> error;
        int calls = 0;
        // The request outlives the geocoder that made it.
        Geocoder::create()->reverseGeocodeLocation(kShenzhen, [&](const std::vector<Placemark>& p, const std::optional<ServiceError>& e) {
            placemarks = p;
            error = e;
            ++calls;
        });
        // Nothing is delivered inside the call itself; QTRY then waits for the single callback.
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(Geocoder::requestedLocations().size(), size_t(1));
        if (hasAnswer) {
            QCOMPARE(placemarks.size(), size_t(1));
            QCOMPARE(placemarks.front().locality, QString("深圳市"));
            QCOMPARE(placemarks.front().administrativeArea, QString("广东省"));
            QVERIFY(!error);
        } else {
            QVERIFY(placemarks.empty());
            QVERIFY(error);
            QCOMPARE(error->domain, Geocoder::kErrorDomain);
        }
    }

private:
    // Builds a new window on each call, replacing the previous one, with an empty root controller;
    // the first clock step lets it appear before the picker is laid over its full bounds, and the
    // second lets the show animation finish so callers see the final layout. The window also holds
    // the picker, which becomes its subview; an empty block is allowed.
    std::shared_ptr<TWSelectCityView> show(TWSelectCityView::Sele sele = {})
    {
        m_window = ui::Window::create();
        m_window->setRootViewController(std::make_shared<ui::ViewController>());
        m_window->makeKeyAndVisible();
        Clock::advance(1);
        auto picker = TWSelectCityView::initWithTWFrame(m_window->bounds(), QStringLiteral("选择地区"));
        picker->showCityView(std::move(sele));
        Clock::advance(0.5);
        return picker;
    }

    // A tap on the row (it is within two rows of the middle) or a drag by whole rows.
    void turn(TWSelectCityView& picker, long component, long row, bool byDrag)
    {
        auto wheel = picker.pickView();
        // Layout first, so row rectangles exist for the current bounds.
        wheel->layoutIfNeeded();
        const long from = wheel->selectedRowInComponent(component);
        const ui::Rect middle = wheel->rectForRow(from, component);
        // The row rectangle is in the wheel's own coordinates; converting to nullptr gives the
        // point that the window-level touch driver is fed.
        const ui::Point centre = wheel->convertPointToView(middle.center(), nullptr);
        if (byDrag) {
            // Moving the finger by (from - row) row heights brings the wanted row to the middle:
            // going from row 0 to row 3 with 40-point rows drags 120 points up.
            const double dy = double(from - row) * middle.size.height;
            TouchDriver::drag(*m_window, centre, {centre.x, centre.y + dy});
        } else {
            const ui::Rect target = wheel->rectForRow(row, component);
            TouchDriver::tapAt(*m_window, wheel->convertPointToView(target.center(), nullptr));
        }
        // Whichever way was used, the wheel must settle on the requested row, so a missed tap
        // fails here rather than later.
        QCOMPARE(wheel->selectedRowInComponent(component), row);
    }

    // The sandbox outlives each test's window; init rebuilds the sandbox and show() rebuilds the
    // window.
    std::unique_ptr<AppSandbox> m_sandbox;
    std::shared_ptr<ui::Window> m_window;
};

// Provides main(), which calls initMain before building the application; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(tst_CityPicker)
#include "tst_city_picker.moc"
