#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace ui {
class ImageView;
class PageControl;
class ScrollView;
} // namespace ui

// The endless advertisement carousel at the top of the home feed. Any number of pictures go
// through three image views (previous, shown, next) in a paging scroll view three pages wide;
// after every page change the views are refilled and the offset returns to the middle page.
// A timer moves it on every two seconds; the user can swipe either way, with wrap-around.
class SDAdScrollView : public ui::View, public ui::ScrollViewDelegate {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // One picture: an image, a picture URL (a text starting with "http") or a bundle image
    // name. A null image is an item of no known kind: it leaves its view as it was.
    using AdItem = std::variant<ui::ImagePtr, QString>;
    using AdList = std::vector<AdItem>;
    using TapActionBlock = std::function<void(SDAdScrollView&)>;

    static std::shared_ptr<SDAdScrollView> initWithFrame(const ui::Rect& frame);
    SDAdScrollView(Passkey, const ui::Rect& frame);
    ~SDAdScrollView() override;

    const AdList& adList() const { return m_adList; }
    // Rebuilds the carousel from the first item; with more than one item the timer runs, its
    // first tick `animationDuration` from now.
    void setAdList(AdList adList);
    void setAdList(const QStringList& adList);

    // Index in adList of the item in sight.
    long currentPage() const { return m_currentPage; }

    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }

    TapActionBlock tapActionBlock() const { return m_tapActionBlock; }
    void setTapActionBlock(TapActionBlock block) { m_tapActionBlock = std::move(block); }

    // Made on first use.
    std::shared_ptr<ui::ScrollView> scrollView();
    std::shared_ptr<ui::PageControl> pageControl();
    // Null once the carousel has left the screen.
    std::shared_ptr<platform::Timer> timer() const { return m_timer; }
    std::shared_ptr<ui::ImageView> leftImageView() const { return m_leftImageView; }
    std::shared_ptr<ui::ImageView> currentImageView() const { return m_currentImageView; }
    std::shared_ptr<ui::ImageView> rightImageView() const { return m_rightImageView; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void didMoveToWindow() override;

    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

private:
    void makeTimer();
    void observeBackground();
    void stopTimer();
    void onTimer();
    void onGesture();
    void refreshImageView();
    void refreshCurrentPage();
    // A page change came to rest: the page control and the three views follow it.
    void pageDidSettle();
    void resumeAfterSwipe();
    static void formatImageView(ui::ImageView& imageView, const AdItem& imageData);
    double pageWidth() const;

    AdList m_adList;
    long m_currentPage = 0;
    double m_animationDuration = 2.0;
    TapActionBlock m_tapActionBlock;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::PageControl> m_pageControl;
    std::shared_ptr<platform::Timer> m_timer;
    std::shared_ptr<ui::ImageView> m_leftImageView;
    std::shared_ptr<ui::ImageView> m_currentImageView;
    std::shared_ptr<ui::ImageView> m_rightImageView;
};
