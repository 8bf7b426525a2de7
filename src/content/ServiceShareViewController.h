#pragma once

#include "content/WebSharePage.h"
#include "platform/ui/ViewController.h"

#include <memory>

class SerViceModel;

namespace web {
class WebView;
}

// The service page: shows a service of the catalogue as a web page, titled by the service,
// and shares it.
class ServiceShareViewController : public ui::ViewController, public WebSharePage {
public:
    std::shared_ptr<SerViceModel> serModel() const { return m_serModel; }
    void setSerModel(std::shared_ptr<SerViceModel> model) { m_serModel = std::move(model); }
    std::shared_ptr<web::WebView> Service_W() const { return m_service_W; }
    void setService_W(std::shared_ptr<web::WebView> webView) { m_service_W = std::move(webView); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // Loads the service's page.
    void loadMyWeb();
    void shareBtn();

protected:
    ui::ViewController& pageController() override { return *this; }
    web::WebView* pageWebView() const override { return m_service_W.get(); }
    ShareRequest::Content shareContent() const override;
    void willShare(long tag) override;

private:
    std::shared_ptr<SerViceModel> m_serModel;
    std::shared_ptr<web::WebView> m_service_W;
};
