#pragma once

#include <QString>

namespace platform::services {

// A place named by reverse geocoding; empty texts are parts the geocoder did not know.
struct Placemark {
    QString name;
    QString country;
    QString administrativeArea; // province or state
    QString locality;           // city
    QString subLocality;
};

} // namespace platform::services
