/*
 * Shows a load's progress as a fill subview whose width is the progress times the view's width,
 * animating its growth and fading it out once the progress reaches 1. The fade's completion
 * empties the fill only if the progress is still at least 1. Any smaller progress brings the alpha
 * back, so a new load can start while the old fill is fading.
 */
#include "platform/kit/WebViewProgressView.h"

#include "platform/ui/Window.h"

namespace kit {

WebViewProgressView::WebViewProgressView(const ui::Rect& frame)
    : View(frame)
    , m_progressBarView(ui::View::create({0, 0, 0, frame.height()}))
{
    setUserInteractionEnabled(false);
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // Width and right margin share a change of width, so the fill keeps its share.
    m_progressBarView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleRightMargin
                                           | ui::Autoresizing::FlexibleHeight);
    const auto window = ui::Window::keyWindow();
    // Without a key window, the fill keeps its own tint colour.
    m_progressBarView->setBackgroundColor(window ? window->tintColor() : m_progressBarView->tintColor());
    addSubview(m_progressBarView);
}

std::shared_ptr<WebViewProgressView> WebViewProgressView::create(const ui::Rect& frame)
{
    return std::make_shared<WebViewProgressView>(frame);
}

void WebViewProgressView::setProgress(double progress, bool animated)
{
    m_progress = progress;
    const auto bar = m_progressBarView;
    // For example, 0.5 on a view 320 wide gives a fill 160 wide.
    const double width = progress * bounds().width();
    const bool growing = progress > 0;
    // Only growth is animated; a progress of 0 or less collapses the fill at once.
    animateWithDuration(growing && animated ? m_barAnimationDuration : 0, 0, ui::AnimationOption::CurveEaseInOut, [&] {
        ui::Rect frame = bar->frame();
        frame.size.width = width;
        bar->setFrame(frame);
    });

    const double fade = animated ? m_fadeAnimationDuration : 0;
    if (progress >= 1.0) {
        // Held weakly, so the delayed completion neither keeps the view alive nor touches one that
        // is already destroyed.
        std::weak_ptr<View> weakSelf = weak_from_this();
        animateWithDuration(fade, m_fadeOutDelay, ui::AnimationOption::CurveEaseInOut, [&] { bar->setAlpha(0); },
                            [weakSelf](bool) {
                                // Emptied once hidden, unless a new load has shown it meanwhile.
                                const auto self = std::static_pointer_cast<WebViewProgressView>(weakSelf.lock());
                                if (!self || self->m_progress < 1.0)
                                    return;
                                ui::Rect frame = self->m_progressBarView->frame();
                                frame.size.width = 0;
                                self->m_progressBarView->setFrame(frame);
                            });
    } else {
        animateWithDuration(fade, 0, ui::AnimationOption::CurveEaseInOut, [&] { bar->setAlpha(1); });
    }
}

} // namespace kit
