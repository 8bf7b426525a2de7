/*
 * Sends the request for an SMS code. The number is tested locally first, then sent with its type
 * and a fixed version. An accepted reply starts the code button's one-minute count-down, and a
 * refused one shows the caller's failure text.
 */
#include "account/SmsCodeRequest.h"

#include "account/AccountMessage.h"
#include "account/AccountReply.h"
#include "account/CommenView.h"
#include "net/Login_RegisterAPI.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCountDown.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "util/ZhengZePanDuan.h"

void SmsCodeRequest::send(ui::ViewController& screen, CommenView& form, const QString& type, const QString& failedText)
{
    const QString phone = form.firstTF()->text();
    // A number that fails the test sends nothing and starts no count-down.
    if (!ZhengZePanDuan::checkTelNumber(phone)) {
        AccountMessage::show(*screen.view(), kBadNumberText);
        return;
    }
    const QVariantMap parameters{{QStringLiteral("phone"), phone},
                                 {QStringLiteral("type"), type},
                                 {QStringLiteral("version"), QStringLiteral("1.0")}};
    // The button lives as long as its form; the count-down then keeps it for its minute.
    const std::weak_ptr<ui::ViewController> weakScreen = screen.shared_from_this();
    const std::weak_ptr<ui::Button> weakButton = form.subBtn();
    Login_RegisterAPI::appSendMessageByDic(parameters, [weakScreen, weakButton, failedText](const QVariant& reply) {
        // The status is logged for every reply, accepted or not.
        const QVariant status = platform::json::objectValue(reply).value(QStringLiteral("status"));
        qCInfo(lcAccount).noquote() << platform::json::textValue(status);
        if (AccountReply::accepted(reply)) {
            // A second accepted reply restarts the count-down; the button still ends enabled.
            if (auto button = weakButton.lock()) {
                ui::setCountDownFormat(*button, kCountDownFormat);
                ui::countDownWithTimeInterval(*button, kCountDownSeconds);
            }
            return;
        }
        // failedText was copied into the callback, so it outlives the caller's string.
        if (auto screen = weakScreen.lock())
            AccountMessage::show(*screen->view(), failedText);
    });
}
