#pragma once

#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/View.h"

#include <memory>

class LgoinModel;

namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class TextField;
}

// The two-row form of the account screens: per row an icon and a field over a band that puts
// the cursor into the field when tapped, a rule under each row, the confirm button and, as the
// model says, a secondary button. It owns its parts; the accessors only point at them. The
// screens attach their own actions and read the fields. Sizes scale with the screen's width.
class CommenView : public ui::View, public ui::TextFieldDelegate {
public:
    // Builds a form from the model; a null model gives empty texts and no secondary button.
    static std::shared_ptr<CommenView> initViewWithInfo(const std::shared_ptr<LgoinModel>& info);

    std::shared_ptr<ui::ImageView> firstImg() const { return m_firstImg.lock(); }
    std::shared_ptr<ui::ImageView> secondImg() const { return m_secondImg.lock(); }
    std::shared_ptr<ui::TextField> firstTF() const { return m_firstTF.lock(); }
    std::shared_ptr<ui::TextField> secondTF() const { return m_secondTF.lock(); }
    std::shared_ptr<ui::Button> confirmBtn() const { return m_confirmBtn.lock(); }
    // Null when the model selects none.
    std::shared_ptr<ui::Button> subBtn() const { return m_subBtn.lock(); }

    // The row bands' taps.
    void tapAction(ui::GestureRecognizer& recognizer);
    void tap1Action(ui::GestureRecognizer& recognizer);

    // Any touch that reaches the form closes the keyboard.
    void touchesBegan(const std::vector<ui::Touch>& touches) override;
    // Only the first field has the form as its delegate: its return key closes the keyboard.
    bool textFieldShouldReturn(ui::TextField& textField) override;

private:
    void build(const LgoinModel& info);

    std::weak_ptr<ui::ImageView> m_firstImg;
    std::weak_ptr<ui::ImageView> m_secondImg;
    std::weak_ptr<ui::TextField> m_firstTF;
    std::weak_ptr<ui::TextField> m_secondTF;
    std::weak_ptr<ui::Button> m_confirmBtn;
    std::weak_ptr<ui::Button> m_subBtn;
};
