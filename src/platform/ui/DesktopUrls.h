#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace ui {

class Application;

// Opening URLs on the desktop, for the application's openURL and canOpenURL. The desktop can
// open web and file URLs, schemes handed to a receiver in this process, and any other scheme
// that the system has a handler for (on Linux, the default of its x-scheme-handler type). A URL
// of a scheme without a handler is not given to the desktop at all, so the application's own
// answer is "no" rather than the desktop's complaint that it found no browser.
class DesktopUrls {
public:
    // Whether the system has a handler for a scheme (lower case, without the colon).
    using SchemeLookup = std::function<bool(const QString& scheme)>;

    static bool canOpen(const QUrl& url);
    // Opens `url` on the desktop; false, without trying, when the desktop cannot.
    static bool open(const QUrl& url);
    // Makes `application` ask and open here.
    static void install(Application& application);

    // Hands URLs of a scheme to `method` of `receiver` (as QDesktopServices::setUrlHandler),
    // for as long as the receiver lives; such a scheme can be opened.
    static void setUrlHandler(const QString& scheme, QObject* receiver, const char* method);
    static void unsetUrlHandler(const QString& scheme);

    // Replaces the system's answer; an empty lookup restores it. Answers are kept per scheme
    // until the lookup changes, since asking the system starts a process.
    static void setSchemeLookup(SchemeLookup lookup);

private:
    static bool systemHasHandler(const QString& scheme);
};

} // namespace ui
