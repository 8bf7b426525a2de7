#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The app home's caches folder as the settings screen sees it: its size and its removal.
class CacheFolder {
public:
    CacheFolder() = delete;

    // Bytes of the regular files under the folder (symbolic links are not followed); 0 when it
    // is empty or missing.
    static qint64 byteSize();
    // byteSize() measured on a background thread; `done` gets it on the main thread.
    static void measure(std::function<void(qint64)> done);
    // The size as decimal megabytes with two decimals, counting whole thousands of bytes only:
    // 1,234,567 bytes read "1.23M", 999 bytes "0.00M".
    static QString sizeText(qint64 bytes);
    // Removes the folder with everything in it, but only when it really lies inside the app
    // home (a link that leads out of the home is left alone, and so is what it points at).
    // Returns whether anything was removed.
    static bool remove();
};
