#pragma once

class QObject;
class QWebEngineProfile;
class QWebEngineView;

namespace web {

class WebPage;

// The engine profile that every web view of the application shares. It is off the record:
// cookies, storage and the HTTP cache live in memory only, so the engine writes nothing to disk,
// inside the app home or out of it.
class WebProfile {
public:
    // Made on first use, with the application object as its parent (needs one).
    static QWebEngineProfile* shared();
    // Deletes every cookie of the profile and empties its HTTP cache, which then caches nothing
    // more for the rest of the run (a profile made later starts without one).
    static void clearCookiesAndCache();
    // Starts the engine ahead of the first web view: the profile and a first page, which loads
    // a blank document and is then let go, so that the first page the user opens does not pay
    // for the engine's start; and an engine view with its page, made ready for the first web
    // view to take. Once per run; later calls do nothing.
    static void warmUp();
    // The engine view made by warmUp, with a page of ours on the shared profile that has loaded
    // nothing yet; null when there is none (any more). The caller owns it.
    static QWebEngineView* takeSpareView();
    // A new page of ours on the shared profile; every page on it is made here.
    static WebPage* makePage(QObject* parent);
    // Deletes the profile, and before it every page still on it (with the engine view that
    // holds it), as the engine requires. For the end of the run, once the screens are gone:
    // a web view whose page went here shows nothing any more.
    static void release();
};

} // namespace web
