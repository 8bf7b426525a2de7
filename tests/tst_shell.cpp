/*
 * Tests the app shell: the three-button bar that MainTabbarController lays over its tabs, sign-in
 * handling for the third tab, and the /app/getVersion check with the alert it leads to. It also
 * covers the base screen and header view used by other screens. init sets up a sandbox, a fake
 * backend and the platform, and lets every URL open. Most tests go through showShell or showRoot,
 * which put a controller in a fresh window and advance the platform clock. waitForVersionReply
 * holds a test until the version request has finished, and cleanup dismisses open alerts and waits
 * for running connections before the backend goes away.
 */
#include "TestSupport.h"

#include "Server.h"
#include "account/LoginViewController.h"
#include "app/BaseViewController.h"
#include "app/MainTabbarController.h"
#include "app/NavTopCommonImage.h"
#include "app/StorePage.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/http/UrlConnection.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <QTcpServer>
#include <QtTest>

using halverntest::AppSandbox;
using halverntest::BackendFixture;

class tst_Shell : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it builds the application object, and Qt needs this
    // attribute set before that object exists.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        halverntest::resetPlatform();
        // Every URL can be opened by default, so alert answers are recorded in openedURLs.
        // storePageThatCannotOpenIsLogged overrides this.
        ui::Application::shared().setCanOpenURL([](const QUrl&) { return true; });
    }
    void cleanup()
    {
        // Presses button 0 without animation, so no alert outlives the test.
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        m_window.reset();
        // Waits for running connections to end before the backend is dropped, so no request
        // outlives its server.
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    void barGeometryFollowsTheScreenWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("320") << 320.0 << 568.0;
        QTest::newRow("375") << 375.0 << 667.0;
        QTest::newRow("414") << 414.0 << 736.0;
    }

    void barGeometryFollowsTheScreenWidth()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        halverntest::resetPlatform(width, height);
        auto shell = showShell();
        // Scales a length given for a 375-point width. At 320 wide, s(49) = 49 * 320 / 375 ≈
        // 41.813, s(70) ≈ 59.733 and s(50) ≈ 42.667, which are the numbers checked below.
        const auto s = [width](double k) { return k * width / 375.0; };
        const ui::Rect bar = shell->myView()->frame();
        QCOMPARE(bar, ui::Rect(0, height - s(49), width, s(49)));
        QCOMPARE(shell->buttonArray().size(), size_t(3));
        for (int i = 0; i < 3; ++i) {
            auto& button = *shell->buttonArray()[i];
            const ui::Rect cell = button.superview()->frame();
            // Each button sits in its own cell, a third of the width wide. The first two cells
            // start 2 points down and the third at the bar's top.
            QCOMPARE(cell, ui::Rect(i * width / 3, i == 2 ? 0 : 2, width / 3, s(49)));
            QCOMPARE(button.bounds().size, ui::Size({s(70), s(50)}));
            QCOMPARE(button.center(), ui::Point({cell.width() / 2, cell.height() / 2}));
            QCOMPARE(button.imageEdgeInsets(), ui::EdgeInsets({s(10), s(20), s(10), s(20)}));
            QCOMPARE(button.tag(), long(i));
        }
        if (width == 320) {
            QVERIFY(qAbs(bar.height() - 41.813) < 0.001);
            QVERIFY(qAbs(shell->buttonArray()[0]->bounds().width() - 59.733) < 0.001);
            QVERIFY(qAbs(shell->buttonArray()[0]->bounds().height() - 42.667) < 0.001);
        }
        // Only the custom bar is on screen: the system tab bar is absent or detached.
        QVERIFY(shell->tabBar() == nullptr || shell->tabBar()->superview() == nullptr);
        QCOMPARE(shell->selectedIndex(), 0);
        QVERIFY(shell->buttonArray()[0]->isSelected());
    }

    void thirdTabSignedOutPresentsSignIn()
    {
        auto shell = showShell();
        // Selecting tab 1 first lets the test show that pressing the third button leaves the
        // selection at 1.
        tapButton(*shell, 1);
        QCOMPARE(shell->selectedIndex(), 1);
        tapButton(*shell, 2);
        // Lets the presentation finish before the presented controller is inspected.
        platform::Clock::advance(1);
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(shell->presentedViewController());
        QVERIFY(presented);
        auto login = std::dynamic_pointer_cast<LoginViewController>(presented->topViewController());
        QVERIFY(login);
        QVERIFY(login->isPresent());
        // When signed out, the third button only presents sign-in, and selection stays on the tab
        // chosen before.
        QCOMPARE(shell->selectedIndex(), 1);
        QVERIFY(shell->buttonArray()[1]->isSelected());
        QVERIFY(!shell->buttonArray()[2]->isSelected());
    }

    void thirdTabSignedInSelectsThePersonalPage()
    {
        // Signs in with a user id and token, so pressing the third button selects its tab instead
        // of presenting sign-in.
        halverntest::signIn({{"userID", "1"}, {"userToken", "t"}});
        auto shell = showShell();
        tapButton(*shell, 2);
        QCOMPARE(shell->selectedIndex(), 2);
        QVERIFY(!shell->presentedViewController());
        QCOMPARE(shell->selectedBtn(), shell->buttonArray()[2]);
        QVERIFY(!shell->buttonArray()[0]->isSelected());
        // A second press on the selected button changes nothing.
        tapButton(*shell, 2);
        QCOMPARE(shell->selectedIndex(), 2);
        QCOMPARE(shell->selectedBtn(), shell->buttonArray()[2]);
        QVERIFY(shell->buttonArray()[2]->isSelected());
    }

    void hiddenBarTakesNoTouches()
    {
        auto shell = showShell();
        // At alpha 0 the bar's buttons take no touch: tap reports false and the selection stays at
        // 0.
        shell->hidCBTabbar(true);
        QCOMPARE(shell->myView()->alpha(), 0.0);
        QVERIFY(!ui::TouchDriver::tap(*shell->buttonArray()[1]));
        QCOMPARE(shell->selectedIndex(), 0);
        shell->hidCBTabbar(false);
        QCOMPARE(shell->myView()->alpha(), 1.0);
        tapButton(*shell, 1);
        QCOMPARE(shell->selectedIndex(), 1);
    }

    void buttonsNeverLookHighlighted()
    {
        auto shell = showShell();
        auto& button = *shell->buttonArray()[1];
        const ui::Point centre = button.convertPointToView({button.bounds().width() / 2, button.bounds().height() / 2}, nullptr);
        // Holds the touch down without lifting it. Even an explicit setHighlighted(true) leaves
        // the button unhighlighted.
        ui::TouchDriver::press(*m_window, centre);
        QVERIFY(!button.isHighlighted());
        button.setHighlighted(true);
        QVERIFY(!button.isHighlighted());
        // Lifting the touch inside the button completes the tap and selects tab 1.
        ui::TouchDriver::release(*m_window, centre);
        QCOMPARE(shell->selectedIndex(), 1);
    }

    // Only the text "1.0.0" is the current version: any other value, no version at all
    // included, offers the update.
    void versionCheck_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QByteArray>("reply");  // when set, the whole reply instead of data and status
        // 998 is the optional update alert with two buttons, and 999 the forced one with only the
        // update button. The message is appInfo, and it is empty when appInfo is missing.
        QTest::addColumn<long>("alertTag");  // 0: no alert
        QTest::addColumn<QString>("message");
        const QVariant one(1);
        const QByteArray none;
        QTest::newRow("same version") << QVariantMap{{"appVersion", "1.0.0"}, {"appInfo", "x"}} << one << none << 0L << "";
        QTest::newRow("newer version") << QVariantMap{{"appVersion", "1.0.1"}, {"appInfo", "修复问题"}} << one << none
                                       << 998L << "修复问题";
        QTest::newRow("no version") << QVariantMap{{"appInfo", "x"}} << one << none << 998L << "x";
        QTest::newRow("empty version") << QVariantMap{{"appVersion", ""}, {"appInfo", "x"}} << one << none << 998L << "x";
        // The trailing space makes this value differ from 1.0.0. With no appInfo, the message is
        // empty.
        QTest::newRow("version with a space") << QVariantMap{{"appVersion", "1.0.0 "}} << one << none << 998L << "";
        QTest::newRow("version a number") << QVariantMap{{"appVersion", 2}, {"appInfo", "x"}} << one << none << 998L << "x";
        QTest::newRow("null version") << QVariantMap() << one
                                      << QByteArray(R"({"status":1,"data":{"appVersion":null,"appInfo":"x"}})") << 998L << "x";
        // No "data", or one that is not an object: no version and no message.
        QTest::newRow("no data") << QVariantMap() << one << QByteArray(R"({"status":1,"msg":"成功"})") << 998L << "";
        QTest::newRow("data a text") << QVariantMap() << one << QByteArray(R"({"status":1,"msg":"成功","data":"1.0.0"})")
                                     << 998L << "";
        QTest::newRow("data a list") << QVariantMap() << one
                                     << QByteArray(R"({"status":"1","data":[{"appVersion":"1.0.0","appInfo":"x"}]})")
                                     << 998L << "";
        // A status given as the text "1" counts as success, just as the number 1 does. A status of
        // 0, or no status at all, shows no alert.
        QTest::newRow("status as text") << QVariantMap{{"appVersion", "1.0.1"}} << QVariant("1") << none << 998L << "";
        QTest::newRow("status 0") << QVariantMap{{"appVersion", "1.0.1"}} << QVariant(0) << none << 0L << "";
        QTest::newRow("no status") << QVariantMap() << one << QByteArray(R"({"msg":"","data":{"appVersion":"2.0"}})")
                                   << 0L << "";
        QTest::newRow("not an object") << QVariantMap() << one << QByteArray(R"([{"status":1}])") << 0L << "";
        QTest::newRow("forced") << QVariantMap{{"appVersion", "2.0"}, {"forceUpdate", 1}, {"appInfo", "必须更新"}} << one
                                << none << 999L << "必须更新";
        // A forceUpdate given as the text "1" still forces the update.
        QTest::newRow("forced as text") << QVariantMap{{"appVersion", "2.0"}, {"forceUpdate", "1"}} << one << none
                                        << 999L << "";
        // forceUpdate alone, with no version, is enough for the forced alert.
        QTest::newRow("forced, no version") << QVariantMap{{"forceUpdate", 1}} << one << none << 999L << "";
    }

    void versionCheck()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QVariant, status);
        QFETCH(QByteArray, reply);
        QFETCH(long, alertTag);
        QFETCH(QString, message);
        // setVersionRecord builds the reply from data and status. A non-empty reply instead
        // replaces the whole response body of /app/getVersion.
        if (reply.isEmpty()) {
            (*m_backend)->setVersionRecord(data, status);
        } else {
            backend::Fault fault;
            fault.body = reply;
            (*m_backend)->setFault("/app/getVersion", fault);
        }
        showShell();
        waitForVersionReply();
        const auto alerts = ui::AlertView::visibleAlerts();
        if (alertTag == 0) {
            QVERIFY(alerts.empty());
            return;
        }
        QCOMPARE(alerts.size(), size_t(1));
        QCOMPARE(alerts[0]->tag(), alertTag);
        QCOMPARE(alerts[0]->title(), QString("提示"));
        QCOMPARE(alerts[0]->message(), message);
        QStringList titles;
        for (int i = 0; i < alerts[0]->numberOfButtons(); ++i)
            titles << alerts[0]->buttonTitleAtIndex(i);
        // A forced update offers only the update button. An optional update puts the ignore button
        // first.
        const QStringList expected = alertTag == 999 ? QStringList{"去更新"} : QStringList{"忽略此版本", "去更新"};
        QCOMPARE(titles, expected);
    }

    void versionAlertAnswers_data()
    {
        QTest::addColumn<int>("forceUpdate");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("opensStore");
        QTest::newRow("forced update") << 1 << "去更新" << true;
        QTest::newRow("optional update") << 0 << "去更新" << true;
        QTest::newRow("ignore") << 0 << "忽略此版本" << false;
    }

    void versionAlertAnswers()
    {
        QFETCH(int, forceUpdate);
        QFETCH(QString, button);
        QFETCH(bool, opensStore);
        (*m_backend)->setVersionRecord({{"appVersion", "1.1"}, {"forceUpdate", forceUpdate}});
        showShell();
        waitForVersionReply();
        QCOMPARE(ui::AlertView::visibleAlerts().size(), size_t(1));
        auto alert = ui::AlertView::visibleAlerts()[0];
        int index = -1;
        // Finds the button by its title. The optional alert has two buttons and the forced alert
        // one.
        for (int i = 0; i < alert->numberOfButtons(); ++i) {
            if (alert->buttonTitleAtIndex(i) == button)
                index = i;
        }
        QVERIFY(ui::TouchDriver::tap(*alert->buttonAtIndex(index)));
        // Advances the clock so the dismissal has run before the checks.
        platform::Clock::advance(1);
        QVERIFY(ui::AlertView::visibleAlerts().empty());
        const QList<QUrl> opened = ui::Application::shared().openedURLs();
        // Either update answer, forced or not, opens storePageUrl() once. Ignoring the version
        // opens nothing.
        QCOMPARE(opened, opensStore ? QList<QUrl>{storePageUrl()} : QList<QUrl>());
    }

    void storePageThatCannotOpenIsLogged()
    {
        ui::Application::shared().setCanOpenURL([](const QUrl&) { return false; });
        (*m_backend)->setVersionRecord({{"appVersion", "1.1"}, {"forceUpdate", 1}});
        showShell();
        waitForVersionReply();
        // The log line must appear exactly as given. QTest fails the test if an ignored message
        // never arrives.
        QTest::ignoreMessage(QtInfoMsg, "can not open");
        // Button 0 is the only button on the forced alert.
        QVERIFY(ui::TouchDriver::tap(*ui::AlertView::visibleAlerts()[0]->buttonAtIndex(0)));
        QVERIFY(ui::Application::shared().openedURLs().isEmpty());
    }

    void failedVersionRequestShowsNothing()
    {
        // Binds a free local port and closes it again, so the service URL points at a port where
        // nothing listens and the version request fails.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        platform::Config::setServiceBaseUrl(QString("http://127.0.0.1:%1/").arg(probe.serverPort()));
        probe.close();
        showShell();
        // Waits for the failed request to end. A failed request shows no alert.
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QVERIFY(ui::AlertView::visibleAlerts().empty());
    }

    void everyShellChecksOnce()
    {
        showShell();
        // A second shell, never shown, still sends its own request, which makes two in total.
        MainTabbarController::create();
        QTRY_COMPARE((*m_backend)->requestsTo("/app/getVersion").size(), 2);
    }

    void baseScreen()
    {
        auto root = ui::makeViewController<BaseViewController>();
        auto navigation = ui::NavigationController::create(root);
        showRoot(navigation);
        // Each BaseViewController gets the f0f0f0 background, an opaque bar and a left item drawn
        // with img03.
        QCOMPARE(root->view()->backgroundColor(), colorWithHexString("f0f0f0"));
        QVERIFY(!navigation->navigationBar()->isTranslucent());
        auto back = root->navigationItem().leftBarButtonItem();
        QVERIFY(back);
        QCOMPARE(back->image(), ui::Image::imageNamed("img03"));
        QCOMPARE(back->imageInsets(), ui::EdgeInsets({13, 5, 13, 8}));
        QCOMPARE(root->navigationItem().backBarButtonItem()->title(), QString(""));

        // At the root the back button pops nothing; over it, it pops the pushed screen.
        QVERIFY(ui::TouchDriver::tap(*back->view()));
        QCOMPARE(navigation->viewControllers().size(), size_t(1));
        auto pushed = ui::makeViewController<BaseViewController>();
        navigation->pushViewController(pushed, false);
        QVERIFY(ui::TouchDriver::tap(*pushed->navigationItem().leftBarButtonItem()->view()));
        // Lets the pop animation finish before the stack is counted.
        platform::Clock::advance(1);
        QCOMPARE(navigation->viewControllers().size(), size_t(1));
        // An opaque bar places the screen below it.
        QCOMPARE(root->view()->frame().y(), 64.0);
    }

    void headerViewButtonsReportThroughBlocks()
    {
        auto header = NavTopCommonImage::initWithTitle("标题");
        // Before layout the header is 375 by 64 with one subview. loadBackButton adds the back
        // button, which the code below finds at subviews()[1].
        QCOMPARE(header->frame(), ui::Rect(0, 0, 375, 64));
        QCOMPARE(header->subviews().size(), size_t(1));
        header->loadBackButton();
        header->loadRightButton();
        auto root = ui::makeViewController<ui::ViewController>();
        showRoot(root);
        root->view()->addSubview(header);
        header->layoutIfNeeded();
        // The right button sits 30 points in from the right edge: 375 - 30 = 345.
        QCOMPARE(header->rightBut()->frame(), ui::Rect(375 - 30, 33, 20, 35));

        QList<bool> backs, rights;
        // Each block records the value it receives. One tap on each button must yield a single
        // true.
        header->backButtonAction([&](bool v) { backs << v; });
        header->rightButtonBlockAction([&](bool v) { rights << v; });
        auto back = std::dynamic_pointer_cast<ui::Button>(header->subviews()[1]);
        QCOMPARE(back->frame(), ui::Rect(10, 33, 35, 20));
        QVERIFY(ui::TouchDriver::tap(*back));
        QVERIFY(ui::TouchDriver::tap(*header->rightBut()));
        QCOMPARE(backs, QList<bool>{true});
        QCOMPARE(rights, QList<bool>{true});
    }

    void defaultTabImagesAndTitles()
    {
        auto shell = showShell();
        const QStringList normal{"icon01", "icon03", "icon05"};
        const QStringList selected{"icon02", "icon04", "icon06"};
        const QStringList titles{"首页", "服务", "我的"};
        QCOMPARE(shell->imageNameArray(), normal);
        QCOMPARE(shell->imageName_sel_Array(), selected);
        QCOMPARE(shell->viewControllers().size(), size_t(3));
        // The i-th button takes normal[i] and selected[i] as its images and carries no title text
        // of its own.
        for (int i = 0; i < 3; ++i) {
            const auto& button = *shell->buttonArray()[i];
            QCOMPARE(button.imageForState(ui::ControlState::Normal)->name(), normal[i]);
            QCOMPARE(button.imageForState(ui::ControlState::Selected)->name(), selected[i]);
            QVERIFY(button.titleForState(ui::ControlState::Normal).isEmpty());
            auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers()[i]);
            QVERIFY(stack);
            // Each tab is a navigation stack whose root holds the tab's title, while the bar
            // buttons show no text.
            QCOMPARE(stack->viewControllers().front()->tabBarItem().title(), titles[i]);
        }
    }

    void shellRendersItsBar()
    {
        auto shell = showShell();
        const QImage image = m_window->renderToImage();
        // The size is compared in points, so the check holds at any device pixel ratio.
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(375, 667));

        // Each button draws its own icon: the first in the selected gold, the others in grey.
        const qreal ratio = image.devicePixelRatio();
        const QColor gold = colorWithHexString("ac9c65").toQColor();
        const QColor grey = colorWithHexString("999999").toQColor();
        for (int i = 0; i < 3; ++i) {
            const auto& button = *shell->buttonArray()[i];
            const ui::EdgeInsets insets = button.imageEdgeInsets();
            const ui::Point origin = button.convertPointToView({insets.left, insets.top}, nullptr);
            // The icon area is the button's bounds less its image insets, converted to device
            // pixels. At 375 wide, a 70 by 50 button with insets 10 and 20 leaves 30 by 30 points.
            const QRect icon(qRound(origin.x * ratio), qRound(origin.y * ratio),
                             qRound((button.bounds().width() - insets.left - insets.right) * ratio),
                             qRound((button.bounds().height() - insets.top - insets.bottom) * ratio));
            const int golden = countPixels(image, icon, gold);
            const int greyish = countPixels(image, icon, grey);
            // Only the selected first button may show gold, and the others only grey. More than 20
            // matching pixels counts as drawn.
            QVERIFY2(i == 0 ? golden > 20 && greyish == 0 : golden == 0 && greyish > 20,
                     qPrintable(QStringLiteral("button %1: %2 gold, %3 grey").arg(i).arg(golden).arg(greyish)));
        }

        // Under the background picture the bar starts with a 0.5 point grey line; without the
        // picture it shows along the bar's top edge.
        const auto& bar = *shell->myView();
        const auto line = bar.subviews().at(0);
        QCOMPARE(line->frame(), ui::Rect(0, 0, 375, 0.5));
        QCOMPARE(line->backgroundColor(), colorWithHexString("999999"));
        auto background = std::dynamic_pointer_cast<ui::ImageView>(bar.subviews().at(1));
        QVERIFY(background);
        QCOMPARE(background->image()->name(), QString("tabBarBGImg"));
        QCOMPARE(background->frame(), ui::Rect(0, 0, 375, bar.frame().height()));
        background->setHidden(true);
        const QImage bare = m_window->renderToImage();
        // The device-pixel row where the bar begins.
        const int top = int(bar.frame().y() * ratio);
        // The third button reaches half a point above the bar, so the bar's drawing starts at a
        // half point; the line still gets the bar's first pixel row, and only that row.
        QCOMPARE(countPixels(bare, QRect(0, top, bare.width(), 1), grey), bare.width());
        // Two rows further down no grey remains, so the 0.5-point line covers only the top row.
        QCOMPARE(countPixels(bare, QRect(0, top + 2, bare.width(), 1), grey), 0);
    }

private:
    // Pixels of `area` within a small distance of `colour`.
    static int countPixels(const QImage& image, const QRect& area, const QColor& colour)
    {
        int count = 0;
        // Clipped to the image, so an area reaching past its edges reads no pixel outside it. An
        // area fully outside the image counts 0.
        const QRect inside = area.intersected(image.rect());
        // QRect's bottom() and right() are inclusive, hence the <= comparisons.
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel matches when each of its channels is within 24 of the colour's.
                if (qAbs(c.red() - colour.red()) <= 24 && qAbs(c.green() - colour.green()) <= 24
                    && qAbs(c.blue() - colour.blue()) <= 24)
                    ++count;
            }
        }
        return count;
    }

    std::shared_ptr<MainTabbarController> showShell()
    {
        auto shell = MainTabbarController::create();
        showRoot(shell);
        return shell;
    }

    void showRoot(const std::shared_ptr<ui::ViewController>& root)
    {
        m_window = ui::Window::create();
        m_window->setRootViewController(root);
        m_window->makeKeyAndVisible();
        // Advances the platform clock so work scheduled by showing the window, such as animations,
        // has run before the test looks.
        platform::Clock::advance(1);
    }

    void tapButton(MainTabbarController& shell, int index)
    {
        // A failed QVERIFY here returns only from this helper. The test is still marked failed,
        // but the caller goes on running.
        QVERIFY(ui::TouchDriver::tap(*shell.buttonArray()[index]));
    }

    void waitForVersionReply()
    {
        // Exactly one request must arrive and the connection must finish. The clock advance then
        // lets the alert its reply triggers appear.
        QTRY_COMPARE((*m_backend)->requestsTo("/app/getVersion").size(), 1);
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        platform::Clock::advance(1);
    }

    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
};

QTEST_MAIN(tst_Shell)
#include "tst_shell.moc"
