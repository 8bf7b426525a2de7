#pragma once

#include "app/BaseViewController.h"
#include "platform/ui/AlertViewDelegate.h"

#include <memory>

namespace ui {
class TextView;
}

// Feedback: a free text sent to the back end after a confirmation. While this screen shows,
// the keyboard gets the helper's automatic toolbar.
class FeedBackVC : public BaseViewController, public ui::AlertViewDelegate {
public:
    static constexpr long kConfirmAlertTag = 998;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initView();
    // The "发送" button: an empty text is refused, any other asks for confirmation.
    void feedBack();
    // "确定" (index 1) of the confirmation sends the text.
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    std::shared_ptr<ui::TextView> textView() const { return m_textView; }

private:
    void send();

    std::shared_ptr<ui::TextView> m_textView;
};
