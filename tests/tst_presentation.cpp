#include "ScreenDriving.h"
#include "TestSupport.h"

#include "Server.h"
#include "account/CommenView.h"
#include "account/LoginViewController.h"
#include "app/MainTabbarController.h"
#include "content/MyMainViewController.h"
#include "content/SDAdScrollView.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <QLineEdit>
#include <QtTest>

using halverntest::AppSandbox;
using halverntest::BackendFixture;
using platform::Clock;
using ui::TouchDriver;

namespace {

const QString kLoginPath = QStringLiteral("/user/v1/login");
const QString kAddPath = QStringLiteral("/collection/v1/add");
const QString kVersionPath = QStringLiteral("/app/getVersion");
const QString kFeedPath = QStringLiteral("/appArticle/v1/indexAdver");

} // namespace

// Who presents what, and what a covered or refused presentation leaves behind.
class tst_Presentation : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<AppSandbox>();
        m_backend = std::make_unique<BackendFixture>();
        halverntest::resetPlatform();
    }

    void cleanup()
    {
        m_login.reset();
        m_shell.reset();
        m_window.reset();
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    // A double tap on "登录" signs in once: one sign-in, one favourite, one fresh shell, which
    // is all the window shows.
    void doubleTapOnSignInSignsInOnce()
    {
        QVERIFY(openFromFavouriteButton());
        typeDemoUser();
        platform::LogCapture log;
        QVERIFY(TouchDriver::tap(*m_login->common()->confirmBtn()));
        QVERIFY(TouchDriver::tap(*m_login->common()->confirmBtn()));
        QTRY_VERIFY(m_login->presentedViewController());
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        Clock::advance(1);
        QCOMPARE((*m_backend)->requestsTo(kLoginPath).size(), 1);
        QCOMPARE((*m_backend)->requestsTo(kAddPath).size(), 1);
        QVERIFY(log.lines().filter("Attempt to present").isEmpty());

        auto fresh = std::dynamic_pointer_cast<MainTabbarController>(m_login->presentedViewController());
        QVERIFY(fresh);
        QVERIFY(!fresh->presentedViewController());
        // The covered shell and sign-in stack are off the window.
        QCOMPARE(m_window->subviews(), std::vector<std::shared_ptr<ui::View>>{fresh->view()});
    }

    // Once a sign-in has ended, however it ended, the next tap sends again.
    void signInCanBeRetriedAfterItEnds_data()
    {
        QTest::addColumn<bool>("connectionCut");
        QTest::newRow("refused") << false;
        QTest::newRow("connection cut") << true;
    }

    void signInCanBeRetriedAfterItEnds()
    {
        QFETCH(bool, connectionCut);
        backend::Fault fault;
        fault.times = 1;
        if (connectionCut)
            fault.cutMidBody = true;
        else
            fault.body = R"({"status":0,"msg":"密码错误"})";
        (*m_backend)->setFault(kLoginPath, fault);
        QVERIFY(openFromFavouriteButton());
        typeDemoUser();
        QVERIFY(TouchDriver::tap(*m_login->common()->confirmBtn()));
        QTRY_COMPARE((*m_backend)->requestsTo(kLoginPath).size(), 1);
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QVERIFY(!m_login->presentedViewController());
        Clock::advance(2.5); // the refusal's message has gone

        QVERIFY(TouchDriver::tap(*m_login->common()->confirmBtn()));
        QTRY_VERIFY(m_login->presentedViewController());
        QCOMPARE((*m_backend)->requestsTo(kLoginPath).size(), 2);
    }

    // The user closes the sign-in screen while its favourite is being added: signed in, the user
    // stays on the first shell. The screen, still held here, has left the window: the fresh
    // shell it would present is refused and never made, so it asks nothing of the back end.
    void refusedShellIsNeverMade()
    {
        backend::Fault slow;
        slow.delayMs = 300;
        (*m_backend)->setFault(kAddPath, slow);
        QVERIFY(openFromFavouriteButton());
        QTRY_COMPARE((*m_backend)->requestsTo(kFeedPath).size(), 1);
        QCOMPARE((*m_backend)->requestsTo(kVersionPath).size(), 1);
        typeDemoUser();
        QVERIFY(TouchDriver::tap(*m_login->common()->confirmBtn()));
        QTRY_COMPARE((*m_backend)->requestsTo(kAddPath).size(), 1);
        QVERIFY(TouchDriver::tap(*m_login->navigationItem().leftBarButtonItem()->view()));
        Clock::advance(1);
        QVERIFY(!m_shell->presentedViewController());

        platform::LogCapture log;
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        Clock::advance(1);
        QVERIFY(UserInfoManager::sharedManager().isLogin());
        QVERIFY(!m_login->presentedViewController());
        QVERIFY(!m_shell->presentedViewController());
        QCOMPARE(m_window->subviews(), std::vector<std::shared_ptr<ui::View>>{m_shell->view()});
        QCOMPARE(log.lines().filter(QRegularExpression(
                     "^Warning: Attempt to present <MainTabbarController> on <LoginViewController: 0x[0-9a-f]+> "
                     "whose view is not in the window hierarchy!$")).size(), 1);
        waitForEveryReply();
        QCOMPARE((*m_backend)->requestsTo(kVersionPath).size(), 1);
        QCOMPARE((*m_backend)->requestsTo(kFeedPath).size(), 1);
    }

    // A full-screen presentation takes the covered shell off the window: its carousel stands
    // still under the fresh shell and turns again once the fresh shell and the sign-in stack
    // are dismissed.
    void coveredCarouselStandsStill()
    {
        QVERIFY(openFromFavouriteButton());
        auto carousel = feedCarousel();
        QVERIFY(carousel);
        QVERIFY(carousel->pageControl()->numberOfPages() > 1);
        // The sign-in stack covers the shell already.
        QVERIFY(!carousel->window());
        typeDemoUser();
        QVERIFY(TouchDriver::tap(*m_login->common()->confirmBtn()));
        QTRY_VERIFY(m_login->presentedViewController());
        Clock::advance(1);
        const long page = carousel->currentPage();
        Clock::advance(10);
        QCOMPARE(carousel->currentPage(), page);

        m_shell->dismissViewControllerAnimated(true);
        Clock::advance(1);
        QCOMPARE(m_window->subviews(), std::vector<std::shared_ptr<ui::View>>{m_shell->view()});
        waitForEveryReply(); // the feed reloads for the signed-in user
        carousel = feedCarousel();
        QCOMPARE(carousel->window(), m_window.get());
        const long shown = carousel->currentPage();
        Clock::advance(2.5);
        QVERIFY(carousel->currentPage() != shown);
    }

private:
    // A signed-out tap on the heart of the feed's first row.
    bool openFromFavouriteButton()
    {
        m_shell = halverntest::showShell(m_window);
        m_login = halverntest::openSignInFromFavourite(*m_shell);
        return m_login && !m_login->isPresent();
    }

    void typeDemoUser()
    {
        QVERIFY(halverntest::typeInto(*m_login->common()->firstTF(), halverntest::kDemoPhone));
        QVERIFY(halverntest::typeInto(*m_login->common()->secondTF(), halverntest::kDemoPassword));
    }

    std::shared_ptr<SDAdScrollView> feedCarousel() const
    {
        auto feedStack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[0]);
        auto feed = std::dynamic_pointer_cast<MyMainViewController>(feedStack->topViewController());
        return std::dynamic_pointer_cast<SDAdScrollView>(feed->MyHomeTableView()->headerViewForSection(0));
    }

    static void waitForEveryReply()
    {
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QTRY_COMPARE(platform::http::ImageLoader::shared().pendingLoadCount(), 0);
    }

    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<LoginViewController> m_login;
};

QTEST_MAIN(tst_Presentation)
#include "tst_presentation.moc"
