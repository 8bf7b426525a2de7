#pragma once

namespace platform::services {

// A position on the earth in degrees, with its horizontal accuracy in metres.
struct Location {
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = 0;
};

} // namespace platform::services
