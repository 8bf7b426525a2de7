#pragma once

#include <QString>

namespace platform::services {

// Settings the analytics reporter starts with; the app fills the shared one at launch.
class AnalyticsConfig {
public:
    static AnalyticsConfig& instance();

    QString appKey() const { return m_appKey; }
    // Recorded as (appKey), masked in the log.
    void setAppKey(const QString& appKey);
    QString channelId() const { return m_channelId; }
    // Recorded as (channelId).
    void setChannelId(const QString& channelId);

    void reset();

private:
    QString m_appKey;
    QString m_channelId;
};

} // namespace platform::services
