/*
 * Hosts an engine web view and turns its page's navigations, load states, progress and URL changes
 * into delegate calls. Construction reuses a spare engine view when its page is a WebPage on the
 * current shared profile; otherwise it makes a fresh view and page. Each navigation passes through
 * shouldStart, where the delegate may refuse it, and the load events of a refused main-frame URL
 * are swallowed. Delegate events go through deliver(), which queues them while the title is being
 * read after a successful load. As a result, the finish call always comes before any event that
 * arrived during the read.
 */
#include "platform/web/WebView.h"

#include "platform/web/WebPage.h"
#include "platform/web/WebProfile.h"
#include "platform/web/WebTouchHandler.h"
#include "platform/web/WebWarmUp.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <QNetworkReply>
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

namespace web {

namespace {

// The engine reports the network stack's error numbers; clients of the layer know the
// network access errors.
int networkErrorCode(const QWebEngineLoadingInfo& info)
{
    // A stopped load reports cancellation whatever the engine's code is, and certificate failures
    // are checked before the code table. Any code not listed becomes UnknownNetworkError.
    if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
        return QNetworkReply::OperationCanceledError;
    if (info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain)
        return QNetworkReply::SslHandshakeFailedError;
    switch (info.errorCode()) {
    case -3: return QNetworkReply::OperationCanceledError;          // aborted
    case -7: case -118: return QNetworkReply::TimeoutError;         // timed out
    case -100: case -101: return QNetworkReply::RemoteHostClosedError;
    case -102: return QNetworkReply::ConnectionRefusedError;
    case -105: case -137: return QNetworkReply::HostNotFoundError;  // name not resolved
    case -106: return QNetworkReply::NetworkSessionFailedError;     // offline
    case -109: return QNetworkReply::HostNotFoundError;             // address unreachable
    case -301: case -312: return QNetworkReply::ProtocolUnknownError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

platform::http::NetworkError networkError(const QWebEngineLoadingInfo& info)
{
    platform::http::NetworkError error;
    error.code = networkErrorCode(info);
    error.description = info.errorString();
    error.url = info.url();
    return error;
}

} // namespace

WebView::WebView()
    : WebView(ui::Rect{})
{
}

WebView::WebView(const ui::Rect& frame)
    : View(frame)
    , m_connections(std::make_unique<QObject>())
{
    m_engineView = WebWarmUp::takeSpareView();
    // qobject_cast gives null when the spare's page is not a WebPage, which also leads to a fresh
    // view.
    m_page = m_engineView ? qobject_cast<WebPage*>(m_engineView->page()) : nullptr;
    // A spare made before the caches were cleared is on a profile that pages no longer use.
    if (m_page && m_page->profile() != WebProfile::shared())
        m_page = nullptr;
    // For example, if the history holds only the spare's blank entry at index 0, m_historyStart is
    // 1, and canGoBack() stays false until the current index passes 1.
    if (m_page) {
        // The spare's blank document stays in the engine's history, behind everything this
        // view loads: going back never reaches it.
        m_historyStart = m_page->history()->count() > 0 ? m_page->history()->currentItemIndex() + 1 : 0;
    } else {
        // The spare, if any, is deleted before a new view and page replace it.
        delete m_engineView.data();
        m_engineView = new QWebEngineView();
        m_page = WebProfile::makePage(m_engineView);
        m_engineView->setPage(m_page);
    }
    m_page->setNavigationFilter([this](const QUrl& url, NavigationType type, bool isMainFrame) {
        return shouldStart(url, type, isMainFrame);
    });
    // Every connection uses this object as its context, so resetting it in the destructor
    // disconnects all of them at once.
    QObject* context = m_connections.get();
    QObject::connect(m_page, &QWebEnginePage::loadingChanged, context,
                     [this](const QWebEngineLoadingInfo& info) { loadingChanged(info); });
    QObject::connect(m_page, &QWebEnginePage::loadProgress, context, [this](int percent) { progressChanged(percent); });
    QObject::connect(m_page, &QWebEnginePage::urlChanged, context, [this](const QUrl& url) { urlChanged(url); });
    setHostsNativeWidget(m_engineView);
    setNativeWidgetTakesPresses(false);
    m_touches = std::make_unique<WebTouchHandler>(*this, *m_engineView);
    addGestureRecognizer(m_touches->recognizer());
}

WebView::~WebView()
{
    // First cut every way back in: the engine calls pending script callbacks as it goes.
    m_connections.reset();
    // At the end of the run the profile's release may have taken the page already.
    if (m_page)
        m_page->setNavigationFilter({});
    // Queued events capture this and are dropped before the touch handler and native widget go.
    m_deferred.clear();
    m_touches.reset();
    setHostsNativeWidget(nullptr);
}

std::shared_ptr<WebView> WebView::create(const ui::Rect& frame) { return std::make_shared<WebView>(frame); }

void WebView::loadRequest(const platform::http::UrlRequest& request)
{
    // The request is stored even when its URL is invalid, but then nothing is loaded.
    m_request = request;
    if (!request.url().isValid())
        return;
    // Only the exact string "POST" selects POST; any other method is sent as GET.
    QWebEngineHttpRequest engineRequest(request.url(), request.httpMethod() == "POST" ? QWebEngineHttpRequest::Post
                                                                                        : QWebEngineHttpRequest::Get);
    for (const auto& [field, value] : request.allHTTPHeaderFields())
        engineRequest.setHeader(field, value);
    if (!request.httpBody().isEmpty())
        engineRequest.setPostData(request.httpBody());
    // This flag tells shouldStart that the next main-frame navigation is this request.
    m_ownLoadPending = true;
    m_page->load(engineRequest);
}

QUrl WebView::url() const { return m_page->url(); }

QWebEngineView* WebView::engineView() const { return m_engineView; }

bool WebView::isDecelerating() const { return m_touches->isDecelerating(); }

void WebView::touchesBegan(const std::vector<ui::Touch>& touches)
{
    if (!touches.empty())
        m_touches->touchDown(touches.front().locationInView(this));
}

void WebView::touchesMoved(const std::vector<ui::Touch>&) {}

// Reached only by a touch that no drag took over.
void WebView::touchesEnded(const std::vector<ui::Touch>& touches)
{
    if (!touches.empty())
        m_touches->touchUp(touches.front().locationInView(this));
}

void WebView::touchesCancelled(const std::vector<ui::Touch>&) {}

bool WebView::canGoBack() const
{
    const QWebEngineHistory* history = m_page->history();
    // canGoBack() is false at or before m_historyStart, so the history entries before this view's
    // own loads are never offered.
    return history->canGoBack() && history->currentItemIndex() > m_historyStart;
}
bool WebView::canGoForward() const { return m_page->history()->canGoForward(); }

// Straight to the neighbouring entry: the engine's own back and forward skip entries that a
// page added without a user's gesture, which would leave canGoBack() true and nothing to do.
void WebView::goBack()
{
    QWebEngineHistory* history = m_page->history();
    if (canGoBack())
        history->goToItem(history->backItem());
}

void WebView::goForward()
{
    QWebEngineHistory* history = m_page->history();
    if (history->canGoForward())
        history->goToItem(history->forwardItem());
}

void WebView::reload() { m_page->triggerAction(QWebEnginePage::Reload); }
void WebView::stopLoading() { m_page->triggerAction(QWebEnginePage::Stop); }

void WebView::evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> completion)
{
    QPointer<QObject> guard = m_connections.get();
    // Once the view is destroyed, the guard is null and the completion is never called.
    m_page->runJavaScript(script, [guard, completion = std::move(completion)](const QVariant& result) {
        if (guard && completion)
            completion(result);
    });
}

bool WebView::shouldStart(const QUrl& url, NavigationType type, bool isMainFrame)
{
    platform::http::UrlRequest request(url);
    if (isMainFrame) {
        // Each main-frame navigation replaces any earlier refusal.
        m_refusedUrl.reset();
        // The first navigation after loadRequest is that request, with its method and headers.
        if (m_ownLoadPending && type == NavigationType::Other)
            request = m_request;
        m_ownLoadPending = false;
    }
    // The delegate may drop its last reference to the view during the call; this lock keeps the
    // view alive until the method returns.
    const auto keepAlive = weak_from_this().lock();
    const auto delegate = m_delegate.lock();
    const bool allowed = !delegate || delegate->shouldStartLoadWithRequest(*this, request, type);
    if (!allowed && isMainFrame)
        m_refusedUrl = url;
    return allowed;
}

void WebView::loadingChanged(const QWebEngineLoadingInfo& info)
{
    const auto keepAlive = weak_from_this().lock();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_swallowedUrl.reset();
        // The start of a refused main-frame load is swallowed, and its URL is remembered so the
        // matching stop or failure is swallowed as well.
        if (m_refusedUrl && *m_refusedUrl == info.url()) {
            m_swallowedUrl = info.url();
            m_refusedUrl.reset();
            return;
        }
        deliver([this] {
            m_loading = true;
            m_progress = 0;
            if (const auto delegate = m_delegate.lock())
                delegate->webViewDidStartLoad(*this);
        });
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        finishWithTitle();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (m_swallowedUrl && *m_swallowedUrl == info.url()) {
            m_swallowedUrl.reset();
            return;
        }
        // The server answered with an error status and a page: that page has loaded.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus
            && info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            finishWithTitle();
            return;
        }
        deliver([this, error = networkError(info)] {
            m_loading = false;
            if (const auto delegate = m_delegate.lock())
                delegate->didFailLoadWithError(*this, error);
        });
        return;
    }
}

void WebView::progressChanged(int percent)
{
    // Progress is ignored while a refused load is being swallowed.
    if (m_swallowedUrl)
        return;
    const auto keepAlive = weak_from_this().lock();
    deliver([this, percent] {
        // Progress arriving after a failure or a finish is dropped. While loading, 55 percent
        // becomes 0.55.
        if (!m_loading)
            return;
        m_progress = percent / 100.0;
        if (const auto delegate = m_delegate.lock())
            delegate->didChangeLoadProgress(*this, m_progress);
    });
}

void WebView::urlChanged(const QUrl& url)
{
    // A new URL replaces the stored request with a plain request for that URL. The same URL keeps
    // the stored method, headers and body.
    if (url != m_request.url())
        m_request = platform::http::UrlRequest(url);
}

void WebView::finishWithTitle()
{
    deliver([this] {
        // The flag is set before the script runs, so events arriving during the read are queued
        // behind the finish.
        m_readingTitle = true;
        QPointer<QObject> guard = m_connections.get();
        m_page->runJavaScript(QStringLiteral("document.title"), [this, guard](const QVariant& title) {
            if (!guard)
                return;
            const auto keepAlive = weak_from_this().lock();
            m_readingTitle = false;
            m_documentTitle = title.toString();
            m_loading = false;
            m_progress = 1.0;
            if (const auto delegate = m_delegate.lock())
                delegate->webViewDidFinishLoad(*this);
            // Queued events run only after the delegate has heard of the finish.
            flushDeferred();
        });
    });
}

void WebView::deliver(std::function<void()> event)
{
    if (m_readingTitle)
        m_deferred.push_back(std::move(event));
    else
        event();
}

void WebView::flushDeferred()
{
    // The flag is checked on every pass because a queued finish starts another title read, which
    // halts the flush until that read completes.
    while (!m_readingTitle && !m_deferred.empty()) {
        auto event = std::move(m_deferred.front());
        // The event is removed before it runs, so an event that queues more does not run again.
        m_deferred.erase(m_deferred.begin());
        event();
    }
}

} // namespace web
