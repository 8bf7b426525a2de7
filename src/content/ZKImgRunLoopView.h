#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace ui {
class ImageView;
class PageControl;
class ScrollView;
} // namespace ui

// A simpler picture loop: n pictures side by side, the first repeated at the end so that the
// loop runs on forward without a visible jump, a page step every five seconds and a tap
// callback with the picture's index.
class ZKImgRunLoopView : public ui::View, public ui::ScrollViewDelegate {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Block = std::function<void()>;

    static std::shared_ptr<ZKImgRunLoopView> initWithFrame(const ui::Rect& frame, ui::ImagePtr placeholderImg = nullptr);
    ZKImgRunLoopView(Passkey, const ui::Rect& frame, ui::ImagePtr placeholderImg);
    ~ZKImgRunLoopView() override;

    // Bundle image names, or picture URLs loaded with the placeholder. The list kept has the
    // first entry repeated at its end; an empty list shows nothing.
    QStringList imgArray() const { return m_imgArray; }
    void setImgArray(QStringList imgArray);
    QStringList imgUrlArray() const { return m_imgUrlArray; }
    void setImgUrlArray(QStringList imgUrlArray);

    // The block then gets the index of the picture in sight when the pictures are tapped.
    void touchImageIndexBlock(std::function<void(long)> block);

    void startTimer();
    void stopTimer();
    void nextPage();

    // Made on first use.
    std::shared_ptr<ui::ScrollView> scrollView();
    std::shared_ptr<ui::PageControl> pageControl();
    std::shared_ptr<platform::Timer> timer() const { return m_timer; }
    Block block() const { return m_block; }
    void setBlock(Block block) { m_block = std::move(block); }
    ui::ImagePtr placeholderImg() const { return m_placeholderImg; }
    void setPlaceholderImg(ui::ImagePtr image) { m_placeholderImg = std::move(image); }
    float oldContentOffsetX() const { return m_oldContentOffsetX; }
    void setOldContentOffsetX(float x) { m_oldContentOffsetX = x; }
    long imgCount() const { return m_imgCount; }
    void setImgCount(long count) { m_imgCount = count; }

    void didMoveToSuperview() override;
    void didMoveToWindow() override;

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

private:
    using Fill = std::function<void(ui::ImageView&, const QString&)>;
    // Lays out one picture view per entry (the first repeated last) and starts the loop.
    QStringList showPictures(QStringList entries, const Fill& fill);
    void addImgClick();
    void imgClick();

    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::PageControl> m_pageControl;
    std::shared_ptr<platform::Timer> m_timer;
    std::vector<std::shared_ptr<ui::ImageView>> m_pictureViews;
    Block m_block;
    ui::ImagePtr m_placeholderImg;
    float m_oldContentOffsetX = 0;
    long m_imgCount = 0;
    QStringList m_imgArray;
    QStringList m_imgUrlArray;
    bool m_tapAdded = false;
};
