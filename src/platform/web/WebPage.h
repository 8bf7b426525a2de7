#pragma once

#include "platform/web/WebViewDelegate.h"

#include <QWebEnginePage>

#include <functional>

namespace web {

// The engine's page behind a web view: it hands every navigation to a filter before the engine
// starts it, with the navigation's kind in the web view's terms.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    using NavigationFilter = std::function<bool(const QUrl& url, web::NavigationType type, bool isMainFrame)>;

    explicit WebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    void setNavigationFilter(NavigationFilter filter) { m_filter = std::move(filter); }

    // (Inside this class NavigationType alone would name the engine's enum.)
    // The engine's kinds that have no match here (typed, redirect) are Other. The engine does
    // not tell a resubmitted form from a reload, so FormResubmitted never comes from it.
    static web::NavigationType navigationType(QWebEnginePage::NavigationType type);

protected:
    bool acceptNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) override;

private:
    NavigationFilter m_filter;
};

} // namespace web
