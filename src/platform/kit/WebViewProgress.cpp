/*
 * Passes each web view delegate call to the proxy delegate while it is still alive, then turns the
 * load events into one rising progress. A start lifts the value to at least InitialProgressValue,
 * engine estimates are capped at FinalProgressValue, and a finish or failure reports 1 and drops
 * back to 0. Reports go only through setProgress.
 */
#include "platform/kit/WebViewProgress.h"

#include <algorithm>

namespace kit {

bool WebViewProgress::shouldStartLoadWithRequest(web::WebView& webView, const platform::http::UrlRequest& request,
                                                 web::NavigationType type)
{
    const auto proxy = m_proxy.lock();
    // With no proxy, or one already destroyed, the load is allowed.
    return !proxy || proxy->shouldStartLoadWithRequest(webView, request, type);
}

void WebViewProgress::webViewDidStartLoad(web::WebView& webView)
{
    if (const auto proxy = m_proxy.lock())
        proxy->webViewDidStartLoad(webView);
    // A start that comes while the load is already past 0.1, say at 0.5, reports nothing.
    if (m_progress < InitialProgressValue)
        setProgress(InitialProgressValue);
}

void WebViewProgress::webViewDidFinishLoad(web::WebView& webView)
{
    if (const auto proxy = m_proxy.lock())
        proxy->webViewDidFinishLoad(webView);
    complete();
}

void WebViewProgress::didFailLoadWithError(web::WebView& webView, const platform::http::NetworkError& error)
{
    if (const auto proxy = m_proxy.lock())
        proxy->didFailLoadWithError(webView, error);
    complete();
}

void WebViewProgress::didChangeLoadProgress(web::WebView& webView, double progress)
{
    if (const auto proxy = m_proxy.lock())
        proxy->didChangeLoadProgress(webView, progress);
    // Only a started load rises; 1 is kept for its end.
    if (m_progress > 0)
        setProgress(std::min(progress, FinalProgressValue));
}

void WebViewProgress::complete()
{
    setProgress(1.0);
    reset();
}

void WebViewProgress::setProgress(double progress)
{
    // A value equal to or below the current one, such as a late 0.4 after 0.6, is dropped and not
    // reported.
    if (progress <= m_progress)
        return;
    m_progress = progress;
    if (const auto receiver = m_progressDelegate.lock())
        receiver->updateProgress(*this, progress);
    if (m_progressBlock)
        m_progressBlock(progress);
}

} // namespace kit
