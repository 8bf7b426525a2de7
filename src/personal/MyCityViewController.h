/*
 * Declares the city screen, which is both a view controller and the location manager's delegate.
 * The province and city names start empty and are set by the geocoding callback or by the picker;
 * the accessors let other code read or seed them. The location manager exists only after locate()
 * found location services on, and the label is made on the first call to cityLabel().
 */
#pragma once

#include "app/BaseViewController.h"
#include "platform/services/LocationManagerDelegate.h"

#include <QString>

#include <memory>

namespace kit {
class TextOverlay;
}
namespace platform::services {
class LocationManager;
}
namespace ui {
class Label;
}

// A city screen: a strip with the located city, and the province and city picker on a tap.
// It keeps its choice to itself and sends nothing to the back end.
class MyCityViewController : public BaseViewController,
                             public platform::services::LocationManagerDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void touchesBegan(const std::vector<ui::Touch>& touches) override;

    void creatView();
    void locate();
    // Has an empty body.
    void cityShow() {}
    void didUpdateLocations(platform::services::LocationManager& manager,
                            const std::vector<platform::services::Location>& locations) override;
    void didFailWithError(platform::services::LocationManager& manager,
                          const platform::services::ServiceError& error) override;

    QString cityName() const { return m_cityName; }
    void setCityName(const QString& name) { m_cityName = name; }
    QString provinceName() const { return m_provinceName; }
    void setProvinceName(const QString& name) { m_provinceName = name; }
    std::shared_ptr<ui::Label> cityLabel();
    std::shared_ptr<platform::services::LocationManager> locationManager() const { return m_locationManager; }

private:
    void showMessage(const QString& text);

    std::shared_ptr<platform::services::LocationManager> m_locationManager;
    // Weak: the overlay removes itself after hiding, and this handle only lets a callback hide it
    // sooner.
    std::weak_ptr<kit::TextOverlay> m_hud;
    std::shared_ptr<ui::Label> m_cityLabel;
    QString m_cityName;
    QString m_provinceName;
};
