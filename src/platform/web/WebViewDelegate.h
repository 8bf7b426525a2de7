#pragma once

#include "platform/http/NetworkError.h"
#include "platform/http/UrlRequest.h"

namespace web {

class WebView;

// What started a navigation, as the web view's delegate is told.
enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// The web view's callbacks, all on the main thread; every one has an empty default.
// For one load the order is: should start, did start, (progress), did finish or did fail.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // Asked for every navigation, of the page and of its frames; false refuses it and the web
    // view stays as it was, without any start, finish or failure for it.
    virtual bool shouldStartLoadWithRequest(WebView&, const platform::http::UrlRequest&, NavigationType)
    {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    // When this runs, documentTitle() holds the finished page's title.
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void didFailLoadWithError(WebView&, const platform::http::NetworkError&) {}
    // The estimated progress of the page's load, 0 to 1, while it loads.
    virtual void didChangeLoadProgress(WebView&, double) {}
};

} // namespace web
