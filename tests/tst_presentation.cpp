#include "ScreenDriving.h"
#include "TestSupport.h"

#include "Server.h"
#include "account/CommenView.h"
#include "account/LoginViewController.h"
#include "app/MainTabbarController.h"
#include "content/FavorTableViewCell.h"
#include "content/MyMainViewController.h"
#include "content/MyUIButton.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/UrlConnection.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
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

} // namespace

// Presenting over a screen that already presents one, as a quick user manages to.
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

    // Sign-in started by a favourite presents a fresh tab shell over itself; a double tap on
    // "登录" signs in twice, and the second shell is refused.
    void doubleTapOnSignInPresentsOneShell()
    {
        QVERIFY(openFromFavouriteButton());
        auto form = m_login->common();
        QVERIFY(halverntest::typeInto(*form->firstTF(), halverntest::kDemoPhone));
        QVERIFY(halverntest::typeInto(*form->secondTF(), halverntest::kDemoPassword));

        platform::LogCapture log;
        QVERIFY(TouchDriver::tap(*form->confirmBtn()));
        QVERIFY(TouchDriver::tap(*form->confirmBtn()));
        QTRY_COMPARE((*m_backend)->requestsTo(kLoginPath).size(), 2);
        QTRY_COMPARE((*m_backend)->requestsTo(kAddPath).size(), 2);
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        Clock::advance(1);

        auto fresh = std::dynamic_pointer_cast<MainTabbarController>(m_login->presentedViewController());
        QVERIFY(fresh);
        QVERIFY(!fresh->presentedViewController());
        QCOMPARE(m_window->subviews().back(), fresh->view());
        const QStringList refused = log.lines().filter(QRegularExpression(
            "^Warning: Attempt to present <MainTabbarController: 0x[0-9a-f]+> on <NavigationController: 0x[0-9a-f]+> "
            "which is already presenting <MainTabbarController: 0x[0-9a-f]+>$"));
        QCOMPARE(refused.size(), 1);
        // Beneath the fresh shell lie the first one and the sign-in screen, and nothing else.
        QCOMPARE(m_window->subviews().size(), size_t(3));
        QCOMPARE(m_window->subviews().front(), m_shell->view());
    }

private:
    // A signed-out tap on the heart of the feed's first row.
    bool openFromFavouriteButton()
    {
        m_shell = halverntest::showShell(m_window);
        auto feedStack = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->viewControllers()[0]);
        auto feed = std::dynamic_pointer_cast<MyMainViewController>(feedStack->topViewController());
        if (!QTest::qWaitFor([&feed] { return feed->ConModelArray().size() == 10; }))
            return false;
        feed->MyHomeTableView()->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<FavorTableViewCell>(feed->MyHomeTableView()->cellForRowAtIndexPath({0, 1}));
        if (!cell || !TouchDriver::tap(*cell->favorBtn()))
            return false;
        Clock::advance(1);
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(m_shell->presentedViewController());
        m_login = navigation ? std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController()) : nullptr;
        return m_login && !m_login->isPresent();
    }

    std::unique_ptr<AppSandbox> m_sandbox;
    std::unique_ptr<BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<MainTabbarController> m_shell;
    std::shared_ptr<LoginViewController> m_login;
};

QTEST_MAIN(tst_Presentation)
#include "tst_presentation.moc"
