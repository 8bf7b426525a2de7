/*
 * Runs the password step of registration. Once both entries agree and meet the length rule, the
 * first step's number and code plus the hashed password go to the register request. An accepted
 * reply hands those same parameters to the automatic sign-in.
 */
#include "account/RegisterTwoViewController.h"

#include "account/AccountForms.h"
#include "account/AccountMessage.h"
#include "account/AccountReply.h"
#include "account/AutoSignIn.h"
#include "account/CommenView.h"
#include "account/ScreenAction.h"
#include "net/Login_RegisterAPI.h"
#include "platform/ui/TextField.h"
#include "util/Md5.h"

void RegisterTwoViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initView();
}

void RegisterTwoViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void RegisterTwoViewController::initView()
{
    setTitle(QStringLiteral("注册"));
    m_common = AccountForms::passwordStep();
    wireScreenAction(*m_common->confirmBtn(), std::weak_ptr<RegisterTwoViewController>(sharedAs<RegisterTwoViewController>()), &RegisterTwoViewController::regist);
    view()->addSubview(m_common);
}

void RegisterTwoViewController::regist()
{
    const QString password = m_common->firstTF()->text();
    // Six code units is the shortest password accepted: "abc12" fails with five, and a mismatch
    // fails whatever its length.
    if (password != m_common->secondTF()->text() || password.size() <= 5) {
        AccountMessage::show(*view(), kPasswordRuleText);
        return;
    }
    QVariantMap parameters = m_info;
    // Only the hash travels, and this same map, hash included, is what the sign-in later receives.
    parameters.insert(QStringLiteral("password"), md5(password));
    // The request keeps the screen's work alive until its reply: a user who leaves the screen
    // meanwhile is still signed in once the account is made.
    const std::shared_ptr<RegisterTwoViewController> self = sharedAs<RegisterTwoViewController>();
    Login_RegisterAPI::appRegisterByDic(parameters, [self, parameters](const QVariant& reply) { self->replied(reply, parameters); });
}

void RegisterTwoViewController::replied(const QVariant& reply, const QVariantMap& parameters)
{
    // A refusal shows the back end's own text and leaves the screen as it was.
    if (!AccountReply::accepted(reply)) {
        AccountMessage::show(*view(), AccountReply::refusalText(reply));
        return;
    }
    AutoSignIn::queue(shared_from_this(), parameters);
}
