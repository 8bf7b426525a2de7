/*
 * Simulates location services from one shared StandIn record. It holds whether services are on,
 * the location, the authorization status, the answer a user would give, and weak references to
 * each manager that create made. startUpdatingLocation and setSimulatedLocation queue a report on
 * the main queue. The report gives the delegate either the location or a failure, and gives
 * nothing to a manager that stopped or was dropped first.
 */
#include "platform/services/LocationManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

#include <algorithm>
#include <vector>

namespace platform::services {

namespace {

struct StandIn {
    std::optional<bool> servicesEnabled;  // set by the stand-in's control; else: a source exists
    bool hasSource = false;
    std::optional<Location> location;
    LocationManager::AuthorizationStatus status = LocationManager::AuthorizationStatus::NotDetermined;
    // With no answer set, a request grants the kind of authorization that was asked for.
    LocationManager::AuthorizationStatus answer = LocationManager::AuthorizationStatus::AuthorizedAlways;
    std::vector<std::weak_ptr<LocationManager>> managers;
};

StandIn& standIn()
{
    static StandIn state;
    return state;
}

bool authorized(LocationManager::AuthorizationStatus status)
{
    return status == LocationManager::AuthorizationStatus::AuthorizedAlways
        || status == LocationManager::AuthorizationStatus::AuthorizedWhenInUse;
}

} // namespace

LocationManager::LocationManager() = default;
LocationManager::~LocationManager() = default;

std::shared_ptr<LocationManager> LocationManager::create()
{
    auto manager = std::make_shared<LocationManager>();
    auto& managers = standIn().managers;
    // Expired entries are pruned only when a manager is created.
    std::erase_if(managers, [](const auto& weak) { return weak.expired(); });
    managers.push_back(manager);
    return manager;
}

bool LocationManager::locationServicesEnabled()
{
    // Until set explicitly, services count as on once setSimulatedLocation has been called, even
    // with no location.
    return standIn().servicesEnabled.value_or(standIn().hasSource);
}

LocationManager::AuthorizationStatus LocationManager::authorizationStatus() { return standIn().status; }

void LocationManager::requestAlwaysAuthorization() { requestAuthorization(AuthorizationStatus::AuthorizedAlways); }

void LocationManager::requestWhenInUseAuthorization() { requestAuthorization(AuthorizationStatus::AuthorizedWhenInUse); }

void LocationManager::requestAuthorization(AuthorizationStatus granted)
{
    // The user is asked only while nothing is decided.
    if (standIn().status != AuthorizationStatus::NotDetermined)
        return;
    // For example, the answer AuthorizedAlways with requestWhenInUseAuthorization gives
    // AuthorizedWhenInUse; the answer Denied gives Denied, and later requests change nothing.
    standIn().status = authorized(standIn().answer) ? granted : standIn().answer;
    qCInfo(lcServices) << "location: authorization asked, status" << int(standIn().status);
}

void LocationManager::startUpdatingLocation()
{
    m_updating = true;
    qCInfo(lcServices) << "location: updates started";
    scheduleReport();
}

void LocationManager::stopUpdatingLocation()
{
    if (m_updating)
        qCInfo(lcServices) << "location: updates stopped";
    m_updating = false;
}

void LocationManager::scheduleReport()
{
    // At most one report is queued per manager, however often reports are asked for.
    if (m_reportPending)
        return;
    m_reportPending = true;
    // Weak, so a dropped manager is not kept alive by its queued report.
    std::weak_ptr<LocationManager> weak = weak_from_this();
    MainQueue::async([weak] {
        if (auto self = weak.lock()) {
            self->m_reportPending = false;
            self->report();
        }
    });
}

void LocationManager::report()
{
    if (!m_updating)
        return;
    auto delegate = m_delegate.lock();
    const StandIn& state = standIn();
    const bool enabled = locationServicesEnabled();
    if (!enabled || !authorized(state.status) || !state.location) {
        // Services off answer as a refusal does, as on the phone.
        const bool denied = !enabled || state.status == AuthorizationStatus::Denied
            || state.status == AuthorizationStatus::Restricted;
        // An undetermined status or a missing location fails with kErrorLocationUnknown but keeps
        // updating, so a later setSimulatedLocation still brings a report.
        ServiceError error{kErrorDomain, denied ? kErrorDenied : kErrorLocationUnknown, {}};
        qCInfo(lcServices) << "location: failed" << error;
        // A refusal stops updates, so startUpdatingLocation must be called again after access is
        // granted.
        if (denied)
            m_updating = false;
        if (delegate)
            delegate->didFailWithError(*this, error);
        return;
    }
    // The delegate gets a one-element list; with no delegate, the location is still kept in
    // m_last.
    m_last = state.location;
    qCInfo(lcServices) << "location: update";
    if (delegate)
        delegate->didUpdateLocations(*this, {*m_last});
}

void LocationManager::setLocationServicesEnabled(bool enabled) { standIn().servicesEnabled = enabled; }

void LocationManager::setSimulatedLocation(std::optional<Location> location)
{
    standIn().location = location;
    // Passing no location still marks a source as present, which turns services on unless they
    // were set otherwise.
    standIn().hasSource = true;
    for (const auto& weak : standIn().managers) {
        if (auto manager = weak.lock(); manager && manager->m_updating)
            manager->scheduleReport();
    }
}

void LocationManager::setUserAnswer(AuthorizationStatus status) { standIn().answer = status; }

void LocationManager::resetStandIn()
{
    // Also forgets every registered manager, so existing managers no longer get reports from
    // setSimulatedLocation, and liveManagerCount starts again at 0.
    standIn() = StandIn{};
}

int LocationManager::liveManagerCount()
{
    return int(std::count_if(standIn().managers.begin(), standIn().managers.end(),
                             [](const auto& weak) { return !weak.expired(); }));
}

} // namespace platform::services
