#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
class Control;
class Label;
} // namespace ui

// The share sheet of the web content screens: a dimmed full-screen overlay with the title
// "分享到", the chat target (tag 101), the timeline target (tag 102) and "取消". It only
// reports taps through its blocks; the showing screen shares and removes it.
// Its content is built at the main screen's size, so it must be given the whole screen.
class ShareWebView : public ui::View {
public:
    static constexpr long kFriendTag = 101;
    static constexpr long kFriendScircleTag = 102;

    // Called with YES and the tapped share button's tag.
    using FriendBlock = std::function<void(bool, long)>;
    // Kept for a timeline-only receiver; nothing calls it.
    using FriendScircleBlockType = std::function<void(bool, long)>;
    using CancleBlock = std::function<void(bool)>;

    explicit ShareWebView(const ui::Rect& frame);
    // The platform's init: a zero frame.
    static std::shared_ptr<ShareWebView> create();
    static std::shared_ptr<ShareWebView> initWithFrame(const ui::Rect& frame);

    void ShareFriend(FriendBlock block) { m_friendBlock = std::move(block); }
    void cancleShare(CancleBlock block) { m_cancleblock = std::move(block); }
    void ShareFriendScircle(FriendScircleBlockType block) { m_friendScircleBlock = std::move(block); }

    // Actions of the share buttons and of the cancel button.
    void shareFriendb(ui::Control& sender);
    void cancleClick(ui::Control& sender);

    std::shared_ptr<ui::Label> Titlelable() const { return m_titlelable; }
    std::shared_ptr<ui::Button> FriendsBut() const { return m_friendsBut; }
    std::shared_ptr<ui::Label> FriendLable() const { return m_friendLable; }
    std::shared_ptr<ui::Button> FriendScircleBut() const { return m_friendScircleBut; }
    std::shared_ptr<ui::Label> FriendScircleLable() const { return m_friendScircleLable; }
    std::shared_ptr<ui::Button> CancleBut() const { return m_cancleBut; }
    FriendBlock friendBlock() const { return m_friendBlock; }
    void setFriendBlock(FriendBlock block) { m_friendBlock = std::move(block); }
    FriendScircleBlockType FriendScircleBlock() const { return m_friendScircleBlock; }
    void setFriendScircleBlock(FriendScircleBlockType block) { m_friendScircleBlock = std::move(block); }
    CancleBlock cancleblock() const { return m_cancleblock; }
    void setCancleblock(CancleBlock block) { m_cancleblock = std::move(block); }

private:
    // Needs the sheet's shared pointer for the buttons' actions, so it runs after construction.
    void buildContent();
    void layoutContent(const ui::View& container);

    std::shared_ptr<ui::Label> m_titlelable;
    std::shared_ptr<ui::Button> m_friendsBut;
    std::shared_ptr<ui::Label> m_friendLable;
    std::shared_ptr<ui::Button> m_friendScircleBut;
    std::shared_ptr<ui::Label> m_friendScircleLable;
    std::shared_ptr<ui::Button> m_cancleBut;
    FriendBlock m_friendBlock;
    FriendScircleBlockType m_friendScircleBlock;
    CancleBlock m_cancleblock;
};
