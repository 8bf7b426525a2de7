/*
 * Keeps the push client's process-wide state: app id, derived client id, device token and
 * delegate. startWithAppId sets or clears the app id, which isStarted reads. deliverPayload and
 * deliverError drop their input and sendFeedbackMessage returns false until it is set. Every
 * report goes through notifyDelegate, which posts it to the main queue tagged with the current
 * generation, so reset's increment drops queued reports.
 */
#include "platform/services/PushClient.h"

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/services/ServiceCallLog.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace platform::services {

namespace {

const QString kService = QStringLiteral("push");

// Stable for one app id in one app home, as an installation keeps its id between runs.
QString clientIdFor(const QString& appId)
{
    // For example, app id "x" and home "/h" hash "x|/h" to 32 hex characters. Changing either part
    // changes the id.
    const QByteArray seed = (appId + QLatin1Char('|') + AppHome::path()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex());
}

} // namespace

PushClient& PushClient::shared()
{
    static PushClient client;
    return client;
}

void PushClient::startWithAppId(const QString& appId, const QString& appKey,
                                const QString& appSecret,
                                const std::weak_ptr<PushClientDelegate>& delegate)
{
    // Indices 1 and 2 mask the key and the secret in the log line only. The stored entry keeps
    // them.
    ServiceCallLog::instance().record(kService, QStringLiteral("startWithAppId"),
                                      {appId, appKey, appSecret}, {1, 2});
    // The delegate is replaced even when the credentials are refused, so the error goes to the new
    // one.
    m_delegate = delegate;
    if (appId.isEmpty() || appKey.isEmpty() || appSecret.isEmpty()) {
        // A refused start also undoes an earlier successful one, leaving the client not started.
        m_appId.clear();
        m_clientId.clear();
        notifyDelegate([](PushClientDelegate& d) {
            d.pushClientDidOccurError(QStringLiteral("The app id, key and secret are all required."));
        });
        return;
    }
    m_appId = appId;
    m_clientId = clientIdFor(appId);
    notifyDelegate([id = m_clientId](PushClientDelegate& d) { d.pushClientDidRegisterClient(id); });
}

bool PushClient::registerDeviceToken(const QString& token)
{
    ServiceCallLog::instance().record(kService, QStringLiteral("registerDeviceToken"), {token});
    // The anchored pattern with + rejects an empty token as well as any non-hex character.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]+$"));
    if (!hex.match(token).hasMatch()) {
        qCWarning(lcServices) << "push: device token is not hexadecimal text";
        return false;
    }
    m_deviceToken = token;
    return true;
}

void PushClient::resume()
{
    ServiceCallLog::instance().record(kService, QStringLiteral("resume"));
}

bool PushClient::sendFeedbackMessage(int actionId, const QString& taskId, const QString& msgId)
{
    ServiceCallLog::instance().record(kService, QStringLiteral("sendFeedbackMessage"),
                                      {QString::number(actionId), taskId, msgId});
    // Nothing is sent. The result only says whether startWithAppId succeeded.
    return isStarted();
}

void PushClient::deliverPayload(const QByteArray& payload, const QString& taskId,
                                const QString& msgId, bool offLine)
{
    if (!isStarted()) {
        qCWarning(lcServices) << "push: payload dropped, the client was not started";
        return;
    }
    notifyDelegate([=, appId = m_appId](PushClientDelegate& d) {
        d.pushClientDidReceivePayloadData(payload, taskId, msgId, offLine, appId);
    });
}

void PushClient::deliverError(const QString& localizedDescription)
{
    if (!isStarted()) {
        qCWarning(lcServices) << "push: error dropped, the client was not started";
        return;
    }
    notifyDelegate([localizedDescription](PushClientDelegate& d) {
        d.pushClientDidOccurError(localizedDescription);
    });
}

void PushClient::notifyDelegate(std::function<void(PushClientDelegate&)> report)
{
    // A delegate that went away before the report runs gets nothing, and nothing queued
    // before a reset arrives after it.
    MainQueue::async([this, generation = m_generation, target = m_delegate,
                      report = std::move(report)] {
        if (generation != m_generation)
            return;
        // The target is the delegate set when the report was posted, not whichever is set when it
        // runs.
        if (auto delegate = target.lock())
            report(*delegate);
    });
}

void PushClient::reset()
{
    ++m_generation;
    m_appId.clear();
    m_clientId.clear();
    m_deviceToken.clear();
    m_delegate.reset();
}

} // namespace platform::services
