#pragma once

#include "platform/services/Location.h"
#include "platform/services/Placemark.h"
#include "platform/services/ServiceError.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::services {

// Turns a location into placemarks. This machine has no geocoding service, so the answer is a
// stand-in that tests set; with none set, the completion gets no placemark and an error of
// Geocoder::kErrorDomain. The completion runs once, on a later turn of the main queue, and the
// request lives until then even when the caller drops the geocoder.
class Geocoder : public std::enable_shared_from_this<Geocoder> {
public:
    static inline const QString kErrorDomain = QStringLiteral("GeocoderErrorDomain");
    static constexpr int kErrorNoResult = 8;

    using Completion = std::function<void(const std::vector<Placemark>& placemarks,
                                          const std::optional<ServiceError>& error)>;

    static std::shared_ptr<Geocoder> create();

    void reverseGeocodeLocation(const Location& location, Completion completion);
    bool isGeocoding() const { return m_pending > 0; }

    // The stand-in's controls: the placemarks of every answer, or the error of every answer
    // (an empty list and no error answer with neither).
    static void setSimulatedPlacemarks(std::optional<std::vector<Placemark>> placemarks);
    static void setSimulatedError(std::optional<ServiceError> error);
    static void resetStandIn();
    // The locations asked about since the last reset.
    static std::vector<Location> requestedLocations();

private:
    int m_pending = 0;
};

} // namespace platform::services
