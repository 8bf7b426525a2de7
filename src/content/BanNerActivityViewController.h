#pragma once

#include "app/BaseViewController.h"
#include "content/WebSharePage.h"

#include <memory>

class MainvcModel;

namespace web {
class WebView;
}

// The advertisement page: shows an advertisement of the feed's carousel as a web page, titled
// by the advertisement, and shares it.
class BanNerActivityViewController : public BaseViewController, public WebSharePage {
public:
    std::shared_ptr<MainvcModel> BanNerctentModel() const { return m_banNerctentModel; }
    void setBanNerctentModel(std::shared_ptr<MainvcModel> model) { m_banNerctentModel = std::move(model); }
    std::shared_ptr<web::WebView> mian_W() const { return m_mian_W; }
    void setMian_W(std::shared_ptr<web::WebView> webView) { m_mian_W = std::move(webView); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // Loads the advertisement's page.
    void loadMyWeb();
    void shareBtn();

protected:
    ui::ViewController& pageController() override { return *this; }
    web::WebView* pageWebView() const override { return m_mian_W.get(); }
    ShareRequest::Content shareContent() const override;

private:
    std::shared_ptr<MainvcModel> m_banNerctentModel;
    std::shared_ptr<web::WebView> m_mian_W;
};
