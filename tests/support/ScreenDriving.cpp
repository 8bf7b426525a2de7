#include "ScreenDriving.h"

#include "Server.h"
#include "TestSupport.h"
#include "account/LoginViewController.h"
#include "account/Login_RegView.h"
#include "app/MainTabbarController.h"
#include "model/UserInfoManager.h"
#include "net/Login_RegisterAPI.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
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

QVariant storedUser()
{
    return platform::UserDefaults::standard().objectForKey(UserInfoManager::kUserMessageKey);
}

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

void waitForReplies()
{
    QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
}

void replyWith(backend::Server& server, const QString& path, const QByteArray& body)
{
    if (body.isEmpty())
        return;
    backend::Fault fault;
    fault.body = body;
    server.setFault(path, fault);
}

std::shared_ptr<MainTabbarController> showShell(std::shared_ptr<ui::Window>& window)
{
    auto shell = MainTabbarController::create();
    window = ui::Window::create();
    window->setRootViewController(shell);
    window->makeKeyAndVisible();
    Clock::advance(1);
    return shell;
}

std::shared_ptr<ui::NavigationController> showStack(std::shared_ptr<ui::Window>& window)
{
    auto navigation = ui::NavigationController::create(ui::makeViewController<ui::ViewController>());
    window = ui::Window::create();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    return navigation;
}

std::shared_ptr<LoginViewController> openSignIn(MainTabbarController& shell, int tab)
{
    if (tab != 0 && !TouchDriver::tap(*shell.buttonArray()[tab]))
        return nullptr;
    if (!TouchDriver::tap(*shell.buttonArray()[2]))
        return nullptr;
    Clock::advance(1);
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shell.presentedViewController());
    return stack ? std::dynamic_pointer_cast<LoginViewController>(stack->topViewController()) : nullptr;
}

std::shared_ptr<ui::Button> registerButton(LoginViewController& login)
{
    for (const auto& view : login.view()->subviews()) {
        if (auto panel = std::dynamic_pointer_cast<Login_RegView>(view))
            return panel->registBtn();
    }
    return nullptr;
}

bool typeInto(ui::TextField& field, const QString& text)
{
    if (text.isEmpty())
        return true;
    ui::Window* window = field.window();
    if (!window)
        return false;
    TouchDriver::tapAt(*window, field.convertPointToView({10, field.bounds().height() / 2}, nullptr));
    QTest::keyClicks(field.lineEdit(), text);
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
    Clock::advance(1.9);
    QCOMPARE(overlay->superview(), &view);
    Clock::advance(0.6);
    QVERIFY(!overlay->superview());
}

std::shared_ptr<ui::AlertView> onlyVisibleAlert()
{
    const auto alerts = ui::AlertView::visibleAlerts();
    return alerts.size() == 1 ? alerts.front() : nullptr;
}

bool tapAlertButton(const std::shared_ptr<ui::AlertView>& alert, int index)
{
    if (!alert || !alert->buttonAtIndex(index) || !TouchDriver::tap(*alert->buttonAtIndex(index)))
        return false;
    Clock::advance(1);
    return ui::AlertView::visibleAlerts().empty();
}

bool signInDemoUser()
{
    // The reply may come after a timed-out wait; it then lands in state that is still alive.
    auto reply = std::make_shared<std::optional<QVariantMap>>();
    Login_RegisterAPI::appLoginByDic(
        {{"phone", kDemoPhone}, {"password", md5Hex(kDemoPassword)}, {"version", "1.0"}},
        [reply](const QVariant& body) { *reply = body.toMap().value("data").toMap(); });
    if (!QTest::qWaitFor([&] { return reply->has_value(); }) || (*reply)->isEmpty())
        return false;
    signIn(**reply);
    return UserInfoManager::sharedManager().isLogin();
}

} // namespace halverntest
