#pragma once

#include "content/ShareRequest.h"
#include "platform/kit/WebViewProgressDelegate.h"
#include "platform/ui/Geometry.h"
#include "platform/web/WebViewDelegate.h"

#include <memory>

class ShareWebView;
class UserInfoManager;

namespace kit {
class WebViewProgress;
class WebViewProgressView;
} // namespace kit

namespace ui {
class ViewController;
}

// What the three web content screens share: the page load with its progress tracker and the
// bar under the navigation bar, the back and share items, the share sheet with its request,
// and the sheet's removal when the application becomes active again. A screen derives from
// its controller class and from this, and tells it its controller, web view and share fields.
class WebSharePage : public web::WebViewDelegate, public kit::WebViewProgressDelegate {
public:
    ~WebSharePage() override;

    // Back in the page's history when it has one, else pops the screen.
    void IsWebback();
    // Lays a new share sheet over the key window.
    void ShareFriends();
    // The application is active again: the sheet goes.
    void comeFromBack();

    void webViewDidFinishLoad(web::WebView& webView) override;
    void updateProgress(kit::WebViewProgress& progress, double value) override;

    UserInfoManager* userMessage() const { return User_Message; }
    // The sheet of the last tap on the share item (kept after it left the window).
    std::shared_ptr<ShareWebView> shareSheet() const { return SH; }
    std::shared_ptr<kit::WebViewProgress> webViewProgress() const { return _webViewProgress; }
    std::shared_ptr<kit::WebViewProgressView> webViewProgressView() const { return _webViewProgressView; }

protected:
    virtual ui::ViewController& pageController() = 0;
    virtual web::WebView* pageWebView() const = 0;
    virtual ShareRequest::Content shareContent() const = 0;
    // Runs first in the share block with the tapped button's tag.
    virtual void willShare(long) {}

    // Starts loading the item in a new web view of `frame`, added to the screen's view.
    std::shared_ptr<web::WebView> startLoading(const QString& itemUrl, const ui::Rect& frame);
    void observeActivation();
    void stopObservingActivation();
    void setBackItem();
    void setShareItem(const ui::EdgeInsets& imageInsets);
    void hideBottomBar();
    // Shows the navigation bar in the screens' colours, with a white page behind it.
    void showNavigationBar();
    void setNavigationBarOpaque();
    // The bar view lies on the navigation bar that the stack shares only while the screen is
    // there: put back when it appears, taken away when it has gone.
    void attachProgressView();
    void detachProgressView();

    UserInfoManager* User_Message = nullptr;
    std::shared_ptr<ShareWebView> SH;
    std::shared_ptr<kit::WebViewProgress> _webViewProgress;
    std::shared_ptr<kit::WebViewProgressView> _webViewProgressView;

private:
    // This part of the screen, sharing ownership with the screen.
    std::shared_ptr<WebSharePage> sharedPage();
    void share(long tag);
};
