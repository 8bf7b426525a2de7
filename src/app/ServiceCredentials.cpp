/*
 * Supplies each outside service's registration value from its own environment variable, and falls
 * back to the compiled-in default when that variable is unset or empty.
 */
#include "app/ServiceCredentials.h"

namespace {

QString setting(const char* variable, const char* fallback)
{
    // qEnvironmentVariable returns an empty string both for an unset and for an empty variable, so
    // either case returns the fallback, read as Latin-1.
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

QString ServiceCredentials::messagingAppId() { return setting("HALVERN_MESSAGING_APP_ID", "wxbd629e967bff804b"); }
QString ServiceCredentials::analyticsAppKey() { return setting("HALVERN_ANALYTICS_APP_KEY", "5f881b4e3be2aae22be5f039"); }
QString ServiceCredentials::pushAppId() { return setting("HALVERN_PUSH_APP_ID", "Hq4Qt1XpI6uN6sT2fI8wA"); }
QString ServiceCredentials::pushAppKey() { return setting("HALVERN_PUSH_APP_KEY", "Bk7Ap7Fs9Sy8Xf1Ow6Yf9J"); }
QString ServiceCredentials::pushAppSecret() { return setting("HALVERN_PUSH_APP_SECRET", "Cw2Gl9Ix4Pq8Qs8Bp4Je3G"); }
QString ServiceCredentials::chatAppKey() { return setting("HALVERN_CHAT_APP_KEY", "9ed8c4b7f0fce179af2af2a292eaa124"); }
