#pragma once

#include "platform/services/AnalyticsConfig.h"

namespace platform::services {

// Usage-analytics reporter: started once at launch with the app key and channel.
//
// Does not reach: any analytics service. Starting is recorded and logged; no usage data is
// gathered, stored or sent.
class AnalyticsReporter {
public:
    // Recorded as (appKey, channelId), the key masked in the log. False, and not started, when
    // the configuration has no app key.
    static bool startWithConfigure(const AnalyticsConfig& config);

    static bool isStarted();
    // The configuration of the last successful start.
    static AnalyticsConfig startedConfig();

    static void reset();
};

} // namespace platform::services
