/*
 * Exercises the personal tab's page against a local back end fixture, a stepped clock and
 * simulated location, geocoding, image picker and chat client. init resets those services and
 * routes any picker the page presents into m_picker, where the tests finish or cancel it by hand.
 * Most tests sign in the demo user with signInDemoUser and then call openPage, which builds a
 * fresh shell, selects its third tab and waits for the first record request. cellAt, tapRow and
 * tapAvatar then drive the page's table and header. The tests check layout scaled to the screen
 * width, row texts and targets, how record, city and avatar replies change and persist the
 * session, and each location path.
 */
#include "TestSupport.h"

#include "Server.h"
#include "Store.h"
#include "app/MainTabbarController.h"
#include "content/FavoritesViewController.h"
#include "model/UserInfoManager.h"
#include "personal/MyHouseViewController.h"
#include "personal/PersonalViewController.h"
#include "personal/SettingViewController.h"
#include "personal/TWSelectCityView.h"
#include "platform/kit/TextOverlay.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"
#include "personal/SelectImage_forHead.h"
#include "personal/mineHomeTableViewCell.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/services/CustomerChatClient.h"
#include "platform/services/CustomerChatScreen.h"
#include "platform/services/ServiceCallLog.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"
#include "util/compressImage.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QWidget>
#include <QtTest>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using platform::services::CustomerChatScreen;
using platform::Clock;
using ui::TouchDriver;

namespace {

// Record and avatar paths; the signed-in token is appended to both, so requests are looked up as
// kInfoPath + m_token or kAvatarPath + m_token.
const QString kInfoPath = QStringLiteral("/services/user/info/1.0/");
const QString kAvatarPath = QStringLiteral("/appservice/user/v1/update/");


} // namespace

class tst_Personal : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before the application object exists, which is when this attribute
    // has to be set.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // Each test starts with a new sandbox and back end, the location and geocoder services reset,
    // and no position fix.
    void init()
    {
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        halverntest::resetPlatform();
        platform::services::LocationManager::resetStandIn();
        // A position source that has no fix yet: the page waits for a position.
        platform::services::LocationManager::setSimulatedLocation(std::nullopt);
        platform::services::Geocoder::resetStandIn();
        // The runner keeps the picker instead of showing a source, so tests can call finishPicking
        // or cancel on it; m_picker stays null until the page presents one.
        ui::ImagePickerController::setSourceRunner([this](ui::ImagePickerController& picker) {
            m_picker = picker.sharedAs<ui::ImagePickerController>();
        });
    }

    // The runner is cleared before m_picker is released, so the runner no longer refers to this
    // test once it ends.
    void cleanup()
    {
        ui::ImagePickerController::setSourceRunner({});
        m_picker.reset();
        m_page.reset();
        m_shell.reset();
        m_window.reset();
        waitForReplies();
        // Image loads must have drained before the back end is reset.
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    // The header and the rows, with the record's house, favourites and city in the subtitles.
    void showsTheAccount_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("record"); // bedrooms, living rooms, bathrooms, area
        QTest::addColumn<bool>("hasCity");    // the demo user's own city, as the back end keeps it
        QTest::addColumn<QString>("houseText");
        QTest::addColumn<QString>("cityText");
        // Row texts follow the record: all four fields give "3室2厅1卫 120平米", while a record missing
        // only the bathroom count, or missing every field, shows "暂无房屋信息". With no city on record
        // and no position fix, the city row reads "正在定位...".
        QTest::newRow("375, full record") << 375.0 << QStringList{"3", "2", "1", "120"} << true
                                          << "3室2厅1卫 120平米" << "深圳市";
        QTest::newRow("320, no bathrooms, no city") << 320.0 << QStringList{"3", "2", "", "120"} << false
                                                    << "暂无房屋信息" << "正在定位...";
        QTest::newRow("414, empty record") << 414.0 << QStringList{"", "", "", ""} << false << "暂无房屋信息"
                                           << "正在定位...";
    }

    void showsTheAccount()
    {
        QFETCH(double, width);
        QFETCH(QStringList, record);
        QFETCH(bool, hasCity);
        QFETCH(QString, houseText);
        QFETCH(QString, cityText);
        // The screen takes the row's width with a height of 667, so the table below, starting at y
        // 20, is 667 − 20 = 647 tall.
        halverntest::resetPlatform(width, 667);
        // The demo user's record is edited in the back end store before sign-in, so the page's
        // first record request returns it.
        auto user = *(*m_backend)->store().userById(1);
        user.bedroomQty = record[0];
        user.livingroomQty = record[1];
        user.bathroomQty = record[2];
        user.houseArea = record[3];
        if (!hasCity)
            user.cityId.clear(), user.city.clear();
        (*m_backend)->store().updateUser(user);
        signInDemoUser();
        PersonalViewController& page = openPage();
        // k scales a length given for a 375-point width to this width: at 320, k(60) = 51.2 and
        // the avatar's x is 160 − 25.6 = 134.4.
        const auto k = [width](double n) { return width * n / 375; };

        ui::TableView& table = *page.mineTableView();
        QCOMPARE(table.frame(), ui::Rect(0, 20, width, 647));
        QCOMPARE(table.style(), ui::TableViewStyle::Grouped);
        QCOMPARE(table.backgroundColor(), colorWithHexString("f0f0f0"));
        QCOMPARE(page.view()->backgroundColor(), ui::Color::white());
        QVERIFY(page.navigationController()->isNavigationBarHidden());
        QCOMPARE(m_shell->myView()->alpha(), 1.0);

        auto avatar = page.Head_button();
        QVERIFY(avatar);
        QCOMPARE(avatar->frame(), ui::Rect(width / 2 - k(30), k(25), k(60), k(60)));
        QCOMPARE(avatar->layer().cornerRadius(), k(30));
        QVERIFY(avatar->clipsToBounds());
        // phoneLabel finds the header's number through the avatar button's superview.
        QCOMPARE(phoneLabel(page)->text(), QString("13800138000"));
        QCOMPARE(table.rectForHeaderInSection(0).height(), k(165));
        QCOMPARE(table.rectForRowAtIndexPath({0, 0}).height(), k(88));
        QCOMPARE(table.rectForRowAtIndexPath({1, 0}).height(), k(50));

        // Section 0 holds the four listed rows, with titles and subtitles in the order of the
        // lists below; section 1 holds the settings row.
        QCOMPARE(table.numberOfSections(), 2L);
        QCOMPARE(table.numberOfRowsInSection(0), 4L);
        const QStringList titles{"所在城市", "我的房屋", "在线客服", "我的收藏"};
        const QStringList subtitles{cityText, houseText, "有问题随时联系我们", "已为您收藏了 2 篇文章"};
        for (int row = 0; row < 4; ++row) {
            auto cell = cellAt({0, row});
            QVERIFY(cell);
            QCOMPARE(cell->titleLabel()->text(), titles[row]);
            QCOMPARE(cell->subTitleLabel()->text(), subtitles[row]);
            // Only the section's last row hides its separator line.
            QCOMPARE(cell->line()->isHidden(), row == 3);
            QCOMPARE(cell->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
            // Titles use 16-point type only on screens wider than 375 points; 375 itself gets 15.
            QCOMPARE(cell->titleLabel()->font(), ui::Font::systemFontOfSize(width > 375 ? 16 : 15));
            QCOMPARE(cell->subTitleLabel()->font(), ui::Font::systemFontOfSize(13));
        }
        QCOMPARE(cellAt({0, 0})->imgView()->image(), ui::Image::imageNamed("mine_city"));
        // cityPath records where the city row sits, here the first row.
        QCOMPARE(page.cityPath(), std::optional<ui::IndexPath>(ui::IndexPath{0, 0}));
        auto settings = cellAt({1, 0});
        QCOMPARE(settings->titleLabel()->text(), QString("设置"));
        // The settings separator starts k(20) in, sits at k(49.5) inside a k(50) row and is k(0.5)
        // thick.
        QCOMPARE(settings->line()->frame(), ui::Rect(k(20), k(49.5), width, k(0.5)));

        // The demo user has no avatar: its load fails and the placeholder stays.
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        QCOMPARE(avatar->imageForState(ui::ControlState::Normal), ui::Image::imageNamed("img12"));
        // A screenshot is saved only for the 375 row.
        if (width == 375)
            render("personal-375.png");
    }

    // The record is asked for on each appearance; status 1 (number or text) redraws, and with
    // an object under "data" it also becomes the session.
    void refreshReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("redrawn");
        QTest::addColumn<QString>("phoneAfter");
        // The empty body lets the fixture answer for real, carrying the phone changed in the store
        // below; every other body is served through backend::Fault. Status 1 without data, or with
        // null data, redraws but keeps the signed-in phone; status 0 and a reply that is not JSON
        // change nothing.
        QTest::newRow("real reply") << QByteArray() << true << "13900000000";
        QTest::newRow("status text 1") << QByteArray(R"({"status":"1","data":{"userID":"1","userToken":"T","userPhone":"13700000000"}})")
                                       << true << "13700000000";
        QTest::newRow("status 1 without data") << QByteArray(R"({"status":1})") << true << "13800138000";
        QTest::newRow("status 1, data null") << QByteArray(R"({"status":1,"data":null})") << true << "13800138000";
        QTest::newRow("status 0") << QByteArray(R"({"status":0,"data":{"userPhone":"1"}})") << false << "13800138000";
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << false << "13800138000";
    }

    void refreshReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, redrawn);
        QFETCH(QString, phoneAfter);
        signInDemoUser();
        PersonalViewController& page = openPage();
        // openPage has triggered exactly one record request so far, at a path ending in the token.
        QCOMPARE(infoRequests(), 1);
        QCOMPARE((*m_backend)->requestsTo(kInfoPath + m_token).first().path, kInfoPath + m_token);

        // The store's phone changes after the first request, so only the second one can carry it.
        auto user = *(*m_backend)->store().userById(1);
        user.phone = "13900000000";
        (*m_backend)->store().updateUser(user);
        // An empty body sets no fault, so the real handler answers.
        if (!body.isEmpty()) {
            backend::Fault fault;
            fault.body = body;
            (*m_backend)->setFault(kInfoPath + m_token, fault);
        }
        // The header button is compared by pointer: a redraw rebuilds it, so a different object
        // means the header was redrawn.
        const auto avatarBefore = page.Head_button();
        // Captures log output from here on for the checks below.
        platform::LogCapture log;
        // Back from a pushed screen: the page asks again.
        QVERIFY(tapRow({0, 3}));
        QVERIFY(std::dynamic_pointer_cast<FavoritesViewController>(page.navigationController()->topViewController()));
        page.navigationController()->popViewControllerAnimated(true);
        Clock::advance(1);
        // Popping back makes the page ask once more, two requests in all.
        QTRY_COMPARE(infoRequests(), 2);
        waitForReplies();
        QVERIFY(page.navigationController()->isNavigationBarHidden());
        // The reply is logged with a "Result," marker, but the token never reaches the log.
        QVERIFY(log.contains("Result,"));
        QVERIFY(!log.contains(m_token));

        // Layout first, so any rebuilt header is in place before the pointer comparison.
        page.mineTableView()->layoutIfNeeded();
        QCOMPARE(page.Head_button() != avatarBefore, redrawn);
        QCOMPARE(UserInfoManager::sharedManager().userPhone(), phoneAfter);
        QVERIFY(UserInfoManager::sharedManager().isLogin());
        if (redrawn)
            QCOMPARE(phoneLabel(page)->text(), phoneAfter);
    }

    // A record refresh (the page's own, the city's, the avatar upload's) that answers status 1
    // with a "data" naming no user leaves the session alone: the user is still signed in after
    // a restart. A user object with an id and a token, the id as a number included, is taken.
    void refreshNamingNoUserKeepsTheSignIn_data()
    {
        QTest::addColumn<QString>("refresh"); // "record", "city" or "avatar"
        QTest::addColumn<QByteArray>("data"); // "TOKEN" stands for the user's token
        QTest::addColumn<bool>("taken");
        // Every user field has the wrong JSON type: an array id, an object token, an array phone
        // and an object city id.
        const QByteArray wrongTypes = R"({"userID":[1],"userToken":{"t":1},"userPhone":[],"userCityId":{}})";
        QTest::newRow("record, empty object") << "record" << QByteArray("{}") << false;
        QTest::newRow("record, wrong types") << "record" << wrongTypes << false;
        QTest::newRow("record, id without token") << "record" << QByteArray(R"({"userID":"1","userPhone":"13700000000"})") << false;
        QTest::newRow("record, boolean id") << "record" << QByteArray(R"({"userID":true,"userToken":"TOKEN"})") << false;
        // A numeric id with a token is taken just like the text form, and its phone replaces the
        // session's.
        QTest::newRow("record, good, numeric id")
            << "record" << QByteArray(R"({"userID":1,"userToken":"TOKEN","userPhone":"13700000000"})") << true;
        QTest::newRow("city, empty object") << "city" << QByteArray("{}") << false;
        QTest::newRow("city, token without id") << "city" << QByteArray(R"({"userToken":"TOKEN","userPhone":"13700000000"})") << false;
        QTest::newRow("city, good") << "city" << QByteArray(R"({"userID":"1","userToken":"TOKEN","userPhone":"13700000000"})") << true;
        QTest::newRow("avatar, empty object") << "avatar" << QByteArray("{}") << false;
        QTest::newRow("avatar, wrong types") << "avatar" << wrongTypes << false;
        QTest::newRow("avatar, good") << "avatar" << QByteArray(R"({"userID":"1","userToken":"TOKEN","userPhone":"13700000000"})") << true;
    }

    void refreshNamingNoUserKeepsTheSignIn()
    {
        QFETCH(QString, refresh);
        QFETCH(QByteArray, data);
        QFETCH(bool, taken);
        signInDemoUser();
        backend::Fault fault;
        // Wraps the row's data in a status-1 reply, for example {"status":1,"data":{}} for an
        // empty object, after TOKEN is replaced by this test's token.
        fault.body = R"({"status":1,"data":)" + data.replace("TOKEN", m_token.toUtf8()) + "}";
        // Each kind of refresh has its own path: the record path with the token, the city update
        // path, or the avatar path with the token.
        const QString path = refresh == "record" ? kInfoPath + m_token
                             : refresh == "city" ? QStringLiteral("/user/v1/updateCity")
                                                 : kAvatarPath + m_token;
        (*m_backend)->setFault(path, fault);
        PersonalViewController& page = openPage();
        if (refresh == "city") {
            // Setting a city directly sends the city update without going through the picker.
            page.selectedCity("浙江", "杭州");
        } else if (refresh == "avatar") {
            auto sheet = tapAvatar(page);
            QVERIFY(sheet);
            QVERIFY(TouchDriver::tap(*sheet->buttonAtIndex(0)));
            Clock::advance(1);
            QTRY_VERIFY(m_picker);
            // A plain 40×40 image finishes the picker so the upload goes out.
            m_picker->finishPicking({std::make_shared<ui::Image>(QImage(40, 40, QImage::Format_RGB32)), nullptr});
            Clock::advance(1);
        }
        QTRY_COMPARE((*m_backend)->requestsTo(path).size(), 1);
        waitForReplies();

        // A reply object that is taken sets the session's phone; otherwise the sign-in phone
        // stays.
        const QString phone = taken ? "13700000000" : "13800138000";
        QVERIFY(UserInfoManager::sharedManager().isLogin());
        QCOMPARE(UserInfoManager::sharedManager().userPhone(), phone);
        // The next start reads the stored record from the home folder.
        AppSandbox::restart();
        QVERIFY(UserInfoManager::sharedManager().isLogin());
        // Token and id survive the restart in every row; only the phone shows whether the reply
        // was taken.
        QCOMPARE(UserInfoManager::sharedManager().userToken(), m_token);
        QCOMPARE(UserInfoManager::sharedManager().userID(), QString("1"));
        QCOMPARE(UserInfoManager::sharedManager().userPhone(), phone);
    }

    void rowActions()
    {
        signInDemoUser();
        PersonalViewController& page = openPage();
        auto& chat = platform::services::CustomerChatClient::shared();
        // The chat client must be initialised before its row can present the chat screen.
        chat.initWithAppKey("key", {});
        QTRY_VERIFY(chat.isInitialized());

        // "在线客服": the chat client's own screen over the page, its bar tinted black, saying
        // that the service is not connected here; "返回" brings the page back.
        QVERIFY(tapRow({0, 2}));
        // The service call log records the chat call and its tint argument, black as hex.
        const auto calls = platform::services::ServiceCallLog::instance().entries("customerChat");
        QVERIFY(!calls.isEmpty());
        QCOMPARE(calls.last().call, QString("showChatScreen"));
        QCOMPARE(calls.last().arguments, QStringList({"#000000"}));
        // The tapped row is deselected once the chat screen is shown.
        QVERIFY(!page.mineTableView()->indexPathForSelectedRow());
        auto chatStack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->presentedViewController());
        QVERIFY(chatStack);
        QCOMPARE(chatStack->navigationBar()->tintColor(), ui::Color::black());
        auto chatScreen = std::dynamic_pointer_cast<CustomerChatScreen>(chatStack->topViewController());
        QVERIFY(chatScreen);
        QCOMPARE(chatScreen->title(), QString("在线客服"));
        QVERIFY(!chatScreen->view()->isHidden());
        QCOMPARE(chatScreen->messageLabel()->text(), CustomerChatScreen::kNotConnectedText);
        // The not-connected message sits directly in the chat screen's own view.
        QCOMPARE(chatScreen->messageLabel()->superview(), chatScreen->view().get());
        auto back = chatScreen->navigationItem().leftBarButtonItem();
        QVERIFY(back);
        QCOMPARE(back->title(), QString("返回"));
        QVERIFY(TouchDriver::tap(*back->view()));
        Clock::advance(1);
        // The back item dismisses the chat stack from the shell.
        QVERIFY(!m_shell->presentedViewController());

        // The favourites, house and settings rows each push their own screen; each is popped at
        // once so the next tap reaches the page.
        auto navigation = page.navigationController();
        QVERIFY(tapRow({0, 3}));
        QVERIFY(std::dynamic_pointer_cast<FavoritesViewController>(navigation->topViewController()));
        navigation->popViewControllerAnimated(false);
        Clock::advance(1);
        QVERIFY(tapRow({0, 1}));
        QVERIFY(std::dynamic_pointer_cast<MyHouseViewController>(navigation->topViewController()));
        navigation->popViewControllerAnimated(false);
        Clock::advance(1);
        QVERIFY(tapRow({1, 0}));
        QVERIFY(std::dynamic_pointer_cast<SettingViewController>(navigation->topViewController()));
        navigation->popViewControllerAnimated(false);
        Clock::advance(1);
        waitForReplies();

        // The city row opens the picker; confirming posts the first province's first city.
        QVERIFY(tapRow({0, 0}));
        // The picker is added to the window, not to the page, so it is looked for among the
        // window's subviews; the last match wins.
        std::shared_ptr<TWSelectCityView> picker;
        for (const auto& view : m_window->subviews()) {
            if (auto found = std::dynamic_pointer_cast<TWSelectCityView>(view))
                picker = found;
        }
        QVERIFY(picker);
        QVERIFY(!picker->ProvinceAry().isEmpty());
        // The expected city is the first entry of CityAry, the one selected when the picker opens;
        // QList::value gives an empty string if the list is empty.
        const QString city = picker->CityAry().value(0);
        QVERIFY(TouchDriver::tap(*picker->confirmButton()));
        Clock::advance(1);
        QTRY_COMPARE(cityRequests().size(), 1);
        QCOMPARE(cityRequests().first().form().queryItemValue("city"), city);
        // The row shows the confirmed city.
        QCOMPARE(cellAt({0, 0})->subTitleLabel()->text(), city);
    }

    // The page locates the device when its table is made: a placemark's city (or its
    // province when it has none) is shown and posted; with services off a message shows.
    void locates_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("locality");
        QTest::addColumn<QString>("expected");
        QTest::newRow("city") << true << "杭州市" << "杭州市";
        // With no locality, the placemark's province "浙江省" is used instead.
        QTest::newRow("no locality") << true << "" << "浙江省";
        // With services off nothing is located, so the expected text is never read.
        QTest::newRow("services off") << false << "" << "";
    }

    void locates()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, locality);
        QFETCH(QString, expected);
        using namespace platform::services;
        // Location setup: the services switch, an always-granted answer and a fixed position, with
        // one placemark for the geocoder to return.
        LocationManager::setLocationServicesEnabled(enabled);
        LocationManager::setUserAnswer(LocationManager::AuthorizationStatus::AuthorizedAlways);
        LocationManager::setSimulatedLocation(Location{30.27, 120.15, 10});
        Placemark place;
        place.administrativeArea = "浙江省";
        place.locality = locality;
        Geocoder::setSimulatedPlacemarks(std::vector<Placemark>{place});
        signInDemoUser();
        PersonalViewController& page = openPage();
        if (!enabled) {
            auto hud = page.hud();
            QVERIFY(hud);
            QCOMPARE(hud->labelText(), QString("定位不成功，请确认已开启定位"));
            // The two clock steps, 3 s and then 1 s, carry the message past its display time,
            // after which it has left its superview.
            Clock::advance(3);
            Clock::advance(1);
            QVERIFY(!hud->superview());
            QVERIFY(cityRequests().isEmpty());
            return;
        }
        QTRY_VERIFY(!cityRequests().isEmpty());
        QCOMPARE(cityRequests().first().form().queryItemValue("city"), expected);
        // cityName holds the posted city, while provinceName keeps the administrative area in both
        // located rows.
        QCOMPARE(page.cityName(), expected);
        QCOMPARE(page.provinceName(), QString("浙江省"));
        waitForReplies();
    }

    // The avatar: the sheet offers the photo library (no camera here), the picked picture is
    // posted as one multipart part, and the reply's user becomes the session and the avatar.
    void uploadsTheAvatar()
    {
        signInDemoUser();
        PersonalViewController& page = openPage();
        auto sheet = tapAvatar(page);
        QVERIFY(sheet);
        QStringList titles;
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            titles << sheet->buttonTitleAtIndex(i);
        QCOMPARE(titles, QStringList({"从相册选择", "取消"}));
        // SelectImage_forHead::shared() is set while the source sheet is up and cleared once the
        // picked image has been taken, as the check after finishPicking shows.
        QVERIFY(SelectImage_forHead::shared());

        QVERIFY(TouchDriver::tap(*sheet->buttonAtIndex(0)));
        Clock::advance(1);
        QTRY_VERIFY(m_picker);
        // The picker must allow editing.
        QVERIFY(m_picker->allowsEditing());
        QImage photo(800, 600, QImage::Format_RGB32);
        photo.fill(QColor("#3a7bd5"));
        QPainter(&photo).fillRect(100, 100, 300, 200, Qt::yellow);
        auto image = std::make_shared<ui::Image>(photo);
        // The expected upload bytes come from the same compressImage call with limit 120, encoded
        // as PNG, so the test follows whatever that produces.
        const QByteArray expected = compressImage().compressImageToMaxFileSize(image, 120)->pngData();
        m_picker->finishPicking({image, nullptr});
        Clock::advance(1);
        QVERIFY(!SelectImage_forHead::shared());

        QTRY_COMPARE((*m_backend)->requestsTo(kAvatarPath + m_token).size(), 1);
        const auto request = (*m_backend)->requestsTo(kAvatarPath + m_token).first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, kAvatarPath + m_token);
        // Boundary trace: the header names "--------" (8 dashes); the part opens with "--" plus
        // that boundary, 10 dashes, and the close adds a final "--", 12 dashes, each line framed
        // by CRLF. The part is named "picture" and has a fixed file name.
        QCOMPARE(request.header("Content-Type"), QByteArray("multipart/form-data; boundary=--------"));
        const QByteArray head = "\r\n----------\r\n"
                                "Content-Disposition: form-data; name=\"picture\"; filename=\"vim_go.jpg\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n";
        QCOMPARE(request.body, head + expected + "\r\n------------\r\n");

        // The reply's user becomes the session, and the rebuilt header shows the new avatar.
        QTRY_VERIFY(!(*m_backend)->store().userById(1)->icon.isEmpty());
        // The store keeps a relative icon; the session holds it prefixed with the configured image
        // base URL.
        const QString icon = platform::Config::imageBaseUrl() + (*m_backend)->store().userById(1)->icon;
        QTRY_COMPARE(UserInfoManager::sharedManager().userIcon(), icon);
        waitForReplies();
        // Taking the reply's user leaves the token unchanged.
        QCOMPARE(UserInfoManager::sharedManager().userToken(), m_token);
        // The comma expression lays the table out before each check, so the rebuilt header button
        // is the one read.
        QTRY_VERIFY((page.mineTableView()->layoutIfNeeded(), page.Head_button()->imageForState(ui::ControlState::Normal)
                     != ui::Image::imageNamed("img12")));
        render("personal-avatar-375.png");
    }

    void avatarFailures_data()
    {
        QTest::addColumn<QString>("step"); // "sheet", "picker" or a reply body
        QTest::addColumn<int>("uploads");
        QTest::newRow("sheet cancelled") << "sheet" << 0;
        QTest::newRow("picker cancelled") << "picker" << 0;
        // Rows other than "sheet" and "picker" give a reply body for one upload; "500" alone
        // becomes an HTTP 500 with body "{}".
        QTest::newRow("status 0") << R"({"status":0,"msg":"图片格式错误"})" << 1;
        QTest::newRow("not JSON") << "<html>busy</html>" << 1;
        QTest::newRow("server error") << "500" << 1;
    }

    void avatarFailures()
    {
        QFETCH(QString, step);
        QFETCH(int, uploads);
        signInDemoUser();
        PersonalViewController& page = openPage();
        const QString iconBefore = UserInfoManager::sharedManager().userIcon();
        backend::Fault fault;
        if (step == "500")
            fault.httpStatus = 500, fault.body = "{}";
        else
            fault.body = step.toUtf8();
        (*m_backend)->setFault(kAvatarPath + m_token, fault);

        auto sheet = tapAvatar(page);
        QVERIFY(sheet);
        // The cancel index is used only for the sheet row; every other row picks the library.
        QVERIFY(TouchDriver::tap(*sheet->buttonAtIndex(step == "sheet" ? sheet->cancelButtonIndex() : 0)));
        Clock::advance(1);
        if (step != "sheet") {
            QTRY_VERIFY(m_picker);
            if (step == "picker")
                m_picker->cancel();
            else
                m_picker->finishPicking({std::make_shared<ui::Image>(QImage(40, 40, QImage::Format_RGB32)), nullptr});
            Clock::advance(1);
        }
        // After every failure no picker state is left, nothing is presented, the icon is unchanged
        // and the user stays signed in.
        QVERIFY(!SelectImage_forHead::shared());
        QVERIFY(!m_shell->presentedViewController());
        QTRY_COMPARE((*m_backend)->requestsTo(kAvatarPath + m_token).size(), uploads);
        waitForReplies();
        QCOMPARE(UserInfoManager::sharedManager().userIcon(), iconBefore);
        QVERIFY(UserInfoManager::sharedManager().isLogin());
    }

    // The city picker's result shows at once and is posted by name.
    void postsTheChosenCity()
    {
        signInDemoUser();
        PersonalViewController& page = openPage();
        page.selectedCity("浙江", "杭州");
        // The row changes before any reply has arrived.
        QCOMPARE(cellAt({0, 0})->subTitleLabel()->text(), QString("杭州"));
        QTRY_COMPARE((*m_backend)->requestsTo("/user/v1/updateCity").size(), 1);
        const auto form = (*m_backend)->requestsTo("/user/v1/updateCity").first().form();
        // The update form carries the session token and the city name.
        QCOMPARE(form.queryItemValue("token"), m_token);
        QCOMPARE(form.queryItemValue("city"), QString("杭州"));
        waitForReplies();
        // Once the reply is in, the session's userCity holds the chosen name.
        QTRY_COMPARE(UserInfoManager::sharedManager().userInfo()->userCity(), QString("杭州"));
    }

    // The city is sent by name and the record keeps that name in "userCityId": back from a
    // pushed screen, the reloaded row still shows the name, not a code.
    void cityRowShowsTheChosenName()
    {
        signInDemoUser();
        PersonalViewController& page = openPage();
        QVERIFY(tapRow({0, 0}));
        auto picker = shownPicker();
        QVERIFY(picker);
        // Third province, then its second city; the expected "广州市" depends on the order of the
        // picker's lists.
        turn(*picker, 0, 2);
        turn(*picker, 1, 1);
        QVERIFY(TouchDriver::tap(*picker->confirmButton()));
        Clock::advance(1);
        QTRY_COMPARE(cityRequests().size(), 1);
        QCOMPARE(cityRequests().first().form().queryItemValue("city"), QString("广州市"));
        waitForReplies();
        QCOMPARE(UserInfoManager::sharedManager().userInfo()->userCityId(), QString("广州市"));

        QVERIFY(tapRow({0, 3}));
        page.navigationController()->popViewControllerAnimated(false);
        Clock::advance(1);
        // Popping back sends a second record request; the reloaded row must still show the name.
        QTRY_COMPARE(infoRequests(), 2);
        waitForReplies();
        QCOMPARE(cellAt({0, 0})->subTitleLabel()->text(), QString("广州市"));
    }

    void favouriteCount_data()
    {
        QTest::addColumn<QByteArray>("count"); // the JSON value of "userCollectQty"
        QTest::addColumn<QString>("text");
        QTest::newRow("12") << QByteArray(R"("12")") << "已为您收藏了 12 篇文章";
        QTest::newRow("empty") << QByteArray(R"("")") << "已为您收藏了 0 篇文章";
        QTest::newRow("null") << QByteArray("null") << "已为您收藏了 0 篇文章";
    }

    void favouriteCount()
    {
        QFETCH(QByteArray, count);
        QFETCH(QString, text);
        signInDemoUser();
        backend::Fault fault;
        // Builds a minimal user as compact JSON and splices the count in before its closing brace:
        // {"userID":"1","userToken":"T"} becomes
        // {"userID":"1","userToken":"T","userCollectQty":"12"}.
        const QVariantMap data{{"userID", "1"}, {"userToken", m_token}};
        QByteArray user = QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Compact);
        user.insert(user.size() - 1, ",\"userCollectQty\":" + count);
        fault.body = "{\"status\":1,\"data\":" + user + "}";
        (*m_backend)->setFault(kInfoPath + m_token, fault);
        openPage();
        // An empty string or a null count reads as 0.
        QCOMPARE(cellAt({0, 3})->subTitleLabel()->text(), text);
    }

    // A list with more rows than the page names: row 4 of section 0 is another favourites
    // row, rows 1 and 3 of section 1 take the house and favourites subtitles, and every row of
    // section 1 opens the settings.
    void rowsOfALongerList()
    {
        // A taller screen, 900 points, for the longer list.
        halverntest::resetPlatform(375, 900);
        const auto row = [](const QString& title) {
            return QVariantMap{{"pic", "mine_setting"}, {"title", title}, {"subtitle", "列表 " + title}};
        };
        // Replaces the page's "mineHome" list with five rows in section 0 and four in section 1,
        // each subtitle "列表 " plus its title; the checks show which rows keep that text and which
        // take record text.
        m_sandbox->overlayPropertyList("mineHome",
                                       QVariantList{QVariantList{row("城市"), row("房屋"), row("客服"), row("收藏"), row("更多")},
                                                    QVariantList{row("甲"), row("乙"), row("丙"), row("丁")}});
        signInDemoUser();
        PersonalViewController& page = openPage();
        QCOMPARE(page.mineTableView()->numberOfRowsInSection(0), 5L);
        QCOMPARE(cellAt({0, 4})->subTitleLabel()->text(), QString("列表 更多"));
        QCOMPARE(cellAt({1, 0})->subTitleLabel()->text(), QString("列表 甲"));
        QCOMPARE(cellAt({1, 1})->subTitleLabel()->text(), QString("3室2厅1卫 120平米"));
        QCOMPARE(cellAt({1, 2})->subTitleLabel()->text(), QString("列表 丙"));
        QCOMPARE(cellAt({1, 3})->subTitleLabel()->text(), QString("已为您收藏了 2 篇文章"));
        // Row 3 is the last row of section 1 and hides its line; row 2 keeps it.
        QVERIFY(cellAt({1, 3})->line()->isHidden());
        QVERIFY(!cellAt({1, 2})->line()->isHidden());

        auto navigation = page.navigationController();
        // Each tapped row's screen is popped and its replies drained before the next tap.
        for (const ui::IndexPath& path : {ui::IndexPath{0, 4}, ui::IndexPath{1, 1}, ui::IndexPath{1, 3}}) {
            QVERIFY(tapRow(path));
            if (path.section == 0)
                QVERIFY(std::dynamic_pointer_cast<FavoritesViewController>(navigation->topViewController()));
            else
                QVERIFY(std::dynamic_pointer_cast<SettingViewController>(navigation->topViewController()));
            navigation->popViewControllerAnimated(false);
            Clock::advance(1);
            waitForReplies();
        }
    }

    // Refused access to the location: the page says so for 2 seconds and sends nothing.
    void refusedLocationIsSaid()
    {
        using namespace platform::services;
        LocationManager::setSimulatedLocation(Location{30.27, 120.15, 10});
        // Denied authorization with a position available: the page never gets as far as geocoding.
        LocationManager::setUserAnswer(LocationManager::AuthorizationStatus::Denied);
        signInDemoUser();
        PersonalViewController& page = openPage();
        QTRY_VERIFY(page.hud());
        auto hud = page.hud();
        QCOMPARE(hud->labelText(), QString("定位出错,请稍后再试！"));
        // The message is added to the page's own view.
        QCOMPARE(hud->superview(), page.view().get());
        // After 2.5 s the message is gone.
        Clock::advance(2.5);
        QVERIFY(!hud->superview());
        QVERIFY(Geocoder::requestedLocations().empty());
        QVERIFY(cityRequests().isEmpty());
    }

    // Reverse geocoding without a placemark is only logged: no city is shown or sent.
    void noPlacemarkSendsNothing_data()
    {
        QTest::addColumn<bool>("withError");
        QTest::addColumn<QString>("logged");
        QTest::newRow("error") << true << "An error occurred = ";
        QTest::newRow("no result") << false << "No results were returned.";
    }

    void noPlacemarkSendsNothing()
    {
        QFETCH(bool, withError);
        QFETCH(QString, logged);
        using namespace platform::services;
        LocationManager::setSimulatedLocation(Location{30.27, 120.15, 10});
        // The error row keeps the geocoder as init reset it, which ends in the logged error; the
        // other row makes it return an empty placemark list.
        if (!withError)
            Geocoder::setSimulatedPlacemarks(std::vector<Placemark>{});
        platform::LogCapture log;
        signInDemoUser();
        PersonalViewController& page = openPage();
        QTRY_VERIFY(!Geocoder::requestedLocations().empty());
        QTRY_VERIFY(log.contains(logged));
        waitForReplies();
        QVERIFY(cityRequests().isEmpty());
        // cityName stays empty when nothing was located.
        QVERIFY(page.cityName().isEmpty());
    }

    // Even with a city on record, the page locates the device when its table is made, and
    // posts the located city.
    void locatesEvenWithAStoredCity()
    {
        using namespace platform::services;
        LocationManager::setSimulatedLocation(Location{30.27, 120.15, 10});
        Geocoder::setSimulatedPlacemarks(std::vector<Placemark>{{"", "中国", "浙江省", "杭州市", ""}});
        // Signs in by hand so the session carries a stored city, which signInDemoUser does not
        // set.
        m_token = (*m_backend)->store().issueToken(1);
        halverntest::signIn({{"userID", "1"}, {"userToken", m_token}, {"userPhone", "13800138000"}, {"userCityId", "深圳市"}});
        PersonalViewController& page = openPage();
        QTRY_COMPARE(cityRequests().size(), 1);
        QCOMPARE(cityRequests().first().form().queryItemValue("city"), QString("杭州市"));
        // Located once, when the table was made: the city row had a city and asked for none.
        QCOMPARE(Geocoder::requestedLocations().size(), size_t(1));
        QCOMPARE(page.cityName(), QString("杭州市"));
        waitForReplies();
    }

private:
    // Issues a real token for user 1 in the store and signs in with it, so record requests at
    // kInfoPath + m_token reach the fixture.
    void signInDemoUser()
    {
        m_token = (*m_backend)->store().issueToken(1);
        halverntest::signIn({{"userID", "1"}, {"userToken", m_token}, {"userPhone", "13800138000"}});
    }

    // Every call builds a new shell and window and replaces m_page; tab index 2 holds a navigation
    // stack whose top is the page. A missing record request only warns, leaving the test's own
    // checks to report the failure.
    PersonalViewController& openPage()
    {
        m_shell = MainTabbarController::create();
        m_window = ui::Window::create();
        m_window->setRootViewController(m_shell);
        m_window->makeKeyAndVisible();
        Clock::advance(1);
        m_shell->setSelectedButton(2);
        Clock::advance(1);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[2]);
        m_page = std::dynamic_pointer_cast<PersonalViewController>(stack->topViewController());
        if (!QTest::qWaitFor([this] { return infoRequests() > 0; }))
            qWarning("the user record was not asked for");
        waitForReplies();
        // Layout here makes the table's cells available to cellAt and the header to phoneLabel.
        m_page->mineTableView()->layoutIfNeeded();
        return *m_page;
    }

    QList<backend::RecordedRequest> cityRequests() const { return (*m_backend)->requestsTo("/user/v1/updateCity"); }

    // Counts requests at the path for the current token only; requests made with any other token
    // are not counted.
    int infoRequests() const { return int((*m_backend)->requestsTo(kInfoPath + m_token).size()); }

    // Waits until no URL connection is running, and warns instead of failing if that never
    // happens.
    void waitForReplies()
    {
        if (!QTest::qWaitFor([] { return platform::http::UrlConnection::runningCount() == 0; }))
            qWarning("replies still running");
    }

    // Lays the table out before asking for the cell; returns null if the row has no cell or its
    // cell is of another type.
    std::shared_ptr<mineHomeTableViewCell> cellAt(const ui::IndexPath& path)
    {
        m_page->mineTableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<mineHomeTableViewCell>(m_page->mineTableView()->cellForRowAtIndexPath(path));
    }

    // Returns false when the row has no cell or the tap did not land; otherwise the clock steps
    // one second so a push can run.
    bool tapRow(const ui::IndexPath& path)
    {
        auto cell = cellAt(path);
        if (!cell || !TouchDriver::tap(*cell))
            return false;
        Clock::advance(1);
        return true;
    }

    // Returns the first label among the avatar button's siblings, the header's phone number, or
    // null if there is none.
    std::shared_ptr<ui::Label> phoneLabel(PersonalViewController& page)
    {
        auto header = page.Head_button()->superview();
        for (const auto& view : header->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
                return label;
        }
        return nullptr;
    }

    // The source sheet that a tap on the avatar shows in the window.
    std::shared_ptr<ui::ActionSheet> tapAvatar(PersonalViewController& page)
    {
        if (!TouchDriver::tap(*page.Head_button()))
            return nullptr;
        Clock::advance(1);
        const auto sheets = ui::ActionSheet::visibleSheets();
        // Only a single visible sheet shown in this test's window counts; several sheets, or one
        // in another window, give null.
        return sheets.size() == 1 && sheets.front()->view()->window() == m_window.get() ? sheets.front() : nullptr;
    }

    // The same search as in rowActions; null while no picker is shown.
    std::shared_ptr<TWSelectCityView> shownPicker() const
    {
        for (const auto& view : m_window->subviews()) {
            if (auto found = std::dynamic_pointer_cast<TWSelectCityView>(view))
                return found;
        }
        return nullptr;
    }

    // A tap on a row of the picker's column (within two rows of the one selected).
    void turn(TWSelectCityView& picker, long component, long row)
    {
        auto wheel = picker.pickView();
        wheel->layoutIfNeeded();
        // The row's rectangle is converted to window coordinates, so the tap goes through the
        // window's hit testing.
        const ui::Rect target = wheel->rectForRow(row, component);
        TouchDriver::tapAt(*m_window, wheel->convertPointToView(target.center(), nullptr));
        // Fails the test if the tap did not select that row.
        QCOMPARE(wheel->selectedRowInComponent(component), row);
    }

    // Into the test's own sandbox, for a look while the test runs.
    void render(const QString& file)
    {
        // Grabs the widget hosting the window and saves it under the sandbox home.
        QWidget* widget = m_window->hostWidget();
        QVERIFY(widget->grab().save(QDir(m_sandbox->home()).filePath(file)));
    }

    // m_picker is filled only by the source runner set in init; m_token is the token issued by the
    // latest sign-in.
    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<PersonalViewController> m_page;
    std::shared_ptr<ui::ImagePickerController> m_picker;
    QString m_token;
};

QTEST_MAIN(tst_Personal)
#include "tst_personal.moc"
