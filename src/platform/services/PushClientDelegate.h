/*
 * Declares the callbacks through which the push client reports registration, errors and delivered
 * payloads. All three are pure virtual, so every implementer must handle each one.
 */
#pragma once

#include <QByteArray>
#include <QString>

namespace platform::services {

// Receives the push client's reports, on the main thread.
class PushClientDelegate {
public:
    virtual ~PushClientDelegate() = default;
    virtual void pushClientDidRegisterClient(const QString& clientId) = 0;
    virtual void pushClientDidOccurError(const QString& localizedDescription) = 0;
    virtual void pushClientDidReceivePayloadData(const QByteArray& payload, const QString& taskId,
                                                 const QString& msgId, bool offLine,
                                                 const QString& appId) = 0;
};

} // namespace platform::services
