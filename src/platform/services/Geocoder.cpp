/*
 * Answers reverse-geocoding requests from one shared StandIn record that tests set, and logs each
 * requested location. Each request decides its answer at once and delivers it through the main
 * queue. The geocoder stays alive, and counted as pending, until then.
 */
#include "platform/services/Geocoder.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

namespace platform::services {

namespace {

struct StandIn {
    std::optional<std::vector<Placemark>> placemarks;
    std::optional<ServiceError> error;
    std::vector<Location> requested;
};

StandIn& standIn()
{
    static StandIn state;
    return state;
}

} // namespace

std::shared_ptr<Geocoder> Geocoder::create() { return std::make_shared<Geocoder>(); }

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion)
{
    standIn().requested.push_back(location);
    ++m_pending;
    // The answer is decided now, as a service would take the request as it stands.
    std::vector<Placemark> placemarks;
    std::optional<ServiceError> error;
    if (standIn().placemarks) {
        placemarks = *standIn().placemarks;
        error = standIn().error;
    } else {
        // With no placemarks and no error set, the answer is an empty list and the error code
        // kErrorNoResult.
        error = standIn().error.value_or(ServiceError{kErrorDomain, kErrorNoResult, {}});
    }
    qCInfo(lcServices) << "geocoder: reverse geocoding asked";
    // Needs the geocoder to be owned by a shared_ptr, as create makes it.
    auto self = shared_from_this();
    MainQueue::async([self, placemarks, error, completion = std::move(completion)] {
        // Decremented before the completion runs, so inside it isGeocoding counts only other
        // requests.
        --self->m_pending;
        if (completion)
            completion(placemarks, error);
    });
}

void Geocoder::setSimulatedPlacemarks(std::optional<std::vector<Placemark>> placemarks)
{
    standIn().placemarks = std::move(placemarks);
}

void Geocoder::setSimulatedError(std::optional<ServiceError> error) { standIn().error = std::move(error); }

void Geocoder::resetStandIn() { standIn() = StandIn{}; }

std::vector<Location> Geocoder::requestedLocations() { return standIn().requested; }

} // namespace platform::services
