#include "account/PasswordTwoViewController.h"

#include "account/AccountForms.h"
#include "account/AccountMessage.h"
#include "account/AccountReply.h"
#include "account/AutoSignIn.h"
#include "account/CommenView.h"
#include "account/ScreenAction.h"
#include "net/Login_RegisterAPI.h"
#include "platform/ui/TextField.h"
#include "util/Md5.h"

void PasswordTwoViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initView();
}

void PasswordTwoViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void PasswordTwoViewController::initView()
{
    setTitle(QStringLiteral("找回密码"));
    m_common = AccountForms::passwordStep();
    wireScreenAction(*m_common->confirmBtn(), std::weak_ptr<PasswordTwoViewController>(sharedAs<PasswordTwoViewController>()), &PasswordTwoViewController::psdDown);
    view()->addSubview(m_common);
}

void PasswordTwoViewController::psdDown()
{
    const QString password = m_common->firstTF()->text();
    if (password != m_common->secondTF()->text() || password.size() <= 5) {
        AccountMessage::show(*view(), kPasswordRuleText);
        return;
    }
    QVariantMap parameters = m_info;
    parameters.insert(QStringLiteral("password"), md5(password));
    // The request keeps the screen's work alive until its reply: a user who leaves the screen
    // meanwhile is still signed in once the account is made.
    const std::shared_ptr<PasswordTwoViewController> self = sharedAs<PasswordTwoViewController>();
    Login_RegisterAPI::appChangpwdByDic(parameters, [self, parameters](const QVariant& reply) { self->replied(reply, parameters); });
}

void PasswordTwoViewController::replied(const QVariant& reply, const QVariantMap& parameters)
{
    if (!AccountReply::accepted(reply)) {
        AccountMessage::show(*view(), AccountReply::refusalText(reply));
        return;
    }
    // The reset already answers with the user; the session is told only after the sign-in.
    AccountReply::storeData(reply);
    AutoSignIn::queue(shared_from_this(), parameters);
}
