#pragma once

#include "platform/ui/Button.h"

// The bottom bar's button: it never takes the highlighted look, not even while pressed.
class CBTabBarButton : public ui::Button {
public:
    CBTabBarButton() : ui::Button(ui::ButtonType::Custom) {}
    static std::shared_ptr<CBTabBarButton> create() { return std::make_shared<CBTabBarButton>(); }

    void setHighlighted(bool) override {}
};
