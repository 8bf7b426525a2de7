/*
 * Shows the customer-service page from the configured URL in a web view that fills this screen's
 * view and resizes with it. The screen is the web view's delegate: ordinary navigation loads in
 * the page, while a back or forward step in its history is logged, opened by the system when it
 * can open that URL, and never loaded in the page.
 */
#include "personal/KeFuViewController.h"

#include "app/TabRootAppearance.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/http/UrlRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Autoresizing.h"
#include "platform/web/WebView.h"

void KeFuViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_webView = web::WebView::create(view()->frame());
    // The view is resized once it sits under the navigation bar; the page follows it.
    m_webView->setAutoresizingMask(ui::AutoresizingMask(ui::Autoresizing::FlexibleWidth)
                                   | ui::Autoresizing::FlexibleHeight);
    m_webView->setDelegate(sharedAs<KeFuViewController>());
    view()->addSubview(m_webView);
    // Loading starts once, at view load; appearing again does not reload the page.
    m_webView->loadRequest(platform::http::UrlRequest(QUrl(platform::Config::kefuUrl())));
}

void KeFuViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("专属客服"));
    showPushedScreenBars(*this, false);
}

void KeFuViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

bool KeFuViewController::shouldStartLoadWithRequest(web::WebView&, const platform::http::UrlRequest& request,
                                                    web::NavigationType navigationType)
{
    // Every navigation type other than BackForward loads normally.
    if (navigationType != web::NavigationType::BackForward)
        return true;
    const QUrl url = request.url();
    qCInfo(lcPersonal).noquote() << QStringLiteral("url ==== %1").arg(url.toString());
    ui::Application& application = ui::Application::shared();
    if (application.canOpenURL(url))
        application.openURL(url);
    // False in both cases: a URL the system cannot open is dropped, and the page stays where it
    // is.
    return false;
}
