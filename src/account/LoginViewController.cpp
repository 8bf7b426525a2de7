/*
 * Runs the sign-in screen. initView builds the form and the register panel and wires their
 * buttons. login checks the fields and sends the request. loginReplied stores the user, and then
 * either addPendingFavourite or initMainView ends the flow. Every callback holds only a weak
 * pointer to the screen, so replies that arrive after the screen is gone do nothing. The shared
 * token passed along keeps m_signInToken alive until the last handler is destroyed, which blocks a
 * second sign-in meanwhile. initMainView chooses between dismissing and presenting the tab shell
 * from m_isPresent.
 */
#include "account/LoginViewController.h"

#include "account/AccountReply.h"
#include "account/CommenView.h"
#include "account/LgoinModel.h"
#include "account/Login_RegView.h"
#include "account/PasswordViewController.h"
#include "account/RegisterViewController.h"
#include "app/MainTabbarController.h"
#include "model/UserInfoManager.h"
#include "net/Login_RegisterAPI.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/http/SessionClient.h"
#include "platform/kit/DictionaryMapper.h"
#include "platform/kit/GuidePages.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "util/ColorHex.h"
#include "util/Md5.h"

namespace {

const QString kEmptyFieldsText = QStringLiteral("请输入账号密码!");

// Wires a button to a screen action without keeping the screen alive.
void wire(ui::Button& button, const std::weak_ptr<LoginViewController>& screen,
             void (LoginViewController::*action)())
{
    // The action goes through the weak pointer, so a tap after the screen is gone does nothing.
    button.addTarget(
        screen.lock().get(),
        [screen, action](ui::Control&) {
            if (auto self = screen.lock())
                ((*self).*action)();
        },
        ui::ControlEvent::TouchUpInside);
}

} // namespace

void LoginViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initView();
}

void LoginViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void LoginViewController::initView()
{
    setTitle(QStringLiteral("登录"));
    const QVariantMap layout{{QStringLiteral("fristLine"), QStringLiteral("请输入手机号")},
                             {QStringLiteral("fristPic"), QStringLiteral("img13")},
                             {QStringLiteral("secondLine"), QStringLiteral("请输入密码")},
                             {QStringLiteral("secondPic"), QStringLiteral("img14")},
                             {QStringLiteral("buttonTitle"), QStringLiteral("登录")},
                             {QStringLiteral("subTitle"), QStringLiteral("忘记密码")}};
    // subTitle 忘记密码 is the exact text that makes the form add its secondary button below the
    // confirm button.
    m_common = CommenView::initViewWithInfo(kit::DictionaryMapper::objectWithKeyValues<LgoinModel>(layout));

    const std::weak_ptr<LoginViewController> weakSelf = sharedAs<LoginViewController>();
    // This check is needed because the form creates subBtn only for a recognised subTitle.
    if (auto forget = m_common->subBtn())
        wire(*forget, weakSelf, &LoginViewController::forgetPsd);
    view()->addSubview(m_common);
    // The number keeps the phone pad the form gives it.
    m_common->secondTF()->setSecureTextEntry(true);
    wire(*m_common->confirmBtn(), weakSelf, &LoginViewController::login);

    auto panel = std::make_shared<Login_RegView>();
    wire(*panel->registBtn(), weakSelf, &LoginViewController::goToRegist);
    view()->addSubview(panel);

    auto close = ui::BarButtonItem::withImage(ui::Image::imageNamed(QStringLiteral("close")),
                                              ui::BarButtonItem::Style::Plain);
    close->setTarget(this, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->doBack();
    });
    close->setImageInsets({12, 12, 12, 12});
    navigationItem().setLeftBarButtonItem(close);

    // Outside a navigation controller the bar tint is left as it is.
    if (auto navigation = navigationController())
        navigation->navigationBar()->setTintColor(colorWithHexString(QStringLiteral("333333")));
}

void LoginViewController::doBack() { dismissViewControllerAnimated(true); }

void LoginViewController::forgetPsd()
{
    // Both pushes need a navigation controller; without one the tap does nothing.
    if (auto navigation = navigationController())
        navigation->pushViewController(ui::makeViewController<PasswordViewController>(), true);
}

void LoginViewController::goToRegist()
{
    if (auto navigation = navigationController())
        navigation->pushViewController(ui::makeViewController<RegisterViewController>(), true);
}

void LoginViewController::login()
{
    const QString phone = m_common->firstTF()->text();
    const QString password = m_common->secondTF()->text();
    // isEmpty only catches fields with no characters, so a field holding only spaces passes.
    if (phone.isEmpty() || password.isEmpty()) {
        showMessage(kEmptyFieldsText);
        return;
    }
    // One sign-in at a time: the token lives in the request's reply handler (and in the
    // pending favourite's), so it expires when the last of them has ended, however it ended.
    if (!m_signInToken.expired())
        return;
    // The token's content is unused and only its lifetime matters. For example, a sign-in that
    // leads to a favourite keeps the token in both POST handlers until that request ends, so a tap
    // meanwhile returns at the expired() check.
    const auto token = std::make_shared<int>();
    m_signInToken = token;
    // The number goes as typed; the back end is the judge of it.
    const QVariantMap parameters{{QStringLiteral("phone"), phone},
                                 {QStringLiteral("password"), md5(password)},
                                 {QStringLiteral("version"), QStringLiteral("1.0")}};
    const std::weak_ptr<LoginViewController> weakSelf = sharedAs<LoginViewController>();
    // The password goes only as its MD5 digest, and the version is fixed to 1.0. The handler holds
    // the token by value, so releasing the handler ends the guard.
    Login_RegisterAPI::appLoginByDic(parameters, [weakSelf, token](const QVariant& reply) {
        if (auto self = weakSelf.lock())
            self->loginReplied(reply, token);
    });
}

void LoginViewController::loginReplied(const QVariant& reply, const std::shared_ptr<void>& token)
{
    // A body that is no JSON object has no "status" and fails like a refusal.
    if (!AccountReply::accepted(reply)) {
        const QString msg = AccountReply::refusalText(reply);
        showMessage(msg);
        qCInfo(lcAccount).noquote() << QStringLiteral("msg:%1").arg(msg);
        return;
    }
    AccountReply::storeData(reply);
    UserInfoManager::sharedManager().login();

    // An empty m_articleID means no favourite is pending, and the flow ends at once; otherwise the
    // shell waits on the favourite's result.
    if (!m_articleID.isEmpty())
        addPendingFavourite(token);
    else
        initMainView();
}

void LoginViewController::addPendingFavourite(const std::shared_ptr<void>& token)
{
    // userID() is read after storeData and login() have run. referId carries the pending article,
    // and typedef is fixed to "1".
    const QVariantMap parameters{{QStringLiteral("userId"), UserInfoManager::sharedManager().userID()},
                                 {QStringLiteral("referId"), m_articleID},
                                 {QStringLiteral("typedef"), QStringLiteral("1")}};
    const std::weak_ptr<LoginViewController> weakSelf = sharedAs<LoginViewController>();
    // The path is appended straight to the configured base, with no slash in between.
    platform::http::SessionClient::manager()->POST(
        platform::Config::serviceBaseUrl() + QStringLiteral("appservice/collection/v1/add"), parameters, {},
        [weakSelf, token](platform::http::SessionTask&, const QByteArray&) {
            if (auto self = weakSelf.lock())
                self->initMainView();
        },
        [weakSelf, token](platform::http::SessionTask&, const platform::http::NetworkError& error) {
            qCInfo(lcAccount).noquote() << "pending favourite failed:" << error.toString();
            // Signed in all the same; the screen stays so that the user knows and may try again.
            if (auto self = weakSelf.lock())
                self->showMessage(kFavouriteFailedText);
        });
}

void LoginViewController::initMainView()
{
    if (m_isPresent) {
        dismissViewControllerAnimated(true);
        return;
    }
    // The shell is created inside the factory lambda given to presentNewViewController, not before
    // the call.
    presentNewViewController([] { return MainTabbarController::create(); }, true);
}

void LoginViewController::CreateguidePage()
{
    const ui::Color clear = ui::Color::clear();
    kit::GuidePages::showGuide({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                               {QString(), clear, clear, clear});
}

void LoginViewController::showMessage(const QString& text)
{
    // The overlay settings match AccountMessage::show: text only, margin 10, y offset -20, and
    // removal after the two-second hide.
    auto overlay = kit::TextOverlay::showAddedTo(*view(), true);
    overlay->setMode(kit::TextOverlay::Mode::Text);
    overlay->setLabelText(text);
    overlay->setMargin(10);
    overlay->setYOffset(-20);
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->hide(true, 2);
}
