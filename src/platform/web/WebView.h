#pragma once

#include "platform/http/UrlRequest.h"
#include "platform/ui/View.h"
#include "platform/web/WebViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWebEngineLoadingInfo;
class QWebEngineView;

namespace web {

class WebPage;
class WebTouchHandler;

// A view showing web content through the engine, with the phone web view's calls: loading,
// page history, a delegate that may refuse navigations and hears of loads, and scripts.
// The engine's widget is hosted over the view's bounds and takes the keyboard and the wheel;
// presses are touches, as on the phone: a drag scrolls the page, a tap clicks.
// A navigation that replaces a load still under way continues that load: the delegate hears
// one start and one finish, and no failure for the page that was left.
class WebView : public ui::View {
public:
    WebView();
    explicit WebView(const ui::Rect& frame);
    ~WebView() override;
    static std::shared_ptr<WebView> create(const ui::Rect& frame = {});

    void loadRequest(const platform::http::UrlRequest& request);
    // The request of the page shown or being loaded: the one given to loadRequest until the
    // page moves to another address, then a plain request for that address.
    platform::http::UrlRequest request() const { return m_request; }
    QUrl url() const;

    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void reload();
    void stopLoading();
    // From the start of a load until its finish or failure has been told.
    bool isLoading() const { return m_loading; }
    // The estimated progress of the current load, 0 to 1.
    double estimatedProgress() const { return m_progress; }

    // The document's title ("document.title") as read when the last load finished; empty when
    // the page's title is empty or nothing has finished yet.
    QString documentTitle() const { return m_documentTitle; }
    // Runs a script in the page; the completion gets its result later on the main thread (an
    // invalid value when the script gave nothing back), unless the view has gone by then.
    void evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> completion = {});

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales) { m_scalesPageToFit = scales; }

    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<WebViewDelegate>& delegate) { m_delegate = delegate; }

    // The engine's widget (for grabbing its pixels, or focus).
    QWebEngineView* engineView() const;
    // True while the page coasts on after a quick drag.
    bool isDecelerating() const;

    // The page takes its touches: none goes on up the responder chain.
    void touchesBegan(const std::vector<ui::Touch>& touches) override;
    void touchesMoved(const std::vector<ui::Touch>& touches) override;
    void touchesEnded(const std::vector<ui::Touch>& touches) override;
    void touchesCancelled(const std::vector<ui::Touch>& touches) override;

private:
    bool shouldStart(const QUrl& url, NavigationType type, bool isMainFrame);
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void progressChanged(int percent);
    void urlChanged(const QUrl& url);
    void finishWithTitle();
    // Delegate calls wait while a finished load's title is read, so that they keep their order.
    void deliver(std::function<void()> event);
    void flushDeferred();

    // The context of the engine's signals and callbacks; gone first when the view goes.
    std::unique_ptr<QObject> m_connections;
    QPointer<QWebEngineView> m_engineView;
    QPointer<WebPage> m_page;
    std::unique_ptr<WebTouchHandler> m_touches;
    std::weak_ptr<WebViewDelegate> m_delegate;
    platform::http::UrlRequest m_request;
    // The first history entry of this view's own pages: a spare view taken from the warm-up
    // has its blank document before it.
    int m_historyStart = 0;
    bool m_ownLoadPending = false;
    bool m_loading = false;
    double m_progress = 0;
    QString m_documentTitle;
    bool m_scalesPageToFit = false;
    // A refused navigation still makes the engine start and stop a load: both are swallowed.
    std::optional<QUrl> m_refusedUrl;
    std::optional<QUrl> m_swallowedUrl;
    bool m_readingTitle = false;
    std::vector<std::function<void()>> m_deferred;
};

} // namespace web
