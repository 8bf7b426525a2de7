#pragma once

#include <QString>

namespace platform {

// The application's own home folder and the platform's folders inside it. Nothing the system
// builds as a path may leave it.
class AppHome {
public:
    // HALVERN_HOME when set, else the desktop's app data location; created on first use.
    static QString path();
    static void setPath(const QString& path);

    static QString documents();    // Documents
    static QString library();      // Library
    static QString caches();       // Library/Caches
    static QString preferences();  // Library/Preferences

    // Whether `path`, once made absolute and cleaned, lies inside the home folder.
    static bool contains(const QString& path);
};

} // namespace platform
