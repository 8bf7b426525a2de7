/*
 * Runs the first step of a password reset on the shared code form. Its code button asks for a
 * reset code for the number. Its next button carries the number and code to the password step,
 * which is pushed on the same navigation stack.
 */
#include "account/PasswordViewController.h"

#include "account/AccountForms.h"
#include "account/AccountMessage.h"
#include "account/CommenView.h"
#include "account/ScreenAction.h"
#include "account/SmsCodeRequest.h"
#include "account/PasswordTwoViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

void PasswordViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initView();
}

void PasswordViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void PasswordViewController::initView()
{
    setTitle(QStringLiteral("找回密码"));
    m_common = AccountForms::codeStep();
    // Both buttons hold the screen weakly, so a tap after the screen is gone does nothing.
    const std::weak_ptr<PasswordViewController> weakSelf = sharedAs<PasswordViewController>();
    wireScreenAction(*m_common->subBtn(), weakSelf, &PasswordViewController::sendYanzheng);
    wireScreenAction(*m_common->confirmBtn(), weakSelf, &PasswordViewController::nextSetup);
    view()->addSubview(m_common);
}

void PasswordViewController::sendYanzheng()
{
    SmsCodeRequest::send(*this, *m_common, SmsCodeRequest::kResetType, kSendFailedText);
}

void PasswordViewController::nextSetup()
{
    // The number is tested only before a code is requested; the next step's request judges it.
    const QString phone = m_common->firstTF()->text();
    const QString vcode = m_common->secondTF()->text();
    // Only emptiness is checked here, so a field holding just spaces passes.
    if (phone.isEmpty() || vcode.isEmpty()) {
        AccountMessage::show(*view(), kEmptyFieldsText);
        return;
    }
    auto next = ui::makeViewController<PasswordTwoViewController>();
    next->setInfo({{QStringLiteral("phone"), phone}, {QStringLiteral("vcode"), vcode}});
    // Without a navigation stack the next step is built but never shown.
    if (auto navigation = navigationController())
        navigation->pushViewController(next, true);
}
