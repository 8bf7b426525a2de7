#pragma once

class QWebEngineProfile;

namespace web {

// The engine profile that every web view of the application shares. It is off the record:
// cookies, storage and the HTTP cache live in memory only, so the engine writes nothing to disk,
// inside the app home or out of it.
class WebProfile {
public:
    // Made on first use, with the application object as its parent (needs one).
    static QWebEngineProfile* shared();
    // Deletes every cookie of the profile and empties its HTTP cache; nothing to do when no
    // web view has made the profile yet.
    static void clearCookiesAndCache();
};

} // namespace web
