#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kit {
class TextOverlay;
}
namespace platform::services {
struct Location;
}
namespace ui {
class View;
}

// What the screens that locate the home city share: turning a location into a province and a
// city, and the short message they show when locating fails.
namespace located_city {

// Reverse-geocodes `location`; `found` receives the province (the administrative area) and the
// city (the locality, else the administrative area). No placemark is only logged.
void reverseGeocode(const platform::services::Location& location,
                    std::function<void(const QString& province, const QString& city)> found);

// The location message: a text overlay over `view`, margin 10, 20 points above the centre,
// hidden after 2 seconds and then removed.
std::shared_ptr<kit::TextOverlay> showMessage(ui::View& view, const QString& text);

} // namespace located_city
