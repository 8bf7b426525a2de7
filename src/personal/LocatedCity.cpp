/*
 * Two helpers for the city screens: reverseGeocode asks a new geocoder for the placemarks of one
 * location and passes the first placemark's province and city to the caller, and showMessage puts
 * up a short text overlay that hides itself. Neither keeps any state between calls.
 */
#include "personal/LocatedCity.h"

#include "platform/foundation/Log.h"
#include "platform/kit/TextOverlay.h"
#include "platform/services/Geocoder.h"

namespace located_city {

void reverseGeocode(const platform::services::Location& location,
                    std::function<void(const QString& province, const QString& city)> found)
{
    auto geocoder = platform::services::Geocoder::create();
    geocoder->reverseGeocodeLocation(
        location,
        [found = std::move(found)](const std::vector<platform::services::Placemark>& placemarks,
                                   const std::optional<platform::services::ServiceError>& error) {
            // An empty result never calls `found`, so the caller's labels keep what they showed.
            if (placemarks.empty()) {
                if (error)
                    qCInfo(lcPersonal).noquote() << QStringLiteral("An error occurred = %1").arg(error->code);
                else
                    qCInfo(lcPersonal) << "No results were returned.";
                return;
            }
            const platform::services::Placemark& place = placemarks.front();
            // An empty locality lets the province stand in as the city: a placemark with area A
            // and no locality gives (A, A).
            found(place.administrativeArea, place.locality.isEmpty() ? place.administrativeArea : place.locality);
        });
}

std::shared_ptr<kit::TextOverlay> showMessage(ui::View& view, const QString& text)
{
    auto overlay = kit::TextOverlay::showAddedTo(view, true);
    overlay->setMode(kit::TextOverlay::Mode::Text);
    overlay->setLabelText(text);
    overlay->setMargin(10);
    overlay->setYOffset(-20);
    overlay->setRemoveFromSuperViewOnHide(true);
    // An animated hide after a 2-second delay; since the overlay removes itself on hide, the
    // returned pointer is only for hiding it sooner.
    overlay->hide(true, 2);
    return overlay;
}

} // namespace located_city
