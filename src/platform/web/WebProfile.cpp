#include "platform/web/WebProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace web {

QWebEngineProfile* WebProfile::shared()
{
    static QPointer<QWebEngineProfile> profile;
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

void WebProfile::warmUp()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    auto* page = new QWebEnginePage(shared(), QCoreApplication::instance());
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [page](bool) { page->deleteLater(); });
    page->load(QUrl(QStringLiteral("about:blank")));
}

} // namespace web
