/*
 * Shows a carousel advertisement's target page through the shared web-page helpers and sets up the
 * share and back items once, at load. Each time it is about to appear, it hides the bottom bar,
 * sets the title from the model, shows the navigation bar and attaches the progress view. The
 * progress view is detached again once the screen has gone.
 */
#include "content/BanNerActivityViewController.h"

#include "model/MainvcModel.h"
#include "model/UserInfoManager.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"

void BanNerActivityViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    observeActivation();
    User_Message = &UserInfoManager::sharedManager();
    shareBtn();
    loadMyWeb();
    // Replaces the base screen's back item.
    setBackItem();
}

void BanNerActivityViewController::loadMyWeb()
{
    // The web view takes the view's width but the whole screen's height.
    const ui::Rect frame(0, 0, view()->frame().width(), ui::Screen::main().bounds().height());
    // With no model set, the load is given an empty address.
    m_mian_W = startLoading(m_banNerctentModel ? m_banNerctentModel->targetUrl() : QString(), frame);
}

void BanNerActivityViewController::shareBtn() { setShareItem({10, 10, 10, 10}); }

void BanNerActivityViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    hideBottomBar();
    if (m_banNerctentModel)
        setTitle(m_banNerctentModel->title());
    showNavigationBar();
    attachProgressView();
}

void BanNerActivityViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    hideBottomBar();
}

void BanNerActivityViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    detachProgressView();
}

void BanNerActivityViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

ShareRequest::Content BanNerActivityViewController::shareContent() const
{
    // With no model set, the share content is default-constructed.
    if (!m_banNerctentModel)
        return {};
    return {m_banNerctentModel->title(), m_banNerctentModel->remarks(), m_banNerctentModel->pictureUrl(),
            m_banNerctentModel->targetUrl()};
}
