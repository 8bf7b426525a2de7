#pragma once

#include "platform/kit/RefreshComponent.h"

#include <QDateTime>

#include <optional>

namespace kit {

// The pull-to-refresh strip above a scroll view's content. Pulled down past its own height it
// says so (Pulling); released there it starts refreshing: the scroll view's top inset grows by
// its height so it stays in sight, and its action runs. endRefreshing gives the inset back and
// notes the time shown in the last-updated label.
//
// Once attached it spans the scroll view's width just above the content (y = -height), unless
// it was given a frame of its own, which then stays as set. Its top edge is what has to come
// into sight for a pull to count, and how far the content stays down while it refreshes.
class RefreshHeader : public RefreshComponent {
public:
    static constexpr double kHeight = 54.0;

    RefreshHeader();
    static std::shared_ptr<RefreshHeader> create(Action action);
    // Made with the action and set as the scroll view's header.
    static std::shared_ptr<RefreshHeader> attach(ui::ScrollView& scrollView, Action action);

    ui::Label* lastUpdatedTimeLabel() const { return m_timeLabel.get(); }
    std::optional<QDateTime> lastUpdatedTime() const { return m_lastUpdated; }

    void beginRefreshing() override;
    void endRefreshing() override;

    void scrollViewContentOffsetDidChange(ui::ScrollView& scrollView) override;
    void scrollViewDraggingDidEnd(ui::ScrollView& scrollView) override;
    void layoutSubviews() override;
    void draw(QPainter& painter, const ui::Rect& rect) override;

protected:
    void placeIn(ui::ScrollView& scrollView) override;

private:
    void updateTimeText();
    // How far above the content the strip begins.
    double reach() const { return -frame().y(); }

    std::shared_ptr<ui::Label> m_timeLabel;
    std::optional<QDateTime> m_lastUpdated;
    // The frame it last gave itself; any other one was set by its owner.
    ui::Rect m_placedFrame;
};

} // namespace kit
