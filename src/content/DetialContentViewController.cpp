/*
 * Shows an article's target page through the shared web-page helpers, takes its title from the
 * loaded document, and shares the article. Unlike the advertisement page, it calls
 * ui::ViewController's lifecycle methods directly. It marks the navigation bar opaque each time it
 * is about to appear, and stops observing activation as soon as it starts to disappear.
 */
#include "content/DetialContentViewController.h"

#include "model/MainvcModel.h"
#include "model/UserInfoManager.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/web/WebView.h"

void DetialContentViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    User_Message = &UserInfoManager::sharedManager();
    HQarctView();
    setEdgesForExtendedLayout(ui::RectEdge::Bottom);
    observeActivation();
    shareBtn();
    setBackItem();
}

void DetialContentViewController::HQarctView()
{
    const ui::Rect screen = ui::Screen::main().bounds();
    const double width = screen.width();
    // The web view is shorter than the screen by 13 points per 375 of width: on a 375 by 667
    // screen, the height is 667 - 13 = 654.
    const double height = screen.height() + (-13 * width) / 375;
    m_mian_W = startLoading(m_contentModel ? m_contentModel->targUrl() : QString(), ui::Rect(0, 0, width, height));
}

void DetialContentViewController::shareBtn()
{
    hideBottomBar();
    setShareItem({15, 15, 10, 10});
}

void DetialContentViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    showNavigationBar();
    setNavigationBarOpaque();
    attachProgressView();
}

void DetialContentViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    hideBottomBar();
}

void DetialContentViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // For good: a swipe back that is given up does not observe again.
    stopObservingActivation();
}

void DetialContentViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    detachProgressView();
}

void DetialContentViewController::didReceiveMemoryWarning() { ui::ViewController::didReceiveMemoryWarning(); }

void DetialContentViewController::webViewDidFinishLoad(web::WebView& webView)
{
    const QString title = webView.documentTitle();
    // With no model set, an empty document title stays empty.
    navigationItem().setTitle(title.isEmpty() && m_contentModel ? m_contentModel->ArcticleTitle() : title);
    WebSharePage::webViewDidFinishLoad(webView);
}

ShareRequest::Content DetialContentViewController::shareContent() const
{
    // With no model set, the share content is default-constructed.
    if (!m_contentModel)
        return {};
    return {m_contentModel->ArcticleTitle(), m_contentModel->introduction(), m_contentModel->BGImageUrl(),
            m_contentModel->targUrl()};
}
