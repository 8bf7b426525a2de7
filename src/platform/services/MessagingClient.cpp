/*
 * Holds the process-wide messaging client state: the registered app id, whether a messaging
 * application counts as available, and the accepted share requests. Every public call first
 * records itself in ServiceCallLog. registerApp must set an app id before handleOpenURL or sendReq
 * can succeed. sendReq keeps only requests that refusalReason lets through, and handleOpenURL
 * turns a response URL into a MessagingResponse for the delegate.
 */
#include "platform/services/MessagingClient.h"

#include "platform/foundation/Log.h"
#include "platform/services/ServiceCallLog.h"

#include <QUrlQuery>

namespace platform::services {

namespace {
const QString kService = QStringLiteral("messaging");
} // namespace

MessagingClient& MessagingClient::shared()
{
    static MessagingClient client;
    return client;
}

bool MessagingClient::registerApp(const QString& appId)
{
    // The call is recorded before the check, so refused ids also appear in the call log.
    ServiceCallLog::instance().record(kService, QStringLiteral("registerApp"), {appId});
    if (appId.isEmpty()) {
        qCWarning(lcServices) << "messaging: refusing to register an empty app id";
        return false;
    }
    m_appId = appId;
    return true;
}

bool MessagingClient::handleOpenURL(const QUrl& url,
                                    const std::weak_ptr<MessagingClientDelegate>& delegate)
{
    ServiceCallLog::instance().record(kService, QStringLiteral("handleOpenURL"),
                                      {url.toString()});
    if (m_appId.isEmpty() || url.scheme().compare(m_appId, Qt::CaseInsensitive) != 0)
        return false;
    if (url.host() != QLatin1String("response") || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return false;

    const QUrlQuery query(url);
    bool numeric = false;
    MessagingResponse response;
    // A missing or non-integer errCode makes toInt fail, so the URL is rejected and the delegate
    // hears nothing. "errCode=-2" parses as -2.
    response.errorCode = query.queryItemValue(QStringLiteral("errCode")).toInt(&numeric);
    if (!numeric)
        return false;
    response.errorText = query.queryItemValue(QStringLiteral("errStr"), QUrl::FullyDecoded);

    // A delegate that is already gone gets nothing, yet the URL still counts as handled.
    if (auto target = delegate.lock())
        target->didReceiveResponse(response);
    return true;
}

bool MessagingClient::sendReq(const SendMessageRequest& request)
{
    const MediaMessage& media = request.message;
    ServiceCallLog::instance().record(
        kService, QStringLiteral("sendReq"),
        {request.bText ? QStringLiteral("1") : QStringLiteral("0"), QString::number(request.scene),
         request.bText ? request.text : media.title, request.bText ? QString() : media.description,
         QString::number(request.bText ? 0 : media.thumbData.size()),
         request.bText ? QString() : media.mediaObject.webpageUrl});

    const QString reason = refusalReason(request);
    if (!reason.isEmpty()) {
        qCWarning(lcServices).noquote() << "messaging: send refused:" << reason;
        return false;
    }
    m_sent.append(request);
    return true;
}

// Checks run in order and the first failure wins. A text request returns after its text check, so
// its media message is never inspected.
QString MessagingClient::refusalReason(const SendMessageRequest& request) const
{
    if (m_appId.isEmpty())
        return QStringLiteral("no app id registered");
    if (!m_applicationAvailable)
        return QStringLiteral("no messaging application on this machine");
    if (request.scene != SceneSession && request.scene != SceneTimeline)
        return QStringLiteral("unknown scene %1").arg(request.scene);
    if (request.bText)
        return request.text.isEmpty() ? QStringLiteral("empty text") : QString();
    if (request.message.mediaObject.webpageUrl.isEmpty())
        return QStringLiteral("media message without a page URL");
    // A thumbnail of exactly MaxThumbBytes (32768 bytes) is still accepted.
    if (request.message.thumbData.size() > MediaMessage::MaxThumbBytes)
        return QStringLiteral("thumbnail of %1 bytes is over the limit").arg(request.message.thumbData.size());
    return {};
}

void MessagingClient::reset()
{
    m_appId.clear();
    m_applicationAvailable = false;
    m_sent.clear();
}

} // namespace platform::services
