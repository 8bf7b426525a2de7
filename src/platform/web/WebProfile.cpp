#include "platform/web/WebProfile.h"

#include "platform/web/WebPage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>
#include <vector>

namespace web {

namespace {
QPointer<QWebEngineProfile>& sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    return profile;
}

std::vector<QPointer<WebPage>>& pagesOnProfile()
{
    static std::vector<QPointer<WebPage>> pages;
    return pages;
}

// Profiles whose caches were cleared: their pages keep them until the end of the run.
std::vector<QPointer<QWebEngineProfile>>& retiredProfiles()
{
    static std::vector<QPointer<QWebEngineProfile>> profiles;
    return profiles;
}

// Set once the caches were cleared: from then on pages are not cached for the rest of the run.
bool& cachingStopped()
{
    static bool stopped = false;
    return stopped;
}

} // namespace

QWebEngineProfile* WebProfile::shared()
{
    QPointer<QWebEngineProfile>& profile = sharedProfile();
    if (!profile) {
        // A named profile would write its preferences under the desktop's data folder before
        // any path could be moved into the app home; an off-the-record one writes nothing.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(cachingStopped() ? QWebEngineProfile::NoCache : QWebEngineProfile::MemoryHttpCache);
        QWebEngineSettings* settings = profile->settings();
        // The phone's web view: overlay scrolling, and no error page of the engine's own.
        settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    }
    return profile;
}

void WebProfile::clearCookiesAndCache()
{
    cachingStopped() = true;
    QPointer<QWebEngineProfile>& profile = sharedProfile();
    if (!profile)
        return;
    profile->cookieStore()->deleteAllCookies();
    profile->clearHttpCache();
    // Turning the cache off on a profile in use restarts the engine's networking, which can
    // leave its pages, and the next ones, with no network at all. Pages made from now on go
    // on a new profile made without a cache; this one stays for the pages that use it.
    retiredProfiles().push_back(profile);
    profile = nullptr;
}

WebPage* WebProfile::makePage(QObject* parent)
{
    auto& pages = pagesOnProfile();
    std::erase_if(pages, [](const QPointer<WebPage>& page) { return !page; });
    auto* page = new WebPage(shared(), parent);
    pages.emplace_back(page);
    return page;
}

void WebProfile::release()
{
    QPointer<QWebEngineProfile>& profile = sharedProfile();
    if (!profile && retiredProfiles().empty())
        return;
    // The engine wants every page on a profile gone before the profile itself. A page still
    // here (a screen that something kept) goes with the engine view it belongs to.
    for (const QPointer<WebPage>& page : std::exchange(pagesOnProfile(), {})) {
        if (!page)
            continue;
        if (auto* view = qobject_cast<QWebEngineView*>(page->parent()))
            delete view;
        else
            delete page.data();
    }
    for (const QPointer<QWebEngineProfile>& retired : std::exchange(retiredProfiles(), {}))
        delete retired.data();
    delete profile.data();
}

} // namespace web
