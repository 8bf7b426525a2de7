#pragma once

#include "platform/services/Location.h"
#include "platform/services/ServiceError.h"

#include <vector>

namespace platform::services {

class LocationManager;

// What a location manager reports, on the main thread.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // The newest location is the last.
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) = 0;
    virtual void didFailWithError(LocationManager& manager, const ServiceError& error) = 0;
};

} // namespace platform::services
