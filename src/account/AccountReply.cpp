/*
 * Reads the reply envelope through the JSON helpers. Each method first views the reply as an
 * object, so a reply that is no object finds none of its keys.
 */
#include "account/AccountReply.h"

#include "model/UserInfoManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

bool AccountReply::accepted(const QVariant& reply)
{
    return platform::json::integerValue(platform::json::objectValue(reply).value(QStringLiteral("status"))) == 1;
}

QString AccountReply::message(const QVariant& reply)
{
    return platform::json::textValue(platform::json::objectValue(reply).value(QStringLiteral("msg")));
}

QString AccountReply::refusalText(const QVariant& reply)
{
    const QString msg = message(reply);
    return msg.isEmpty() ? kGeneralFailureText : msg;
}

void AccountReply::storeData(const QVariant& reply)
{
    const QVariantMap envelope = platform::json::objectValue(reply);
    // Without "data" the stored record is left as it was, not cleared.
    if (envelope.contains(QStringLiteral("data")))
        platform::UserDefaults::standard().setObject(envelope.value(QStringLiteral("data")),
                                                     UserInfoManager::kUserMessageKey);
}
