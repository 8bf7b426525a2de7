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
    // Whether `path`, following every link on the way, really lies inside `home` (the folder
    // itself or below it). A part that does not exist yet cannot be a link, so the deepest
    // existing part decides. Safe on any thread: it reads nothing but the file system.
    static bool resolvesInside(const QString& path, const QString& home);
};

} // namespace platform
