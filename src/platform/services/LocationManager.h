#pragma once

#include "platform/services/LocationManagerDelegate.h"

#include <memory>
#include <optional>

namespace platform::services {

// The device's location service. This machine has no position source of its own; the position
// comes from a stand-in source that tests (or the run command) install with
// setSimulatedLocation: while updating, a manager reports that position to its delegate on a
// later turn of the main queue, and again whenever it changes. While the source knows no
// position it reports LocationManager::kErrorDomain code kErrorLocationUnknown; when the user
// denied access, code kErrorDenied. With no source at all, location services count as
// unavailable, as on a phone with them switched off: locationServicesEnabled() is false and a
// manager started anyway fails with kErrorDenied.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    enum class AuthorizationStatus { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };
    static inline const QString kErrorDomain = QStringLiteral("LocationErrorDomain");
    static constexpr int kErrorLocationUnknown = 0;
    static constexpr int kErrorDenied = 1;

    LocationManager();
    ~LocationManager();
    static std::shared_ptr<LocationManager> create();

    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();

    std::weak_ptr<LocationManagerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Asks the user once; the stand-in answers with the status set by setUserAnswer.
    void requestAlwaysAuthorization();
    void requestWhenInUseAuthorization();
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return m_updating; }
    std::optional<Location> location() const { return m_last; }

    // The stand-in's controls. setLocationServicesEnabled overrides whether services count as
    // available; setSimulatedLocation installs the source (an empty location: no fix yet).
    static void setLocationServicesEnabled(bool enabled);
    static void setSimulatedLocation(std::optional<Location> location);
    static void setUserAnswer(AuthorizationStatus status);
    static void resetStandIn();
    // Managers created so far that are still alive.
    static int liveManagerCount();

private:
    void requestAuthorization(AuthorizationStatus granted);
    void scheduleReport();
    void report();

    std::weak_ptr<LocationManagerDelegate> m_delegate;
    std::optional<Location> m_last;
    bool m_updating = false;
    bool m_reportPending = false;
};

} // namespace platform::services
