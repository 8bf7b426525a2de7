/*
 * Ties the service screen into the shared web page behaviour. On load it takes the user info,
 * listens for reactivation, installs the share and back items and loads the model's target
 * address. On appearing it hides the tab bar, takes its title from the model and puts the progress
 * bar on the navigation bar, which it takes off once the screen has gone.
 */
#include "content/ServiceShareViewController.h"

#include "model/SerViceModel.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"

void ServiceShareViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Set before loadMyWeb, because startLoading reads it to build the address.
    User_Message = &UserInfoManager::sharedManager();
    observeActivation();
    shareBtn();
    loadMyWeb();
    setBackItem();
}

void ServiceShareViewController::loadMyWeb()
{
    const ui::Rect frame(0, 0, view()->frame().width(), ui::Screen::main().bounds().height());
    // With no model the address is empty, so a blank web view is made and nothing loads.
    m_service_W = startLoading(m_serModel ? m_serModel->targetUrl() : QString(), frame);
}

void ServiceShareViewController::shareBtn() { setShareItem({10, 10, 10, 10}); }

void ServiceShareViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    hideBottomBar();
    if (m_serModel)
        setTitle(m_serModel->title());
    showNavigationBar();
    setNavigationBarOpaque();
    attachProgressView();
}

void ServiceShareViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    detachProgressView();
}

void ServiceShareViewController::didReceiveMemoryWarning() { ui::ViewController::didReceiveMemoryWarning(); }

void ServiceShareViewController::willShare(long tag) { qCInfo(lcContent).noquote() << QStringLiteral("GGG%1").arg(tag); }

ShareRequest::Content ServiceShareViewController::shareContent() const
{
    // Without a model the share carries empty fields.
    if (!m_serModel)
        return {};
    return {m_serModel->title(), m_serModel->remarks(), m_serModel->pictureUrl(), m_serModel->targetUrl()};
}
