#include "account/AutoSignIn.h"

#include "account/AccountMessage.h"
#include "account/AccountReply.h"
#include "app/MainTabbarController.h"
#include "model/UserInfoManager.h"
#include "net/Login_RegisterAPI.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/ViewController.h"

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
    screen.presentViewController(MainTabbarController::create(), true);
}

} // namespace

void AutoSignIn::queue(const std::shared_ptr<ui::ViewController>& screen, const QVariantMap& parameters)
{
    // Held until the sign-in's reply, so that leaving the screen meanwhile does not lose it.
    platform::MainQueue::async([screen, parameters] {
        Login_RegisterAPI::appLoginByDic(parameters, [screen](const QVariant& reply) { signInReplied(*screen, reply); });
    });
}
