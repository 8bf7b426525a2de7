/*
 * Keeps whether analytics has started, and with which settings, in one function-local optional
 * that startWithConfigure fills and reset empties.
 */
#include "platform/services/AnalyticsReporter.h"

#include "platform/foundation/Log.h"
#include "platform/services/ServiceCallLog.h"

#include <optional>

namespace platform::services {

namespace {
std::optional<AnalyticsConfig>& started()
{
    static std::optional<AnalyticsConfig> config;
    return config;
}
} // namespace

bool AnalyticsReporter::startWithConfigure(const AnalyticsConfig& config)
{
    // Recorded before the check, so a refused start still shows in the call log.
    ServiceCallLog::instance().record(QStringLiteral("analytics"), QStringLiteral("startWithConfigure"),
                                      {config.appKey(), config.channelId()}, {0});
    if (config.appKey().isEmpty()) {
        qCWarning(lcServices) << "analytics: not started, the configuration has no app key";
        // A refused start leaves an earlier successful start, and its settings, in place.
        return false;
    }
    // Stored as a copy, so later changes to the shared AnalyticsConfig leave startedConfig
    // unchanged.
    started() = config;
    return true;
}

bool AnalyticsReporter::isStarted() { return started().has_value(); }

AnalyticsConfig AnalyticsReporter::startedConfig() { return started().value_or(AnalyticsConfig()); }

void AnalyticsReporter::reset() { started().reset(); }

} // namespace platform::services
