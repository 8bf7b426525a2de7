#pragma once

#include "app/BaseViewController.h"
#include "platform/web/WebViewDelegate.h"

#include <memory>

namespace web {
class WebView;
}

// The back end's customer-service web page. Going back or forward in the page's history is
// handed to the system instead of loading in the page.
class KeFuViewController : public BaseViewController, public web::WebViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    bool shouldStartLoadWithRequest(web::WebView& webView, const platform::http::UrlRequest& request,
                                    web::NavigationType navigationType) override;

    std::shared_ptr<web::WebView> webView() const { return m_webView; }

private:
    std::shared_ptr<web::WebView> m_webView;
};
