#pragma once

#include <QString>

// The credentials the outside service clients are registered with. Each is a setting: an
// environment variable when set, else the compiled-in default.
struct ServiceCredentials {
    static QString messagingAppId();   // HALVERN_MESSAGING_APP_ID
    static QString analyticsAppKey();  // HALVERN_ANALYTICS_APP_KEY
    static QString pushAppId();        // HALVERN_PUSH_APP_ID
    static QString pushAppKey();       // HALVERN_PUSH_APP_KEY
    static QString pushAppSecret();    // HALVERN_PUSH_APP_SECRET
    static QString chatAppKey();       // HALVERN_CHAT_APP_KEY

    static inline const QString analyticsChannel = QStringLiteral("App Store");
};
