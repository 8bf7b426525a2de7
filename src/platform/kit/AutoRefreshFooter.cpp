/*
 * Implements the load-more footer. The scroll view's content-size callbacks go to placeIn, which
 * hides the footer on empty content and sets its frame and inset. The offset and drag callbacks
 * decide when beginRefreshing fires. m_armed makes one approach trigger only once: beginRefreshing
 * clears it, and leaving sight or starting a drag sets it again.
 */
#include "platform/kit/AutoRefreshFooter.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace kit {

AutoRefreshFooter::AutoRefreshFooter()
    : RefreshComponent(kHeight)
{
    setTitle(QStringLiteral("点击或上拉加载更多"), RefreshState::Idle);
    setTitle(QStringLiteral("正在加载更多的数据..."), RefreshState::Refreshing);
    setTitle(QStringLiteral("已经全部加载完毕"), RefreshState::NoMoreData);
}

std::shared_ptr<AutoRefreshFooter> AutoRefreshFooter::create(Action action)
{
    auto footer = std::make_shared<AutoRefreshFooter>();
    footer->setRefreshingBlock(std::move(action));
    return footer;
}

std::shared_ptr<AutoRefreshFooter> AutoRefreshFooter::attach(ui::ScrollView& scrollView, Action action)
{
    auto footer = create(std::move(action));
    scrollView.setFooter(footer);
    return footer;
}

void AutoRefreshFooter::beginRefreshing()
{
    if (isRefreshing())
        return;
    // Disarmed until the strip leaves sight or a drag begins, so the same approach does not fire
    // again after endRefreshing.
    m_armed = false;
    setState(RefreshState::Refreshing);
    runRefreshingBlock();
}

void AutoRefreshFooter::endRefreshing()
{
    if (state() != RefreshState::Idle)
        setState(RefreshState::Idle);
}

// Taken from any state, including Refreshing.
void AutoRefreshFooter::endRefreshingWithNoMoreData() { setState(RefreshState::NoMoreData); }

void AutoRefreshFooter::resetNoMoreData()
{
    if (state() == RefreshState::NoMoreData)
        setState(RefreshState::Idle);
}

bool AutoRefreshFooter::hasContent(ui::ScrollView& scrollView)
{
    // For a table, rows decide: sections without rows count as empty, whatever the content height.
    if (auto* table = dynamic_cast<ui::TableView*>(&scrollView)) {
        for (long s = 0, n = table->numberOfSections(); s < n; ++s) {
            if (table->numberOfRowsInSection(s) > 0)
                return true;
        }
        return false;
    }
    return scrollView.contentSize().height > 0;
}

bool AutoRefreshFooter::contentFillsView(const ui::ScrollView& scrollView)
{
    // The top inset counts: content 500 high under a 64 inset fills a view 540 high, because 564 >
    // 540.
    const double top = scrollView.contentInset().top;
    return top + scrollView.contentSize().height > scrollView.bounds().height();
}

bool AutoRefreshFooter::isFullyInSight(const ui::ScrollView& scrollView) const
{
    // The visible bottom must reach the footer's bottom; 1e-6 absorbs rounding. With content 1056,
    // maxY is 1100, so offset 600 in a view 500 high is in sight.
    return scrollView.contentOffset().y + scrollView.bounds().height() >= frame().maxY() - 1e-6;
}

bool AutoRefreshFooter::mayTrigger() const
{
    return state() == RefreshState::Idle && !isHidden() && m_automaticallyRefresh && m_armed;
}

void AutoRefreshFooter::placeIn(ui::ScrollView& scrollView)
{
    const bool empty = !hasContent(scrollView);
    // The footer unhides only when it hid itself, so a footer the caller hid stays hidden when
    // content arrives.
    if (empty && !isHidden()) {
        setHidden(true);
        m_hiddenForEmptyContent = true;
    } else if (!empty && m_hiddenForEmptyContent) {
        setHidden(false);
        m_hiddenForEmptyContent = false;
    }
    const double height = frame().height();
    setFrame(ui::Rect(0, scrollView.contentSize().height, scrollView.bounds().width(), height));
    // Adds its height to the bottom inset only while visible, and keeps its top contribution.
    setInsetContribution(insetTopContribution(), isHidden() ? 0 : height);
}

void AutoRefreshFooter::scrollViewContentSizeDidChange(ui::ScrollView& scrollView) { placeIn(scrollView); }

void AutoRefreshFooter::scrollViewContentOffsetDidChange(ui::ScrollView& scrollView)
{
    const double y = scrollView.contentOffset().y;
    // Direction comes from the previous offset; the first call compares against 0.
    const bool towardsTheEnd = y > m_lastOffsetY;
    m_lastOffsetY = y;
    const bool inSight = isFullyInSight(scrollView);
    if (!inSight)
        m_armed = true;
    // Only for content taller than the view; shorter content triggers when a drag is released.
    if (mayTrigger() && towardsTheEnd && inSight && contentFillsView(scrollView))
        beginRefreshing();
}

void AutoRefreshFooter::scrollViewDraggingDidBegin(ui::ScrollView&) { m_armed = true; }

void AutoRefreshFooter::scrollViewDraggingDidEnd(ui::ScrollView& scrollView)
{
    // Short content: a drag released pulled up asks for more.
    if (mayTrigger() && !contentFillsView(scrollView)
        && scrollView.contentOffset().y > scrollView.minimumContentOffset().y + 1e-6)
        beginRefreshing();
}

void AutoRefreshFooter::touchesBegan(const std::vector<ui::Touch>&) {}

void AutoRefreshFooter::touchesEnded(const std::vector<ui::Touch>&)
{
    // A tap ignores m_armed and automaticallyRefresh, but not the no-more-data state.
    if (state() == RefreshState::Idle && !isHidden())
        beginRefreshing();
}

void AutoRefreshFooter::layoutSubviews()
{
    RefreshComponent::layoutSubviews();
    stateLabel()->setFrame(bounds());
}

void AutoRefreshFooter::draw(QPainter& painter, const ui::Rect&)
{
    if (!isRefreshing())
        return;
    const ui::Rect b = bounds();
    // Puts the spinner 20 points left of where the centred label text begins.
    drawSpinner(painter, {b.midX() - textWidth(*stateLabel()) / 2 - 20, b.midY()}, 10);
}

} // namespace kit
