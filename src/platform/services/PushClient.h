#pragma once

#include "platform/services/PushClientDelegate.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace platform::services {

// Client of the push-notification service: starts with the app's credentials, takes the device
// token, resumes on background fetch and acknowledges delivered payloads. Reports reach the
// delegate asynchronously on the main queue.
//
// Does not reach: any push service. Nothing is sent and no connection is made; the client id
// is derived locally from the app id and the app home, and payloads or errors arrive only when
// a test injects them with deliverPayload / deliverError.
class PushClient {
public:
    static PushClient& shared();

    // Recorded as (appId, appKey, appSecret); key and secret are masked in the log. Reports the
    // client id to the delegate, or an error when a credential is missing.
    void startWithAppId(const QString& appId, const QString& appKey, const QString& appSecret,
                        const std::weak_ptr<PushClientDelegate>& delegate);
    // Recorded as (token). False unless the token is non-empty hexadecimal text.
    bool registerDeviceToken(const QString& token);
    // Recorded with no arguments.
    void resume();
    // Recorded as (actionId, taskId, msgId). False when the client was not started.
    bool sendFeedbackMessage(int actionId, const QString& taskId, const QString& msgId);

    bool isStarted() const { return !m_appId.isEmpty(); }
    QString appId() const { return m_appId; }
    QString deviceToken() const { return m_deviceToken; }
    // The id reported to the delegate; empty until started.
    QString clientId() const { return m_clientId; }

    // As the push service would: hand a payload or an error to the delegate (asynchronously).
    // Ignored until the client was started.
    void deliverPayload(const QByteArray& payload, const QString& taskId, const QString& msgId,
                        bool offLine);
    void deliverError(const QString& localizedDescription);

    // Back to a freshly started process; reports still queued are dropped.
    void reset();

private:
    PushClient() = default;
    void notifyDelegate(std::function<void(PushClientDelegate&)> report);

    QString m_appId;
    QString m_clientId;
    QString m_deviceToken;
    std::weak_ptr<PushClientDelegate> m_delegate;
    quint64 m_generation = 0;
};

} // namespace platform::services
