#include "platform/web/WebProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace web {

namespace {
QPointer<QWebEngineProfile>& sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    return profile;
}

} // namespace

QWebEngineProfile* WebProfile::shared()
{
    QPointer<QWebEngineProfile>& profile = sharedProfile();
    if (!profile) {
        // A named profile would write its preferences under the desktop's data folder before
        // any path could be moved into the app home; an off-the-record one writes nothing.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        QWebEngineSettings* settings = profile->settings();
        // The phone's web view: overlay scrolling, and no error page of the engine's own.
        settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    }
    return profile;
}

void WebProfile::clearCookiesAndCache()
{
    QWebEngineProfile* profile = sharedProfile();
    if (!profile)
        return;
    profile->cookieStore()->deleteAllCookies();
    profile->clearHttpCache();
}

} // namespace web
