/*
 * Runs the first step of registration on the shared code form. The code button asks for a
 * registration code for the number. The next button passes the number and code to the password
 * step, pushed onto the same stack.
 */
#include "account/RegisterViewController.h"

#include "account/AccountForms.h"
#include "account/AccountMessage.h"
#include "account/CommenView.h"
#include "account/ScreenAction.h"
#include "account/SmsCodeRequest.h"
#include "account/RegisterTwoViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

void RegisterViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initView();
}

void RegisterViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void RegisterViewController::initView()
{
    setTitle(QStringLiteral("注册"));
    m_common = AccountForms::codeStep();
    // The buttons keep only a weak hold, so they never keep a closed screen alive.
    const std::weak_ptr<RegisterViewController> weakSelf = sharedAs<RegisterViewController>();
    wireScreenAction(*m_common->subBtn(), weakSelf, &RegisterViewController::sendYanzheng);
    wireScreenAction(*m_common->confirmBtn(), weakSelf, &RegisterViewController::nextSetup);
    view()->addSubview(m_common);
}

void RegisterViewController::sendYanzheng()
{
    SmsCodeRequest::send(*this, *m_common, SmsCodeRequest::kRegistrationType, kSendFailedText);
}

void RegisterViewController::nextSetup()
{
    // The number is tested only before a code is requested; the next step's request judges it.
    const QString phone = m_common->firstTF()->text();
    const QString vcode = m_common->secondTF()->text();
    // Either field being empty stops here with one message; the contents are not otherwise
    // checked.
    if (phone.isEmpty() || vcode.isEmpty()) {
        AccountMessage::show(*view(), kEmptyFieldsText);
        return;
    }
    auto next = ui::makeViewController<RegisterTwoViewController>();
    next->setInfo({{QStringLiteral("phone"), phone}, {QStringLiteral("vcode"), vcode}});
    // With no navigation stack the password step is built but not shown.
    if (auto navigation = navigationController())
        navigation->pushViewController(next, true);
}
