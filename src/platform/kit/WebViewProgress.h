#pragma once

#include "platform/kit/WebViewProgressDelegate.h"
#include "platform/web/WebViewDelegate.h"

#include <functional>
#include <memory>

namespace kit {

// Stands between a web view and its screen as the web view's delegate: it passes every
// delegate call on to the screen's delegate and turns the loads into one progress from 0 to 1.
// A load starts at InitialProgressValue, rises with the engine's estimate (never back, and
// short of 1 while loading) and ends at 1 when it finishes or fails; the next load then starts
// afresh.
class WebViewProgress : public web::WebViewDelegate {
public:
    static constexpr double InitialProgressValue = 0.1;
    static constexpr double FinalProgressValue = 0.9;

    using ProgressBlock = std::function<void(double)>;

    std::shared_ptr<web::WebViewDelegate> webViewProxyDelegate() const { return m_proxy.lock(); }
    void setWebViewProxyDelegate(const std::weak_ptr<web::WebViewDelegate>& delegate) { m_proxy = delegate; }
    std::shared_ptr<WebViewProgressDelegate> progressDelegate() const { return m_progressDelegate.lock(); }
    void setProgressDelegate(const std::weak_ptr<WebViewProgressDelegate>& delegate) { m_progressDelegate = delegate; }
    // Called with each report, after the progress delegate.
    void setProgressBlock(ProgressBlock block) { m_progressBlock = std::move(block); }

    // The last value reported in the current load; 0 between loads.
    double progress() const { return m_progress; }
    // Forgets the current load without a report.
    void reset() { m_progress = 0; }

    bool shouldStartLoadWithRequest(web::WebView& webView, const platform::http::UrlRequest& request,
                                    web::NavigationType type) override;
    void webViewDidStartLoad(web::WebView& webView) override;
    void webViewDidFinishLoad(web::WebView& webView) override;
    void didFailLoadWithError(web::WebView& webView, const platform::http::NetworkError& error) override;
    void didChangeLoadProgress(web::WebView& webView, double progress) override;

private:
    void setProgress(double progress);
    void complete();

    std::weak_ptr<web::WebViewDelegate> m_proxy;
    std::weak_ptr<WebViewProgressDelegate> m_progressDelegate;
    ProgressBlock m_progressBlock;
    double m_progress = 0;
};

} // namespace kit
