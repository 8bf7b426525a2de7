/*
 * Keeps the process-wide analytics settings in one function-local instance; each setter records
 * its call before storing the value.
 */
#include "platform/services/AnalyticsConfig.h"

#include "platform/services/ServiceCallLog.h"

namespace platform::services {

AnalyticsConfig& AnalyticsConfig::instance()
{
    static AnalyticsConfig config;
    return config;
}

void AnalyticsConfig::setAppKey(const QString& appKey)
{
    // Unlike setChannelId, this call passes {0}, which matches the header's note that the key is
    // masked.
    ServiceCallLog::instance().record(QStringLiteral("analytics"), QStringLiteral("setAppKey"),
                                      {appKey}, {0});
    m_appKey = appKey;
}

void AnalyticsConfig::setChannelId(const QString& channelId)
{
    ServiceCallLog::instance().record(QStringLiteral("analytics"), QStringLiteral("setChannelId"),
                                      {channelId});
    m_channelId = channelId;
}

void AnalyticsConfig::reset()
{
    // Clears both values without recording a call.
    m_appKey.clear();
    m_channelId.clear();
}

} // namespace platform::services
