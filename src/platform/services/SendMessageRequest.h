#pragma once

#include "platform/services/MediaMessage.h"

#include <QString>

namespace platform::services {

// Where the messaging application posts a shared message.
enum Scene : int {
    SceneSession = 0,  // a chat chosen by the user
    SceneTimeline = 1, // the user's timeline
};

// A share handed to the messaging application: either plain text or a media message.
struct SendMessageRequest {
    bool bText = false;
    QString text;         // used when bText is set
    int scene = SceneSession;
    MediaMessage message; // used when bText is not set
};

} // namespace platform::services
