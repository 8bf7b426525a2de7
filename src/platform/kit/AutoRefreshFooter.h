#pragma once

#include "platform/kit/RefreshComponent.h"

namespace kit {

// The strip below the last row that loads more by itself. It sits right under the content
// (y = content height, the scroll view's width) and adds its height to the bottom inset so
// that it can be scrolled into sight. It starts refreshing, and runs its action at once, when:
//   - the content is taller than the scroll view and a move towards the end brings the whole
//     strip into sight (a drag, a deceleration, the wheel or setContentOffset alike); it
//     triggers once per approach, and again after it has left the sight or a new drag began;
//   - the content is shorter than the scroll view and a drag is released pulled up;
//   - it is tapped while idle ("点击或上拉加载更多").
// endRefreshing returns it to idle, also from the no-more-data state, in which it never
// triggers. While the scroll view has no content (a table without rows, or a zero content
// height) it is hidden and adds no inset.
class AutoRefreshFooter : public RefreshComponent {
public:
    static constexpr double kHeight = 44.0;

    AutoRefreshFooter();
    static std::shared_ptr<AutoRefreshFooter> create(Action action);
    // Made with the action and set as the scroll view's footer.
    static std::shared_ptr<AutoRefreshFooter> attach(ui::ScrollView& scrollView, Action action);

    void beginRefreshing() override;
    void endRefreshing() override;
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

    bool automaticallyRefresh() const { return m_automaticallyRefresh; }
    void setAutomaticallyRefresh(bool automatic) { m_automaticallyRefresh = automatic; }

    void scrollViewContentOffsetDidChange(ui::ScrollView& scrollView) override;
    void scrollViewContentSizeDidChange(ui::ScrollView& scrollView) override;
    void scrollViewDraggingDidBegin(ui::ScrollView& scrollView) override;
    void scrollViewDraggingDidEnd(ui::ScrollView& scrollView) override;

    void touchesBegan(const std::vector<ui::Touch>& touches) override;
    void touchesEnded(const std::vector<ui::Touch>& touches) override;
    void layoutSubviews() override;
    void draw(QPainter& painter, const ui::Rect& rect) override;

protected:
    void placeIn(ui::ScrollView& scrollView) override;

private:
    bool mayTrigger() const;
    static bool hasContent(ui::ScrollView& scrollView);
    static bool contentFillsView(const ui::ScrollView& scrollView);
    bool isFullyInSight(const ui::ScrollView& scrollView) const;

    bool m_automaticallyRefresh = true;
    bool m_armed = true;
    bool m_hiddenForEmptyContent = false;
    double m_lastOffsetY = 0;
};

} // namespace kit
