/*
 * Gives the web content screens their common behaviour; each screen supplies its controller, web
 * view and share fields. startLoading makes the web view and a progress tracker that is its
 * delegate, with this page as the tracker's proxy web view delegate and progress delegate.
 * updateProgress drives a bar that is kept on the navigation bar while the screen shows. The share
 * item lays a ShareWebView over the key window, and its share tap goes to share(), which sends a
 * ShareRequest. Cancel, or the application becoming active again, removes the sheet. Every setup
 * call goes through sharedPage(), so the screen must already be owned by a shared pointer.
 */
#include "content/WebSharePage.h"

#include "app/MainTabbarController.h"
#include "content/ContentPageUrl.h"
#include "content/ShareWebView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Constraints.h"
#include "platform/kit/WebViewProgress.h"
#include "platform/kit/WebViewProgressView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "util/ColorHex.h"

#include <algorithm>

namespace {

const QString kBarColour = QStringLiteral("333333");

// The bar view's place: along the bottom two points of the navigation bar.
ui::Rect alongBottomOf(const ui::View& bar)
{
    const ui::Rect bounds = bar.bounds();
    return ui::Rect(0, bounds.height() - 2, bounds.width(), 2);
}

} // namespace

WebSharePage::~WebSharePage() { detachProgressView(); }

std::shared_ptr<WebSharePage> WebSharePage::sharedPage()
{
    // The aliasing constructor shares the screen's ownership but points at this part, so weak
    // copies of it expire with the screen.
    return std::shared_ptr<WebSharePage>(pageController().shared_from_this(), this);
}

std::shared_ptr<web::WebView> WebSharePage::startLoading(const QString& itemUrl, const ui::Rect& frame)
{
    const auto self = sharedPage();
    // Reads User_Message, which must be set first.
    const QUrl url(ContentPageUrl::loadUrl(itemUrl, *User_Message));
    _webViewProgress = std::make_shared<kit::WebViewProgress>();
    _webViewProgress->setWebViewProxyDelegate(std::shared_ptr<web::WebViewDelegate>(self));
    _webViewProgress->setProgressDelegate(std::shared_ptr<kit::WebViewProgressDelegate>(self));

    // The frame given may reach past the screen's view, and the view itself shrinks once the
    // navigation bar shows: the page keeps to the view, so that its end scrolls into sight.
    ui::View& screenView = *pageController().view();
    ui::Rect fitted = frame;
    // A frame from y 0 to 812 in a view 724 high gets height 724; a frame that starts below the
    // view gets height 0.
    fitted.size.height = std::max(0.0, std::min(frame.maxY(), screenView.bounds().height()) - frame.y());
    auto webView = web::WebView::create(fitted);
    webView->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
    webView->setBackgroundColor(ui::Color::white());
    // In the screen's view before the load starts, so that the page goes on screen with the
    // screen and the engine renders it there from its first frame.
    pageController().view()->addSubview(webView);
    // The delegate is set before the load starts, so the tracker sees the whole load.
    webView->setDelegate(_webViewProgress);
    // Text that makes no address loads nothing.
    if (!itemUrl.isEmpty() && url.isValid())
        webView->loadRequest(platform::http::UrlRequest(url));

    auto navigation = pageController().navigationController();
    // Without a navigation controller the bar gets a zero-width rect, and attachProgressView
    // leaves it off screen.
    _webViewProgressView = kit::WebViewProgressView::create(navigation ? alongBottomOf(*navigation->navigationBar())
                                                                       : ui::Rect(0, 0, 0, 2));
    _webViewProgressView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    attachProgressView();
    _webViewProgressView->setProgress(0, true);
    return webView;
}

void WebSharePage::attachProgressView()
{
    auto navigation = pageController().navigationController();
    // If the view is already on the bar, for instance on a repeated appearance, it is left as it
    // is rather than added twice.
    if (!_webViewProgressView || !navigation || _webViewProgressView->superview() == navigation->navigationBar())
        return;
    ui::NavigationBar& bar = *navigation->navigationBar();
    // Reframed on each attach to the bar's current bounds.
    _webViewProgressView->setFrame(alongBottomOf(bar));
    bar.addSubview(_webViewProgressView);
}

void WebSharePage::detachProgressView()
{
    if (_webViewProgressView)
        _webViewProgressView->removeFromSuperview();
}

void WebSharePage::observeActivation()
{
    std::weak_ptr<WebSharePage> weakSelf = sharedPage();
    platform::NotificationCenter::defaultCenter().addObserver(
        weakSelf, platform::ApplicationDidBecomeActiveNotification, [weakSelf](const platform::Notification&) {
            if (auto self = weakSelf.lock())
                self->comeFromBack();
        });
}

void WebSharePage::stopObservingActivation() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void WebSharePage::setBackItem()
{
    std::weak_ptr<WebSharePage> weakSelf = sharedPage();
    auto back = ui::BarButtonItem::withImage(ui::Image::imageNamed(QStringLiteral("img03")));
    // The item's action holds the page weakly, so the navigation item does not keep the screen
    // alive.
    back->setTarget(this, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->IsWebback();
    });
    back->setImageInsets({13, 5, 13, 8});
    pageController().navigationItem().setLeftBarButtonItem(back);
}

void WebSharePage::setShareItem(const ui::EdgeInsets& imageInsets)
{
    std::weak_ptr<WebSharePage> weakSelf = sharedPage();
    auto share = ui::BarButtonItem::withImage(ui::Image::imageNamed(QStringLiteral("img02")));
    share->setTarget(this, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->ShareFriends();
    });
    share->setImageInsets(imageInsets);
    pageController().navigationItem().setRightBarButtonItem(share);
}

void WebSharePage::hideBottomBar()
{
    // Nobody hears it when the screen is not inside the tab shell.
    if (auto shell = std::dynamic_pointer_cast<MainTabbarController>(pageController().tabBarController()))
        shell->hidCBTabbar(true);
}

void WebSharePage::showNavigationBar()
{
    if (auto navigation = pageController().navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        ui::NavigationBar& bar = *navigation->navigationBar();
        // The tint and the title text both take the shared bar colour; the bar is shown without
        // animation.
        bar.setTintColor(colorWithHexString(kBarColour));
        ui::TitleTextAttributes attributes = bar.titleTextAttributes();
        attributes.foregroundColor = colorWithHexString(kBarColour);
        bar.setTitleTextAttributes(attributes);
    }
    pageController().view()->setBackgroundColor(ui::Color::white());
}

void WebSharePage::setNavigationBarOpaque()
{
    if (auto navigation = pageController().navigationController())
        navigation->navigationBar()->setTranslucent(false);
}

void WebSharePage::IsWebback()
{
    web::WebView* webView = pageWebView();
    // Goes back in the page's history first; the screen is popped only when there is no history or
    // no web view.
    if (webView && webView->canGoBack()) {
        webView->goBack();
        return;
    }
    if (auto navigation = pageController().navigationController())
        navigation->popViewControllerAnimated(true);
}

void WebSharePage::ShareFriends()
{
    // Each tap makes a fresh sheet, and SH keeps only the newest one.
    SH = ShareWebView::create();
    std::weak_ptr<WebSharePage> weakSelf = sharedPage();
    SH->ShareFriend([weakSelf](bool, long tag) {
        if (auto self = weakSelf.lock())
            self->share(tag);
    });
    std::weak_ptr<ShareWebView> weakSheet = SH;
    // The cancel block holds its sheet weakly, because the sheet owns the block.
    SH->cancleShare([weakSheet](bool) {
        if (auto sheet = weakSheet.lock())
            sheet->removeFromSuperview();
    });

    // Over everything on the window, tab shell and navigation bar included.
    std::shared_ptr<ui::Window> window = ui::Window::keyWindow();
    // With no key window the sheet is made but never shown.
    if (!window)
        return;
    const ui::Rect screen = ui::Screen::main().bounds();
    window->addSubview(SH);
    const ui::View& over = *window;
    // Pinned to the window's top left at the main screen's size, the size its content was built
    // for.
    kit::Constraints::makeConstraints(*SH, [&](kit::ConstraintMaker& make) {
        make.top().equalTo(over);
        make.left().equalTo(over);
        make.width().equalTo(screen.width());
        make.height().equalTo(screen.height());
    });
    window->layoutIfNeeded();
}

void WebSharePage::share(long tag)
{
    // The screen's hook runs before the request is built; tag 101 sends to the chat and any other
    // tag to the timeline.
    willShare(tag);
    ShareRequest::send(shareContent(), tag);
}

void WebSharePage::comeFromBack()
{
    // Only takes the sheet off the window; SH still holds it.
    if (SH)
        SH->removeFromSuperview();
}

void WebSharePage::webViewDidFinishLoad(web::WebView&)
{
    // Once the page has loaded, the bar returns to zero without animation.
    if (_webViewProgressView)
        _webViewProgressView->setProgress(0, false);
}

void WebSharePage::updateProgress(kit::WebViewProgress&, double value)
{
    if (_webViewProgressView)
        _webViewProgressView->setProgress(value, true);
}
