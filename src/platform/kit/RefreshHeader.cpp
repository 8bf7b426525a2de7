/*
 * Drives the pull-to-refresh header from scroll-view callbacks. While the user drags, each offset
 * change compares how far the content is pulled with the strip's reach and switches between Idle
 * and Pulling. Letting go in Pulling calls beginRefreshing, which sets Refreshing, reserves the
 * strip's height in the top inset and runs the action. endRefreshing records the time, returns to
 * Idle, gives the inset back and animates the content back up if it is still pulled down. draw
 * shows a spinner while refreshing and otherwise an arrow beside the text.
 */
#include "platform/kit/RefreshHeader.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kit {

RefreshHeader::RefreshHeader()
    : RefreshComponent(kHeight)
    , m_timeLabel(std::make_shared<ui::Label>())
    , m_placedFrame(frame())
{
    setTitle(QStringLiteral("下拉可以刷新"), RefreshState::Idle);
    setTitle(QStringLiteral("松开立即刷新"), RefreshState::Pulling);
    setTitle(QStringLiteral("正在刷新数据中..."), RefreshState::Refreshing);
    m_timeLabel->setFont(ui::Font::boldSystemFontOfSize(14));
    m_timeLabel->setTextColor(ui::Color::fromRgb(0.35, 0.35, 0.35));
    m_timeLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(m_timeLabel);
    // Fills the time label before any refresh has ended, with the no-record text.
    updateTimeText();
}

std::shared_ptr<RefreshHeader> RefreshHeader::create(Action action)
{
    auto header = std::make_shared<RefreshHeader>();
    header->setRefreshingBlock(std::move(action));
    return header;
}

std::shared_ptr<RefreshHeader> RefreshHeader::attach(ui::ScrollView& scrollView, Action action)
{
    auto header = create(std::move(action));
    scrollView.setHeader(header);
    return header;
}

void RefreshHeader::placeIn(ui::ScrollView& scrollView)
{
    // Only a frame the header set itself is replaced; a frame the owner set differs from
    // m_placedFrame and stays. At first, the starting frame from the constructor counts as placed.
    if (frame() == m_placedFrame) {
        const double height = frame().height();
        // With a 320-wide scroll view and height 54 the frame becomes (0, -54, 320, 54), so
        // reach() is 54.
        m_placedFrame = ui::Rect(0, -height, scrollView.bounds().width(), height);
        setFrame(m_placedFrame);
    }
    // The last-updated label may have been hidden meanwhile.
    setNeedsLayout();
}

void RefreshHeader::scrollViewContentOffsetDidChange(ui::ScrollView& scrollView)
{
    // Only a user drag moves the state between Idle and Pulling; deceleration or a refresh under
    // way leaves it as it is.
    if (isRefreshing() || !scrollView.isDragging())
        return;
    // Pulled until the strip's top edge comes into sight above the content.
    const double top = scrollView.contentInset().top - insetTopContribution();
    // top is the inset without the strip's own share. With top 0 and reach 54, an offset of -54 or
    // lower means Pulling, while -53 means Idle.
    const bool pulledFar = scrollView.contentOffset().y <= -top - reach();
    const RefreshState wanted = pulledFar ? RefreshState::Pulling : RefreshState::Idle;
    // Changing the state only when it differs avoids redoing the label and arrow at every offset.
    if (wanted != state())
        setState(wanted);
}

void RefreshHeader::scrollViewDraggingDidEnd(ui::ScrollView&)
{
    // Letting go while still Idle does nothing.
    if (state() == RefreshState::Pulling)
        beginRefreshing();
}

void RefreshHeader::beginRefreshing()
{
    // A second call while refreshing neither grows the inset again nor runs the action again.
    if (isRefreshing())
        return;
    setState(RefreshState::Refreshing);
    if (ui::ScrollView* sv = scrollView()) {
        // The top share grows by reach, which keeps the strip in sight; the bottom share is kept
        // as it is.
        setInsetContribution(reach(), insetBottomContribution());
        // Released past the strip, the content settles onto it by itself; otherwise bring it in.
        if (!sv->isDragging() && !sv->isDecelerating())
            sv->setContentOffset({sv->contentOffset().x, -sv->contentInset().top}, true);
    }
    // The action runs after the state and inset change, so an action that ends the refresh at once
    // finds Refreshing and can undo it.
    runRefreshingBlock();
}

void RefreshHeader::endRefreshing()
{
    if (!isRefreshing())
        return;
    // The time is recorded whenever a refresh ends, even when the header is in no scroll view.
    m_lastUpdated = QDateTime::currentDateTime();
    updateTimeText();
    setState(RefreshState::Idle);
    ui::ScrollView* sv = scrollView();
    if (!sv)
        return;
    setInsetContribution(0, insetBottomContribution());
    // With the inset back, an offset above the minimum, that is content still pulled down, is
    // animated to the minimum, unless the user is dragging or it is decelerating.
    const double min = sv->minimumContentOffset().y;
    if (!sv->isDragging() && !sv->isDecelerating() && sv->contentOffset().y < min)
        sv->setContentOffset({sv->contentOffset().x, min}, true);
}

void RefreshHeader::updateTimeText()
{
    QString when = QStringLiteral("无记录");
    if (m_lastUpdated) {
        const QDateTime now = QDateTime::currentDateTime();
        // For today only the time is shown; the same year adds month and day; an older date also
        // adds the year.
        if (m_lastUpdated->date() == now.date())
            when = m_lastUpdated->toString(QStringLiteral("今天 HH:mm"));
        else if (m_lastUpdated->date().year() == now.date().year())
            when = m_lastUpdated->toString(QStringLiteral("MM-dd HH:mm"));
        else
            when = m_lastUpdated->toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    m_timeLabel->setText(QStringLiteral("最后更新：") + when);
}

void RefreshHeader::layoutSubviews()
{
    RefreshComponent::layoutSubviews();
    const ui::Rect b = bounds();
    // With the time label hidden, the state label fills the strip; otherwise the state label takes
    // the top half and the time label the bottom, 27 points each at height 54.
    if (m_timeLabel->isHidden()) {
        stateLabel()->setFrame(b);
    } else {
        stateLabel()->setFrame(ui::Rect(0, 0, b.width(), b.height() / 2));
        m_timeLabel->setFrame(ui::Rect(0, b.height() / 2, b.width(), b.height() / 2));
    }
}

void RefreshHeader::draw(QPainter& painter, const ui::Rect&)
{
    const ui::Rect b = bounds();
    const double text = std::max(textWidth(*stateLabel()), textWidth(*m_timeLabel));
    // The icon sits 25 points left of the wider text's left edge: on a 320-wide strip with text
    // 120 wide, x = 160 - 60 - 25 = 75.
    const ui::Point centre{b.midX() - text / 2 - 25, b.midY()};
    // While refreshing, only the spinner is drawn, with radius 10 and no arrow.
    if (isRefreshing())
        return drawSpinner(painter, centre, 10);
    // The arrow points down while pulling is not yet enough, up once releasing will refresh.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(140, 140, 140), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.translate(centre.toQPointF());
    // A half turn about the centre flips the downward arrow to point up.
    if (state() == RefreshState::Pulling)
        painter.rotate(180);
    QPainterPath arrow;
    // A 24-point shaft from y = -12 to 12, with its head at the lower end, drawn around the
    // translated centre.
    arrow.moveTo(0, -12);
    arrow.lineTo(0, 12);
    arrow.moveTo(-6, 6);
    arrow.lineTo(0, 12);
    arrow.lineTo(6, 6);
    painter.drawPath(arrow);
    painter.restore();
}

} // namespace kit
