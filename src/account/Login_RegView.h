#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {
class Button;
}

// The panel under the sign-in form: a grey hint between two short rules and the outlined
// "注册" button, which the sign-in screen gives its action. Sizes scale with the screen's width;
// the frame is meant for the screen's view.
class Login_RegView : public ui::View {
public:
    Login_RegView();

    std::shared_ptr<ui::Button> registBtn() const { return m_registBtn.lock(); }

private:
    std::weak_ptr<ui::Button> m_registBtn;
};
