#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <QString>

#include <functional>
#include <memory>

// A header view 64 points high with a centred title and optional back and right buttons that
// report their taps through blocks.
class NavTopCommonImage : public ui::ImageView {
public:
    using ActionBlock = std::function<void(bool)>;

    // The header across the screen's width with its title; no buttons yet.
    static std::shared_ptr<NavTopCommonImage> initWithTitle(const QString& title);

    void loadBackButton();
    void loadRightButton();
    void backBtnAction();
    void rightBtnAction();
    void backButtonAction(ActionBlock block) { m_backsBlock = std::move(block); }
    void rightButtonBlockAction(ActionBlock block) { m_rightBlock = std::move(block); }
    void loadNavImageWithTitle(const QString&) {}

    ActionBlock backsBlock() const { return m_backsBlock; }
    void setBacksBlock(ActionBlock block) { m_backsBlock = std::move(block); }
    ActionBlock rightBlock() const { return m_rightBlock; }
    void setRightBlock(ActionBlock block) { m_rightBlock = std::move(block); }
    std::shared_ptr<ui::Button> rightBut() const { return m_rightBut; }

private:
    std::shared_ptr<ui::Button> m_rightBut;
    ActionBlock m_backsBlock;
    ActionBlock m_rightBlock;
};
