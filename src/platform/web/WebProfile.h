#pragma once

class QObject;
class QWebEngineProfile;

namespace web {

class WebPage;

// The engine profile that every web view of the application shares. It is off the record:
// cookies, storage and the HTTP cache live in memory only, so the engine writes nothing to disk,
// inside the app home or out of it.
class WebProfile {
public:
    // Made on first use, with the application object as its parent (needs one).
    static QWebEngineProfile* shared();
    // Deletes every cookie of the profile and empties its HTTP cache; from then on, for the
    // rest of the run, pages are made on a new profile that caches nothing (the old one stays
    // for the pages already on it).
    static void clearCookiesAndCache();
    // A new page of ours on the shared profile; every page on it is made here.
    static WebPage* makePage(QObject* parent);
    // Deletes the profile, and before it every page still on it (with the engine view that
    // holds it), as the engine requires. For the end of the run, once the screens are gone:
    // a web view whose page went here shows nothing any more.
    static void release();
};

} // namespace web
