#pragma once

#include <QString>

namespace platform::services {

// What the messaging application reports back about an earlier request.
struct MessagingResponse {
    int errorCode = 0; // 0 is success
    QString errorText;
};

// Receives what the messaging application hands back through an opened URL. Every callback
// is optional.
class MessagingClientDelegate {
public:
    virtual ~MessagingClientDelegate() = default;
    virtual void didReceiveResponse(const MessagingResponse& response) { Q_UNUSED(response); }
};

} // namespace platform::services
