/*
 * Maps the engine's navigation kinds to the web view's kinds, and lets an optional filter accept
 * or refuse each navigation.
 */
#include "platform/web/WebPage.h"

namespace web {

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

web::NavigationType WebPage::navigationType(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case NavigationTypeLinkClicked: return web::NavigationType::LinkClicked;
    case NavigationTypeFormSubmitted: return web::NavigationType::FormSubmitted;
    case NavigationTypeBackForward: return web::NavigationType::BackForward;
    case NavigationTypeReload: return web::NavigationType::Reload;
    case NavigationTypeTyped:
    case NavigationTypeOther:
    case NavigationTypeRedirect: break;
    }
    return web::NavigationType::Other;
}

bool WebPage::acceptNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    // With no filter set every navigation is accepted; otherwise the filter decides, and it is
    // asked for subframe navigations too.
    return !m_filter || m_filter(url, navigationType(type), isMainFrame);
}

} // namespace web
