/*
 * Tests the house-info screen, MyHouseViewController: its four rows, the picker panel that slides
 * up with three count wheels, and what the submit action sends to the updateHouse endpoint.
 * showHouse signs in a user with the given house fields, builds a window and a navigation
 * controller with a blank root, and pushes the screen without animation. Taps go through
 * TouchDriver, and Clock::advance moves animations and overlays forward. BackendFixture serves the
 * request, records what was sent and can be set to return faulty replies. The tests then check the
 * sent form, the session's user info and the saved defaults.
 */
#include "TestSupport.h"

#include "Server.h"
#include "model/UserInfoManager.h"
#include "model/UserModel.h"
#include "personal/HouseTableView.h"
#include "personal/MyHouseTableViewCell.h"
#include "personal/MyHouseViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <QLineEdit>
#include <QtTest>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using platform::Clock;
using ui::TouchDriver;

namespace {

// The tests use this path both to look up recorded requests and to set faults.
const QString kHousePath = QStringLiteral("/user/v1/updateHouse");

// Scales a length given for a 375-point-wide design to the real screen width. On a 375-wide screen
// s(280) is 280, and on a 750-wide screen it would be 560.
double s(double k) { return ui::Screen::main().bounds().size.width * k / 375; }

} // namespace

class tst_House : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        // Called after the sandbox and backend exist, so every test starts from the same platform
        // state.
        halverntest::resetPlatform();
    }

    void cleanup()
    {
        // Animations are finished before anything is released, so none is still running on a view
        // that is about to go.
        ui::Animator::finishAll();
        // The screen is released first, then navigation and window: the reverse of how showHouse
        // builds them.
        m_house.reset();
        m_navigation.reset();
        m_window.reset();
        m_backend.reset();
        m_sandbox.reset();
    }

    void rowsAndPanel_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("area");
        // With no recorded counts, each count row shows its prompt text instead of a number.
        QTest::newRow("no house data") << QVariantMap{}
                                       << QStringList{"请选择卧室数量", "请选择客厅数量", "请选择卫生间数量"} << "";
        QTest::newRow("recorded counts")
            << QVariantMap{{"userBedroomQty", "3"}, {"userLivingroomQty", "2"}, {"userBathroomQty", "1"}, {"userHouseArea", "98"}}
            << QStringList{"3室", "2厅", "1卫"} << "98";
    }

    void rowsAndPanel()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QStringList, titles);
        QFETCH(QString, area);
        showHouse(record);
        const auto& cells = m_house->cellArr();
        // Three count rows and the area row.
        QCOMPARE(cells.size(), size_t(4));
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cells[size_t(row)]->titleLabel()->text(), titles[row]);
            // Rows start grey whether they show a prompt or a recorded count. Confirming a choice
            // turns them darker, as the submit test checks.
            QCOMPARE(cells[size_t(row)]->titleLabel()->textColor(), colorWithHexString("999999"));
            QCOMPARE(cells[size_t(row)]->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
        }
        QCOMPARE(cells[3]->titleLabel()->text(), QString("请输入建筑面积"));
        QVERIFY(!cells[3]->areaTF()->isHidden());
        QCOMPARE(cells[3]->areaTF()->text(), area);
        QCOMPARE(cells[3]->subTitleLabel()->text(), QString("㎡"));
        QCOMPARE(m_house->title(), QString("房屋信息"));
        QCOMPARE(m_house->navigationItem().rightBarButtonItem()->title(), QString("提交"));

        // The wheels come from "MyHouse.plist" and start at the recorded counts.
        auto picker = m_house->picker();
        // Component order is bedroom, living room, bathroom. The bedroom wheel has 6 rows.
        QCOMPARE(picker->numberOfComponents(), 3L);
        QCOMPARE(picker->numberOfRowsInComponent(0), 6L);
        QCOMPARE(std::dynamic_pointer_cast<ui::Label>(picker->viewForRow(5, 0))->text(), QString("6室"));
        QCOMPARE(std::dynamic_pointer_cast<ui::Label>(picker->viewForRow(0, 2))->text(), QString("1卫"));
        // The row is the count minus one: 3 bedrooms select row 2. With no record, row 0 is
        // selected.
        QCOMPARE(picker->selectedRowInComponent(0), record.isEmpty() ? 0L : 2L);

        const double W = 375, H = 667;
        auto backdrop = m_house->pickerView();
        QVERIFY(backdrop->isHidden());
        // Before it opens, the picker sits just below the bottom edge of the screen (y = H).
        QCOMPARE(picker->frame(), ui::Rect(0, H, W, s(280)));
        // Any count row opens the panel. This uses the living-room row.
        QVERIFY(TouchDriver::tap(*cells[1]));
        Clock::advance(0.5);
        QVERIFY(!backdrop->isHidden());
        QCOMPARE(backdrop->backgroundColor(), ui::Color::fromRgb(0, 0, 0, 0.7));
        // Open, the picker's top is at H - s(250), which is 417 when the screen is 667 high. The
        // 60-point button bar starts at H - s(280), which is 387, so it covers the picker's top 30
        // points.
        QCOMPARE(picker->frame(), ui::Rect(0, H - s(250), W, s(280)));
        QCOMPARE(m_house->buttonBackView()->frame(), ui::Rect(0, H - s(280), W, s(60)));
        // The table is disabled while the panel is open, so a tap cannot open a second editor.
        QVERIFY(!m_house->myHouseTableView()->isUserInteractionEnabled());

        // A tap on the dimmed area closes the panel and changes nothing.
        TouchDriver::tapAt(*m_window, {100, 100});
        Clock::advance(0.5);
        QVERIFY(backdrop->isHidden());
        QVERIFY(m_house->myHouseTableView()->isUserInteractionEnabled());
        QCOMPARE(cells[0]->titleLabel()->text(), titles[0]);
    }

    // What reaches "user/v1/updateHouse" after the user turns, confirms or cancels and types.
    void submit_data()
    {
        QTest::addColumn<QVariantMap>("record");
        // Each pair means: turn this wheel (column) to this row. It uses the same wheel order as
        // the picker.
        QTest::addColumn<QList<int>>("turns"); // pairs: column, row
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<QVariantMap>("sent");
        const QVariantMap recorded{{"userBedroomQty", "3"}, {"userLivingroomQty", "2"}, {"userBathroomQty", "1"}, {"userHouseArea", "98"}};
        // 9 bedrooms: more than the list's rows.
        QVariantMap many = recorded;
        many.insert("userBedroomQty", "9");
        // No count chosen: an overlay warns and nothing is sent, even with an area typed.
        QTest::newRow("nothing chosen") << QVariantMap() << QList<int>{} << false << "90" << MyHouseViewController::kMissingCountText
                                        << QVariantMap{};
        QTest::newRow("area emptied") << recorded << QList<int>{} << false << "" << MyHouseViewController::kMissingAreaText
                                      << QVariantMap{};
        // Confirming without turning sends the row-0 count for each wheel. A bedroomQty-style
        // field appears only for a wheel that was turned and then confirmed.
        QTest::newRow("confirm untouched wheels")
            << QVariantMap() << QList<int>{} << true << "088" << QString()
            << QVariantMap{{"bedroom", "1"}, {"lroom", "1"}, {"broom", "1"}, {"area", "088"}};
        // Bedroom wheel to row 2 gives "3", living room to row 1 gives "2". Only these two wheels
        // get their own quantity fields.
        QTest::newRow("turned and confirmed")
            << QVariantMap() << QList<int>{0, 2, 1, 1} << true << "120" << QString()
            << QVariantMap{{"bedroom", "3"}, {"lroom", "2"}, {"broom", "1"}, {"bedroomQty", "3"}, {"livingroomQty", "2"}, {"area", "120"}};
        // Cancel puts the turned wheel back where it was: the rows' counts are sent and saved.
        QTest::newRow("turned then cancelled")
            << recorded << QList<int>{2, 2} << false << "75" << QString()
            << QVariantMap{{"bedroom", "3"}, {"lroom", "2"}, {"broom", "1"}, {"area", "75"}};
        // A count beyond the list stays as recorded until its own wheel is turned.
        QTest::newRow("beyond the list, area only")
            << many << QList<int>{} << false << "80" << QString()
            << QVariantMap{{"bedroom", "9"}, {"lroom", "2"}, {"broom", "1"}, {"area", "80"}};
        QTest::newRow("beyond the list, another wheel confirmed")
            << many << QList<int>{2, 1} << true << "80" << QString()
            << QVariantMap{{"bedroom", "9"}, {"lroom", "2"}, {"broom", "2"}, {"bathroomQty", "2"}, {"area", "80"}};
        // Turning the out-of-range wheel to row 3 replaces the recorded 9 with 4.
        QTest::newRow("beyond the list, its wheel turned")
            << many << QList<int>{0, 3} << true << "80" << QString()
            << QVariantMap{{"bedroom", "4"}, {"lroom", "2"}, {"broom", "1"}, {"bedroomQty", "4"}, {"area", "80"}};
    }

    void submit()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QList<int>, turns);
        QFETCH(bool, confirm);
        QFETCH(QString, typed);
        QFETCH(QString, overlay);
        QFETCH(QVariantMap, sent);
        showHouse(record);
        const auto& cells = m_house->cellArr();
        // The panel is opened only when a row needs a wheel turned or a confirm. In the other rows
        // the counts come straight from the record.
        if (!turns.isEmpty() || confirm) {
            QVERIFY(TouchDriver::tap(*cells[0]));
            Clock::advance(0.5);
            for (int i = 0; i + 1 < turns.size(); i += 2)
                turnWheel(turns[i], turns[i + 1]);
            auto bar = m_house->buttonBackView();
            // Button-bar subview 2 confirms and subview 0 cancels.
            QVERIFY(TouchDriver::tap(*bar->subviews()[confirm ? 2 : 0]));
            Clock::advance(0.5);
            QVERIFY(m_house->pickerView()->isHidden());
        }
        if (confirm) {
            QCOMPARE(cells[0]->titleLabel()->text(), QString("%1室").arg(sent["bedroom"].toString()));
            QCOMPARE(cells[2]->titleLabel()->text(), QString("%1卫").arg(sent["broom"].toString()));
            // After a confirm, the count rows take the darker colour, here checked on the
            // living-room row.
            QCOMPARE(cells[1]->titleLabel()->textColor(), colorWithHexString("333333"));
        }
        // Selecting the area row empties the field as editing begins.
        QVERIFY(TouchDriver::tap(*cells[3]));
        QCOMPARE(cells[3]->areaTF()->text(), QString());
        // Typing goes to the QLineEdit inside the text field, as a user's key presses would.
        QTest::keyClicks(cells[3]->areaTF()->lineEdit(), typed);
        QCOMPARE(cells[3]->areaTF()->text(), typed);

        m_house->navigationItem().rightBarButtonItem()->performAction();
        // A validation overlay blocks the request. It must use the given margin and offset and be
        // gone 2.5 seconds later.
        if (!overlay.isEmpty()) {
            auto shown = kit::TextOverlay::overlayFor(*m_house->view());
            QVERIFY(shown);
            QCOMPARE(shown->labelText(), overlay);
            QCOMPARE(shown->margin(), 10.0);
            QCOMPARE(shown->yOffset(), -20.0);
            Clock::advance(2.5);
            QVERIFY(!shown->superview());
            QVERIFY((*m_backend)->requestsTo(kHousePath).isEmpty());
            return;
        }
        // The request is sent asynchronously, so the test waits until exactly one has been
        // recorded.
        QTRY_COMPARE((*m_backend)->requestsTo(kHousePath).size(), 1);
        const QUrlQuery form = (*m_backend)->requestsTo(kHousePath).first().form();
        QVariantMap got;
        // Every field of the form is collected, so an extra or missing field fails the comparison.
        for (const auto& item : form.queryItems(QUrl::FullyDecoded))
            got.insert(item.first, item.second);
        // The token comes from the session and is not part of the data row.
        sent.insert("token", m_token);
        QCOMPARE(got, sent);

        // The reply's user object is the session now, and the screen has gone without animation.
        // (the back end keeps the area without surrounding blanks)
        QTRY_COMPARE(UserInfoManager::sharedManager().userInfo()->userHouseArea(), typed.trimmed());
        QCOMPARE(UserInfoManager::sharedManager().userInfo()->userBedroomQty(), sent["bedroom"].toString());
        QCOMPARE(UserInfoManager::sharedManager().userInfo()->userBathroomQty(), sent["broom"].toString());
        QVERIFY(UserInfoManager::sharedManager().isLogin());
        // Only the blank root is left, so the house screen was popped.
        QCOMPARE(m_navigation->viewControllers().size(), size_t(1));
    }

    // A turned wheel closed without "确定" is back where the panel opened it, also when the
    // panel opens again.
    void cancelPutsTheWheelsBack()
    {
        showHouse({{"userBedroomQty", "3"}, {"userLivingroomQty", "2"}, {"userBathroomQty", "1"}, {"userHouseArea", "98"}});
        const auto& cells = m_house->cellArr();
        auto picker = m_house->picker();
        auto bar = m_house->buttonBackView();
        QVERIFY(TouchDriver::tap(*cells[0]));
        Clock::advance(0.5);
        // Both turns are checked by turnWheel before the cancel.
        turnWheel(0, 4);
        turnWheel(2, 2);
        QVERIFY(TouchDriver::tap(*bar->subviews()[0]));
        Clock::advance(0.5);
        // The recorded 3 bedrooms map back to row 2, and 1 bathroom to row 0.
        QCOMPARE(picker->selectedRowInComponent(0), 2L);
        QCOMPARE(picker->selectedRowInComponent(2), 0L);
        // Cancelling removes nothing that was confirmed and adds nothing: the edited-values map
        // never gets the turned wheels.
        QVERIFY(!m_house->dic().contains("bedroomQty"));
        QVERIFY(!m_house->dic().contains("bathroomQty"));
        QCOMPARE(cells[2]->titleLabel()->text(), QString("1卫"));

        // Confirmed turns stay; a later cancelled turn goes back to them.
        QVERIFY(TouchDriver::tap(*cells[2]));
        Clock::advance(0.5);
        turnWheel(2, 1);
        // Confirming bathroom row 1 records "2" and makes row 1 the new point to go back to.
        QVERIFY(TouchDriver::tap(*bar->subviews()[2]));
        Clock::advance(0.5);
        QVERIFY(TouchDriver::tap(*cells[2]));
        Clock::advance(0.5);
        turnWheel(2, 3);
        QVERIFY(TouchDriver::tap(*bar->subviews()[0]));
        Clock::advance(0.5);
        // The cancel returns to the last confirmed row, not to the row from the record.
        QCOMPARE(picker->selectedRowInComponent(2), 1L);
        QCOMPARE(m_house->dic().value("bathroomQty"), QVariant("2"));
        QCOMPARE(cells[2]->titleLabel()->text(), QString("2卫"));
    }

    // A recorded count beyond the list's rows starts its wheel at the last row. A kept count is
    // a normal state of the data: it is told at the info level, and no warning is printed.
    void recordedCountBeyondTheList()
    {
        // Any warning fails the test, so the count beyond the list must be reported only at info
        // level.
        QTest::failOnWarning(QRegularExpression(".*"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^recorded count 9 of column 0 is beyond the list's"));
        showHouse({{"userBedroomQty", "9"}, {"userLivingroomQty", "2"}, {"userBathroomQty", "1"}, {"userHouseArea", "98"}});
        auto picker = m_house->picker();
        // The expected row is read from the screen's own list data, so the test holds if the
        // list's length changes.
        const long bedroomRows = long(m_house->housePickerArr().value(0).toList().size());
        QCOMPARE(picker->selectedRowInComponent(0), bedroomRows - 1);
        // Other wheels are not affected: 2 living rooms still select row 1.
        QCOMPARE(picker->selectedRowInComponent(1), 1L);
    }

    void failedReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<QString>("overlay");
        // A status of 1 with no usable user (no data, null, empty, or an ID without a token) leads
        // to the refresh-failed overlay.
        QTest::newRow("status 1 without data") << QByteArray(R"({"status":1,"msg":"ok"})") << false
                                               << MyHouseViewController::kRefreshFailedText;
        QTest::newRow("status 1 with null data") << QByteArray(R"({"status":"1","data":null})") << false
                                                 << MyHouseViewController::kRefreshFailedText;
        QTest::newRow("status 1 with an empty object") << QByteArray(R"({"status":1,"data":{}})") << false
                                                       << MyHouseViewController::kRefreshFailedText;
        QTest::newRow("status 1, a user id without token")
            << QByteArray(R"({"status":1,"data":{"userID":"1","userBedroomQty":"4"}})") << false
            << MyHouseViewController::kRefreshFailedText;
        // Status 0 and a body that is not JSON show no overlay.
        QTest::newRow("status 0") << QByteArray(R"({"status":0,"msg":"失败","data":{}})") << false << QString();
        QTest::newRow("not JSON") << QByteArray() << true << QString();
    }

    void failedReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, malformed);
        QFETCH(QString, overlay);
        showHouse({{"userBedroomQty", "3"}, {"userLivingroomQty", "2"}, {"userBathroomQty", "1"}, {"userHouseArea", "98"}});
        backend::Fault fault;
        fault.body = body;
        fault.malformedBody = malformed;
        (*m_backend)->setFault(kHousePath, fault);
        // The saved session is captured first, to prove that a failed reply leaves it unchanged.
        const QVariant before = platform::UserDefaults::standard().objectForKey(UserInfoManager::kUserMessageKey);
        m_house->navigationItem().rightBarButtonItem()->performAction();
        QTRY_COMPARE((*m_backend)->requestsTo(kHousePath).size(), 1);
        if (!overlay.isEmpty()) {
            QTRY_VERIFY(kit::TextOverlay::overlayFor(*m_house->view()));
            QCOMPARE(kit::TextOverlay::overlayFor(*m_house->view())->labelText(), overlay);
        } else {
            // A second request, answered after the first, shows that the first reply was handled.
            (*m_backend)->setFault(kHousePath, fault);
            m_house->navigationItem().rightBarButtonItem()->performAction();
            QTRY_COMPARE((*m_backend)->requestsTo(kHousePath).size(), 2);
            QVERIFY(!kit::TextOverlay::overlayFor(*m_house->view()));
        }
        QCOMPARE(platform::UserDefaults::standard().objectForKey(UserInfoManager::kUserMessageKey), before);
        // The house screen is still on the navigation stack.
        QCOMPARE(m_navigation->viewControllers().size(), size_t(2));
    }

    void panelGoesWithTheScreen()
    {
        showHouse({});
        std::weak_ptr<ui::View> backdrop = m_house->pickerView();
        // The dimmed backdrop is added to the window, not to the screen's own view, so its
        // lifetime has to be tied to the screen's.
        QCOMPARE(backdrop.lock()->superview(), m_window.get());
        m_navigation->popViewControllerAnimated(false);
        m_house.reset();
        // After the pop and the reset, advancing the clock lets the pending work run, and then
        // nothing may still own the backdrop.
        Clock::advance(1);
        QVERIFY(backdrop.expired());
    }

    void rendersTheScreen()
    {
        showHouse({{"userBedroomQty", "3"}, {"userLivingroomQty", "2"}, {"userBathroomQty", "1"}, {"userHouseArea", "98"}});
        QImage image = m_window->renderToImage();
        // Images are written into the sandbox's home, once with the panel closed and once open.
        QVERIFY(image.save(QDir(m_sandbox->home()).filePath("house.png")));
        QVERIFY(TouchDriver::tap(*m_house->cellArr()[0]));
        Clock::advance(0.5);
        image = m_window->renderToImage();
        QVERIFY(image.save(QDir(m_sandbox->home()).filePath("house-picker.png")));
    }

private:
    void showHouse(const QVariantMap& houseFields)
    {
        // A real token from the backend's store lets the submit be accepted and lets the test
        // compare the form's token field.
        m_token = (*m_backend)->store().issueToken(1);
        QVariantMap user{{"userID", "1"}, {"userPhone", "13800138000"}, {"userToken", m_token}};
        // The house fields are merged over the base user, so a record can also leave them out.
        user.insert(houseFields);
        halverntest::signIn(user);
        m_window = ui::Window::create();
        m_navigation = ui::NavigationController::create(std::make_shared<ui::ViewController>());
        m_window->setRootViewController(m_navigation);
        m_window->makeKeyAndVisible();
        // Lets the window's appearance finish on the hand-driven clock before the screen is
        // pushed.
        Clock::advance(1);
        m_house = ui::makeViewController<MyHouseViewController>();
        m_navigation->pushViewController(m_house, false);
        Clock::advance(1);
        // Forces layout so the table's cells exist and have frames before a test taps them.
        m_house->myHouseTableView()->layoutIfNeeded();
    }

    void turnWheel(long component, long row)
    {
        auto picker = m_house->picker();
        // Layout must happen first so the rows have rectangles.
        picker->layoutIfNeeded();
        const ui::Rect rect = picker->rectForRow(row, component);
        // Converting to a null view gives window coordinates, which is what tapAt on the window
        // expects.
        TouchDriver::tapAt(*m_window, picker->convertPointToView(rect.center(), nullptr));
        // Every turn is checked on the spot, so a tap that missed its row fails here and not
        // later.
        QCOMPARE(picker->selectedRowInComponent(component), row);
    }

    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::NavigationController> m_navigation;
    std::shared_ptr<MyHouseViewController> m_house;
    // Token issued in showHouse. submit adds it to the expected form.
    QString m_token;
};

QTEST_MAIN(tst_House)
#include "tst_house.moc"
