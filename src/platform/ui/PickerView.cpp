/*
 * Keeps one Column per data-source component: a clipping container holding one view per row, the
 * selected row and a drag offset. Reloads rebuild columns from the data source and delegate;
 * layoutSubviews places every row by its distance from the selected row, so the selected row sits
 * in the middle band and the offset shifts the whole column. A touch picks a column by x, drags it
 * by offset and, on release, rounds the offset (or a tap's distance from the middle) to whole
 * rows. The wheel gathers travel per column, a row a notch; both paths end in settle, which tells
 * the delegate only about real changes.
 */
#include "platform/ui/PickerView.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// A press that moves less than this is a tap on a row.
constexpr double kTapSlop = 6.0;
} // namespace

PickerView::PickerView(const Rect& frame)
    : View(frame)
{
    // Rows above and below the selected one reach past the picker; clipping hides whatever lies
    // outside its bounds.
    setClipsToBounds(true);
}

std::shared_ptr<PickerView> PickerView::create(const Rect& frame)
{
    return std::make_shared<PickerView>(frame);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Counts, row views and titles all come from these two objects, so every column is rebuilt; an
    // expired pointer gives zero columns or default labels.
    reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
    // The delegate supplies row views and titles, so a new one rebuilds every column.
    reloadAllComponents();
}

long PickerView::numberOfRowsInComponent(long component) const
{
    if (component < 0 || component >= numberOfComponents())
        return 0;
    return long(m_columns[size_t(component)].rows.size());
}

void PickerView::reloadAllComponents()
{
    // Old containers leave the view tree before the columns go, so no stale rows stay on screen.
    for (auto& column : m_columns)
        column.container->removeFromSuperview();
    m_columns.clear();
    auto dataSource = m_dataSource.lock();
    // A negative count from the data source counts as zero columns.
    const long count = dataSource ? std::max(0L, dataSource->numberOfComponentsInPickerView(*this)) : 0;
    for (long c = 0; c < count; ++c) {
        Column column;
        column.container = View::create();
        column.container->setClipsToBounds(true);
        // Containers and row views are made non-interactive; the picker's own touch and wheel
        // handlers do all the tracking.
        column.container->setUserInteractionEnabled(false);
        addSubview(column.container);
        m_columns.push_back(std::move(column));
        // loadColumn indexes m_columns, so the column must already be pushed.
        loadColumn(c);
    }
    setNeedsLayout();
}

void PickerView::reloadComponent(long component)
{
    if (component < 0 || component >= numberOfComponents())
        return;
    loadColumn(component);
    setNeedsLayout();
}

void PickerView::loadColumn(long component)
{
    // Callers pass an existing component; there is no bounds check here.
    Column& column = m_columns[size_t(component)];
    for (auto& row : column.rows)
        row->removeFromSuperview();
    column.rows.clear();
    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    const long count = dataSource ? std::max(0L, dataSource->numberOfRowsInComponent(*this, component)) : 0;
    for (long r = 0; r < count; ++r) {
        // The reuse argument is always null: each reload builds fresh row views.
        std::shared_ptr<View> view = delegate ? delegate->viewForRow(*this, r, component, nullptr) : nullptr;
        if (!view) {
            auto label = Label::create();
            label->setTextAlignment(TextAlignment::Center);
            label->setFont(Font::systemFontOfSize(20));
            // Without a delegate view, the row is a centred 20-point label with the delegate's
            // title, or empty text when there is no delegate.
            label->setText(delegate ? delegate->titleForRow(*this, r, component) : QString());
            view = label;
        }
        view->setUserInteractionEnabled(false);
        column.container->addSubview(view);
        column.rows.push_back(view);
    }
    // The selection survives a reload while the row still exists.
    column.selected = count == 0 ? -1 : std::clamp(column.selected, 0L, count - 1);
    // A reload ends any drag shift on this column.
    column.offset = 0;
}

double PickerView::rowHeight(long component) const
{
    auto delegate = m_delegate.lock();
    // The delegate takes a non-const picker; zero or negative heights fall back to
    // kDefaultRowHeight.
    const double height = delegate ? delegate->rowHeightForComponent(const_cast<PickerView&>(*this), component) : -1;
    return height > 0 ? height : kDefaultRowHeight;
}

Rect PickerView::rectForComponent(long component) const
{
    const long count = numberOfComponents();
    if (component < 0 || component >= count)
        return {};
    auto delegate = m_delegate.lock();
    std::vector<double> widths;
    double total = 0;
    for (long c = 0; c < count; ++c) {
        const double width = delegate ? delegate->widthForComponent(const_cast<PickerView&>(*this), c) : -1;
        // Columns without a positive delegate width get an equal share: 320 wide, two columns,
        // widths 100 and unset give 100 and 160, total 260, so x starts at 30 and column 1 at 130.
        widths.push_back(width > 0 ? width : bounds().size.width / double(count));
        total += widths.back();
    }
    double x = (bounds().size.width - total) / 2;
    for (long c = 0; c < component; ++c)
        x += widths[size_t(c)];
    return {x, 0, widths[size_t(component)], bounds().size.height};
}

Rect PickerView::rectForRow(long row, long component) const
{
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return {};
    const Column& column = m_columns[size_t(component)];
    const Rect area = rectForComponent(component);
    const double height = rowHeight(component);
    // Rows stack from the middle band by their distance from the selected row: height 216, row
    // height 36, selected 3 and row 5 give 108 - 18 + 72 = 162, two rows under the band at 90.
    const double y = area.size.height / 2 - height / 2 + double(row - column.selected) * height + column.offset;
    return {area.origin.x, y, area.size.width, height};
}

long PickerView::selectedRowInComponent(long component) const
{
    if (component < 0 || component >= numberOfComponents())
        return -1;
    return m_columns[size_t(component)].selected;
}

void PickerView::selectRow(long row, long component, bool /*animated*/)
{
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return;
    m_columns[size_t(component)].selected = row;
    m_columns[size_t(component)].offset = 0;
    setNeedsLayout();
    setNeedsDisplay();
}

std::shared_ptr<View> PickerView::viewForRow(long row, long component) const
{
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return nullptr;
    return m_columns[size_t(component)].rows[size_t(row)];
}

void PickerView::layoutSubviews()
{
    View::layoutSubviews();
    for (long c = 0; c < numberOfComponents(); ++c) {
        const Rect area = rectForComponent(c);
        Column& column = m_columns[size_t(c)];
        column.container->setFrame(area);
        for (long r = 0; r < long(column.rows.size()); ++r) {
            const Rect rect = rectForRow(r, c);
            // Row frames are in the container's coordinates; the container's top is the picker's
            // top, so y carries over unchanged.
            column.rows[size_t(r)]->setFrame({0, rect.origin.y, area.size.width, rect.size.height});
        }
    }
}

void PickerView::draw(QPainter& painter, const Rect& rect)
{
    View::draw(painter, rect);
    if (m_columns.empty())
        return;
    // The selection band: two hairlines around the middle row.
    const double height = rowHeight(0);
    const double top = bounds().size.height / 2 - height / 2;
    painter.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
    painter.drawLine(QPointF(0, top), QPointF(bounds().size.width, top));
    painter.drawLine(QPointF(0, top + height), QPointF(bounds().size.width, top + height));
}

long PickerView::componentAt(const Point& point) const
{
    for (long c = 0; c < numberOfComponents(); ++c) {
        const Rect area = rectForComponent(c);
        // Half-open ranges; a point in the margins left by centred columns matches none and gives
        // -1.
        if (point.x >= area.origin.x && point.x < area.origin.x + area.size.width)
            return c;
    }
    return -1;
}

void PickerView::touchesBegan(const std::vector<Touch>& touches)
{
    if (touches.empty())
        return;
    m_touchStart = touches.front().locationInView(this);
    // -1 when the press lands outside every column; moves and releases then do nothing.
    m_trackedComponent = componentAt(m_touchStart);
    m_dragging = false;
}

void PickerView::touchesMoved(const std::vector<Touch>& touches)
{
    if (touches.empty() || m_trackedComponent < 0 || numberOfRowsInComponent(m_trackedComponent) == 0)
        return;
    const double dy = touches.front().locationInView(this).y - m_touchStart.y;
    // Once past kTapSlop the touch stays a drag, even if it returns near its start.
    if (!m_dragging && std::abs(dy) < kTapSlop)
        return;
    m_dragging = true;
    // The column follows the finger directly; layout shifts every row by this offset.
    m_columns[size_t(m_trackedComponent)].offset = dy;
    setNeedsLayout();
}

void PickerView::touchesEnded(const std::vector<Touch>& touches)
{
    const long component = m_trackedComponent;
    // Tracking is cleared first, so each early return leaves nothing tracked.
    m_trackedComponent = -1;
    if (touches.empty() || component < 0 || component >= numberOfComponents())
        return;
    Column& column = m_columns[size_t(component)];
    const long count = long(column.rows.size());
    if (count == 0)
        return;
    const double height = rowHeight(component);
    const Point end = touches.front().locationInView(this);
    long row;
    if (m_dragging) {
        // Dragging down moves to earlier rows: offset 50 with rows of 36 gives lround(1.39) = 1,
        // so selected - 1.
        row = column.selected - std::lround(column.offset / height);
    } else {
        // A tap: the row under the finger.
        const double fromMiddle = end.y - bounds().size.height / 2;
        // Height 216 and a tap at y 170 give 62 from the middle, lround(1.72) = 2, so selected +
        // 2.
        row = column.selected + std::lround(fromMiddle / height);
    }
    column.offset = 0;
    m_dragging = false;
    // Overshooting drags or taps land on the first or last row.
    settle(component, std::clamp(row, 0L, count - 1));
}

void PickerView::touchesCancelled(const std::vector<Touch>&)
{
    // A cancelled drag snaps back to the selected row without changing the selection.
    if (m_trackedComponent >= 0 && m_trackedComponent < numberOfComponents())
        m_columns[size_t(m_trackedComponent)].offset = 0;
    m_trackedComponent = -1;
    m_dragging = false;
    setNeedsLayout();
}

bool PickerView::scrollWheelAt(const Point& delta, const Point& location)
{
    const long component = componentAt(location);
    const long count = numberOfRowsInComponent(component);
    // No column under the pointer (component -1) gives zero rows; while a touch is tracked the
    // wheel is ignored and reported unhandled.
    if (count == 0 || m_trackedComponent >= 0)
        return false;
    // Travel on another column is discarded rather than carried over.
    if (component != m_wheelComponent) {
        m_wheelComponent = component;
        m_wheelTravel = 0;
    }
    // Turning down (content moving up) brings the next row into the band.
    m_wheelTravel += delta.y;
    // Truncation keeps the remainder with its sign: travel 95 turns 2 rows and keeps 15, travel
    // -50 turns back 1 row and keeps -10.
    const long rows = long(std::trunc(m_wheelTravel / kWheelNotch));
    if (rows != 0) {
        m_wheelTravel -= double(rows) * kWheelNotch;
        // At either end the column stays clamped, while the remainder is still kept.
        settle(component, std::clamp(m_columns[size_t(component)].selected + rows, 0L, count - 1));
    }
    return true;
}

void PickerView::settle(long component, long row)
{
    // Read before selectRow overwrites the selection.
    const bool changed = m_columns[size_t(component)].selected != row;
    selectRow(row, component, true);
    if (!changed)
        return;
    // selectRow itself never notifies, so programmatic selections stay silent.
    if (auto delegate = m_delegate.lock())
        delegate->didSelectRow(*this, row, component);
}

} // namespace ui
