#include "account/AutoSignIn.h"

#include "account/AccountMessage.h"
#include "account/AccountReply.h"
#include "app/MainTabbarController.h"
#include "model/UserInfoManager.h"
#include "net/Login_RegisterAPI.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

void signInReplied(ui::ViewController& screen, const QVariant& reply)
{
    if (!AccountReply::accepted(reply)) {
        // Registered (or reset) all the same; the user can still sign in by hand.
        const QString msg = AccountReply::message(reply);
        qCInfo(lcAccount).noquote() << QStringLiteral("automatic sign-in refused: %1").arg(msg);
        if (!msg.isEmpty())
            AccountMessage::show(*screen.view(), msg);
        return;
    }
    AccountReply::storeData(reply);
    UserInfoManager::sharedManager().login();
    // The user may have left the screen while the request was out: the shell then goes over
    // whatever stands on top of the window now.
    std::shared_ptr<ui::ViewController> presenter = screen.shared_from_this();
    if (ui::View* view = screen.viewIfLoaded(); !view || !view->window()) {
        const auto window = ui::Window::keyWindow();
        presenter = window ? ui::Presentation::topmostOn(*window) : nullptr;
    }
    if (presenter)
        presenter->presentNewViewController([] { return MainTabbarController::create(); }, true);
}

} // namespace

void AutoSignIn::queue(const std::shared_ptr<ui::ViewController>& screen, const QVariantMap& parameters)
{
    // Held until the sign-in's reply, so that leaving the screen meanwhile does not lose it.
    platform::MainQueue::async([screen, parameters] {
        Login_RegisterAPI::appLoginByDic(parameters, [screen](const QVariant& reply) { signInReplied(*screen, reply); });
    });
}
