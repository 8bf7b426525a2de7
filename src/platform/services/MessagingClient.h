#pragma once

#include "platform/services/MessagingClientDelegate.h"
#include "platform/services/SendMessageRequest.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

namespace platform::services {

// Client of the messaging application: registers the app id, reads the URLs the messaging
// application opens this app with, and hands share requests to it.
//
// Does not reach: any messaging application or its servers. None is installed on this
// machine, so sends are refused unless a test marks the application available; accepted
// requests are kept in memory and logged, and nothing leaves the machine.
//
// URLs handed back take the form "<appId>://response?errCode=<integer>[&errStr=<text>]": the
// scheme is the registered app id (case-insensitive), and the response goes to the delegate.
class MessagingClient {
public:
    static MessagingClient& shared();

    // Recorded as (appId). False for an empty id.
    bool registerApp(const QString& appId);
    QString registeredAppId() const { return m_appId; }

    // Recorded as (url). True only for a response URL of the registered app id.
    bool handleOpenURL(const QUrl& url, const std::weak_ptr<MessagingClientDelegate>& delegate);

    // Recorded as (bText, scene, title or text, description, thumbnail byte count, page URL).
    // False, with the reason logged, when nothing is registered, no messaging application is
    // available, or the request is incomplete or over the thumbnail limit.
    bool sendReq(const SendMessageRequest& request);

    // Whether a messaging application is there to take requests (never, unless a test says so).
    bool isApplicationAvailable() const { return m_applicationAvailable; }
    void setApplicationAvailable(bool available) { m_applicationAvailable = available; }

    // Requests the messaging application accepted, oldest first.
    QList<SendMessageRequest> sentRequests() const { return m_sent; }

    // Back to a freshly started process.
    void reset();

private:
    MessagingClient() = default;
    QString refusalReason(const SendMessageRequest& request) const;

    QString m_appId;
    bool m_applicationAvailable = false;
    QList<SendMessageRequest> m_sent;
};

} // namespace platform::services
