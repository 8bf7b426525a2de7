#pragma once

#include "content/WebSharePage.h"
#include "platform/ui/ViewController.h"

#include <memory>

class MainvcModel;

namespace web {
class WebView;
}

// The article page: shows an article of the feed or of the favourites list as a web page,
// titled by the page itself, and shares it.
class DetialContentViewController : public ui::ViewController, public WebSharePage {
public:
    std::shared_ptr<MainvcModel> ContentModel() const { return m_contentModel; }
    void setContentModel(std::shared_ptr<MainvcModel> model) { m_contentModel = std::move(model); }
    std::shared_ptr<web::WebView> mian_W() const { return m_mian_W; }
    void setMian_W(std::shared_ptr<web::WebView> webView) { m_mian_W = std::move(webView); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // Loads the article's page.
    void HQarctView();
    // The share item; this page also hides the bottom bar here.
    void shareBtn();

    // Titles the page at every finished load: the document's title, else the article's.
    void webViewDidFinishLoad(web::WebView& webView) override;

protected:
    ui::ViewController& pageController() override { return *this; }
    web::WebView* pageWebView() const override { return m_mian_W.get(); }
    ShareRequest::Content shareContent() const override;

private:
    std::shared_ptr<MainvcModel> m_contentModel;
    std::shared_ptr<web::WebView> m_mian_W;
};
