/*
 * Drives the app's screens for tests by tapping and typing through the touch driver, advancing the
 * clock by hand after each step so that pushes and presentations can finish. Most helpers return
 * null or false at the first step that fails rather than asserting; waitForReplies and
 * expectOverlay use the test macros instead. The sign-in flows work through the common panel of
 * the login screens: first and second fields, confirm and sub buttons. Replies and SMS codes come
 * from the backend::Server the test passes in.
 */
#include "ScreenDriving.h"

#include "Server.h"
#include "TestSupport.h"
#include "account/CommenView.h"
#include "account/LoginViewController.h"
#include "account/Login_RegView.h"
#include "account/PasswordTwoViewController.h"
#include "account/PasswordViewController.h"
#include "account/RegisterTwoViewController.h"
#include "account/RegisterViewController.h"
#include "app/MainTabbarController.h"
#include "content/FavorTableViewCell.h"
#include "content/MyMainViewController.h"
#include "content/MyUIButton.h"
#include "model/UserInfoManager.h"
#include "net/Login_RegisterAPI.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QtTest>

#include <optional>

using platform::Clock;
using ui::TouchDriver;

namespace halverntest {

namespace {

// Step 1 of registration or reset on top of `navigation`: the number, a code asked of the back
// end, "下一步"; then step 2: the password twice and "完成". Step 2, or null.
template <typename StepOne, typename StepTwo>
std::shared_ptr<StepTwo> runTwoSteps(ui::NavigationController& navigation, backend::Server& server,
                                     const QString& phone, const QString& password)
{
    // Null when the top screen is not step one, when the number can't be typed, or when the code
    // button (subBtn) can't be tapped.
    auto one = std::dynamic_pointer_cast<StepOne>(navigation.topViewController());
    if (!one || !typeInto(*one->common()->firstTF(), phone) || !TouchDriver::tap(*one->common()->subBtn()))
        return nullptr;
    // Waits, up to QTest's default timeout, for the server to have issued a code for this number;
    // the code is then read back from the server.
    if (!QTest::qWaitFor([&] { return !server.lastSmsCode(phone).isEmpty(); }))
        return nullptr;
    if (!typeInto(*one->common()->secondTF(), server.lastSmsCode(phone)) || !TouchDriver::tap(*one->common()->confirmBtn()))
        return nullptr;
    // One second of clock lets the push to step two finish before the top controller is read.
    Clock::advance(1);
    auto two = std::dynamic_pointer_cast<StepTwo>(navigation.topViewController());
    if (!two || !typeInto(*two->common()->firstTF(), password) || !typeInto(*two->common()->secondTF(), password)
        || !TouchDriver::tap(*two->common()->confirmBtn()))
        return nullptr;
    return two;
}

} // namespace

QVariant storedUser()
{
    return platform::UserDefaults::standard().objectForKey(UserInfoManager::kUserMessageKey);
}

QString md5Hex(const QString& text)
{
    // Hashes every UTF-8 byte, zeros included; for text without a zero byte this equals the app's
    // md5.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

void waitForReplies()
{
    // If connections are still running after the QTRY timeout, records a test failure and returns
    // from this helper.
    QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
}

void replyWith(backend::Server& server, const QString& path, const QByteArray& body)
{
    // An empty body leaves the server's reply for the path as it is.
    if (body.isEmpty())
        return;
    backend::Fault fault;
    fault.body = body;
    server.setFault(path, fault);
}

std::shared_ptr<MainTabbarController> showShell(std::shared_ptr<ui::Window>& window)
{
    auto shell = MainTabbarController::create();
    // The window goes out through the parameter so that the caller keeps it alive.
    window = ui::Window::create();
    window->setRootViewController(shell);
    window->makeKeyAndVisible();
    // One second of clock lets the shell lay out and settle before tests use it.
    Clock::advance(1);
    return shell;
}

std::shared_ptr<ui::NavigationController> showStack(std::shared_ptr<ui::Window>& window)
{
    // The plain root gives pushed screens something to return to.
    auto navigation = ui::NavigationController::create(ui::makeViewController<ui::ViewController>());
    window = ui::Window::create();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    return navigation;
}

std::shared_ptr<LoginViewController> openSignIn(MainTabbarController& shell, int tab)
{
    // Tab 0 is where the shell starts, so only another tab is tapped first; the button at index 2
    // then presents the sign-in stack checked below.
    if (tab != 0 && !TouchDriver::tap(*shell.buttonArray()[tab]))
        return nullptr;
    if (!TouchDriver::tap(*shell.buttonArray()[2]))
        return nullptr;
    Clock::advance(1);
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shell.presentedViewController());
    return stack ? std::dynamic_pointer_cast<LoginViewController>(stack->topViewController()) : nullptr;
}

std::shared_ptr<LoginViewController> openSignInFromFavourite(MainTabbarController& shell)
{
    auto feedStack = std::dynamic_pointer_cast<ui::NavigationController>(shell.viewControllers()[0]);
    auto feed = std::dynamic_pointer_cast<MyMainViewController>(feedStack->topViewController());
    // Waits for exactly ten feed items before any cell is read.
    if (!QTest::qWaitFor([&feed] { return feed->ConModelArray().size() == 10; }))
        return nullptr;
    // Layout first, so the cell at index path {0, 1} exists to be fetched.
    feed->MyHomeTableView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<FavorTableViewCell>(feed->MyHomeTableView()->cellForRowAtIndexPath({0, 1}));
    if (!cell || !TouchDriver::tap(*cell->favorBtn()))
        return nullptr;
    Clock::advance(1);
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shell.presentedViewController());
    return stack ? std::dynamic_pointer_cast<LoginViewController>(stack->topViewController()) : nullptr;
}

std::shared_ptr<MainTabbarController> signInToFreshShell(const QString& way, MainTabbarController& shell,
                                                         backend::Server& server)
{
    // The screen that presents the fresh shell.
    std::shared_ptr<ui::ViewController> last;
    // "favourite" signs in with the demo account, "registration" registers a new number, and any
    // other value resets the demo account's password.
    if (way == QLatin1String("favourite")) {
        auto login = openSignInFromFavourite(shell);
        if (login && typeInto(*login->common()->firstTF(), kDemoPhone)
            && typeInto(*login->common()->secondTF(), kDemoPassword) && TouchDriver::tap(*login->common()->confirmBtn()))
            last = login;
    } else if (auto login = openSignIn(shell)) {
        auto navigation = login->navigationController();
        const bool registration = way == QLatin1String("registration");
        // Registration opens from the Login_RegView panel's button, and reset opens from the
        // common panel's sub button.
        auto opener = registration ? registerButton(*login) : login->common()->subBtn();
        if (opener && TouchDriver::tap(*opener)) {
            Clock::advance(1);
            if (registration)
                last = runTwoSteps<RegisterViewController, RegisterTwoViewController>(*navigation, server,
                                                                                      QStringLiteral("13900139000"),
                                                                                      QStringLiteral("secret1"));
            else
                last = runTwoSteps<PasswordViewController, PasswordTwoViewController>(*navigation, server, kDemoPhone,
                                                                                      QStringLiteral("secret1"));
        }
    }
    // The screen that acted last must present the fresh shell; null if any step failed or nothing
    // was presented in time.
    if (!last || !QTest::qWaitFor([&last] { return bool(last->presentedViewController()); }))
        return nullptr;
    Clock::advance(1);
    return std::dynamic_pointer_cast<MainTabbarController>(last->presentedViewController());
}

bool freshShellWorks(ui::ViewController& presenter, ui::Window& window, backend::Server& server)
{
    auto fresh = std::dynamic_pointer_cast<MainTabbarController>(presenter.presentedViewController());
    // The fresh shell's view must be the window's last subview, that is, the topmost.
    if (!fresh || window.subviews().empty() || window.subviews().back() != fresh->view()) {
        qWarning("the fresh shell is not on top of the window");
        return false;
    }
    for (const auto& view : window.subviews()) {
        // Presented overlays carry kOverlayKey; every other subview must belong to a controller.
        if (!view->associatedValue(ui::Presentation::kOverlayKey).has_value() && !view->owningController()) {
            qWarning("a view on the window has no controller");
            return false;
        }
    }
    const QString servicesPath = QStringLiteral("/advert/v1/mktapp/services");
    // Counted before the tap, so that only a request caused by the tap makes the count grow.
    const auto before = server.requestsTo(servicesPath).size();
    if (!TouchDriver::tap(*fresh->buttonArray()[1]))
        return false;
    Clock::advance(1);
    if (!QTest::qWaitFor([&] { return server.requestsTo(servicesPath).size() > before; })) {
        qWarning("the second tab sent nothing");
        return false;
    }
    // Besides sending the request, the tap must have selected tab 1.
    return fresh->selectedIndex() == 1;
}

std::shared_ptr<ui::Button> registerButton(LoginViewController& login)
{
    // Only direct subviews are searched; the first Login_RegView found wins.
    for (const auto& view : login.view()->subviews()) {
        if (auto panel = std::dynamic_pointer_cast<Login_RegView>(view))
            return panel->registBtn();
    }
    return nullptr;
}

bool typeInto(ui::TextField& field, const QString& text)
{
    // Empty text counts as typed without touching the field.
    if (text.isEmpty())
        return true;
    ui::Window* window = field.window();
    if (!window)
        return false;
    // Taps 10 points in from the left edge at mid height, converted to window coordinates, to
    // focus the field before the keys go in.
    TouchDriver::tapAt(*window, field.convertPointToView({10, field.bounds().height() / 2}, nullptr));
    QTest::keyClicks(field.lineEdit(), text);
    // False if the field held text already, since the result must equal exactly what was typed.
    return field.text() == text;
}

void expectOverlay(ui::View& view, const QString& text)
{
    auto overlay = kit::TextOverlay::overlayFor(view);
    QVERIFY(overlay);
    QCOMPARE(overlay->labelText(), text);
    QCOMPARE(overlay->mode(), kit::TextOverlay::Mode::Text);
    QCOMPARE(overlay->margin(), 10.0);
    QCOMPARE(overlay->yOffset(), -20.0);
    // The overlay must still be shown at 1.9 s and gone by 2.5 s.
    Clock::advance(1.9);
    QCOMPARE(overlay->superview(), &view);
    Clock::advance(0.6);
    QVERIFY(!overlay->superview());
}

std::shared_ptr<ui::AlertView> onlyVisibleAlert()
{
    const auto alerts = ui::AlertView::visibleAlerts();
    // Null when no alert or several alerts are visible.
    return alerts.size() == 1 ? alerts.front() : nullptr;
}

bool tapAlertButton(const std::shared_ptr<ui::AlertView>& alert, int index)
{
    if (!alert || !alert->buttonAtIndex(index) || !TouchDriver::tap(*alert->buttonAtIndex(index)))
        return false;
    Clock::advance(1);
    // True only once no alert at all remains visible.
    return ui::AlertView::visibleAlerts().empty();
}

bool signInDemoUser()
{
    // The reply may come after a timed-out wait; it then lands in state that is still alive.
    auto reply = std::make_shared<std::optional<QVariantMap>>();
    Login_RegisterAPI::appLoginByDic(
        {{"phone", kDemoPhone}, {"password", md5Hex(kDemoPassword)}, {"version", "1.0"}},
        [reply](const QVariant& body) { *reply = body.toMap().value("data").toMap(); });
    // A timeout or an empty data map counts as a failed sign-in.
    if (!QTest::qWaitFor([&] { return reply->has_value(); }) || (*reply)->isEmpty())
        return false;
    signIn(**reply);
    // The result is the user manager's own login state after signIn has stored the reply.
    return UserInfoManager::sharedManager().isLogin();
}

} // namespace halverntest
