#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace kit {

// A thin bar that fills a share of its width with a load's progress. When the progress
// reaches 1 the fill fades out after a short delay; a smaller progress shows it again.
// It takes no touches, so it may lie over a navigation bar's content.
class WebViewProgressView : public ui::View {
public:
    explicit WebViewProgressView(const ui::Rect& frame = {});
    static std::shared_ptr<WebViewProgressView> create(const ui::Rect& frame);

    double progress() const { return m_progress; }
    void setProgress(double progress, bool animated = false);

    // The fill; its colour is the key window's tint colour unless set.
    const std::shared_ptr<ui::View>& progressBarView() const { return m_progressBarView; }

    double barAnimationDuration() const { return m_barAnimationDuration; }
    void setBarAnimationDuration(double seconds) { m_barAnimationDuration = seconds; }
    double fadeAnimationDuration() const { return m_fadeAnimationDuration; }
    void setFadeAnimationDuration(double seconds) { m_fadeAnimationDuration = seconds; }
    double fadeOutDelay() const { return m_fadeOutDelay; }
    void setFadeOutDelay(double seconds) { m_fadeOutDelay = seconds; }

private:
    std::shared_ptr<ui::View> m_progressBarView;
    double m_progress = 0;
    double m_barAnimationDuration = 0.27;
    double m_fadeAnimationDuration = 0.27;
    double m_fadeOutDelay = 0.1;
};

} // namespace kit
