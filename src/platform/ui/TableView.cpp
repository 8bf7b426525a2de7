/*
 * Keeps a TableLayout of every row and band height, built by reloadData from the data source and
 * delegate, and shows cells only for the rows inside the bounds. tile() runs on each layout pass
 * and offset change: it moves cells that left the bounds into a reuse pool keyed by reuse
 * identifier, asks the data source for rows that entered, and does the same for header and footer
 * views. Setters only mark m_needsReload; queries and tile() reload first. m_tiling stops re-entry
 * while data source and delegate calls run. Touches set a pressed row that becomes the selected
 * row on release.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <set>

namespace ui {

namespace {
// Any negative answer, such as kAutomaticDimension, takes the fallback: -1 with row height 44
// gives 44, while 0 stays 0.
double orDefault(double asked, double fallback) { return asked < 0 ? fallback : asked; }
} // namespace

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame)
    , m_style(style)
    , m_sectionHeaderHeight(style == TableViewStyle::Grouped ? 35 : 0)
    , m_sectionFooterHeight(style == TableViewStyle::Grouped ? 17 : 0)
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Grouped ? groupedBackgroundColor() : Color::white());
}

TableView::~TableView() = default;

std::shared_ptr<TableView> TableView::create(const Rect& frame, TableViewStyle style)
{
    return std::make_shared<TableView>(frame, style);
}

// --- configuration ----------------------------------------------------------------------

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    // Nothing is asked of the data source here; the pending reload runs on the next layout pass or
    // the next query that calls reloadIfNeeded.
    m_dataSource = std::move(dataSource);
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    m_tableDelegate = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    // Row and band heights are read only while reloading, so a change takes effect through a full
    // reload.
    m_rowHeight = height;
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height)
{
    m_sectionHeaderHeight = height;
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height)
{
    m_sectionFooterHeight = height;
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    if (m_tableHeaderView)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    double height = 0;
    if (m_tableHeaderView) {
        // The view's current frame height decides the band; its width is forced to the table's.
        height = m_tableHeaderView->frame().height();
        m_tableHeaderView->setFrame(Rect(0, 0, bounds().width(), height));
        addSubview(m_tableHeaderView);
    }
    // The layout shifts every section down by the new height, so content size and cells follow at
    // once.
    m_layout.setTableHeaderHeight(height);
    updateContentSize();
    tile();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (m_tableFooterView)
        m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    double height = 0;
    if (m_tableFooterView) {
        height = m_tableFooterView->frame().height();
        addSubview(m_tableFooterView);
    }
    m_layout.setTableFooterHeight(height);
    updateContentSize();
    tile();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    m_separatorStyle = style;
    // Only cells in sight are restyled; the others get the style when tile() places them.
    for (const auto& [indexPath, cell] : m_visibleCells)
        placeCell(*cell, indexPath);
}

void TableView::setSeparatorColor(const Color& color)
{
    m_separatorColor = color;
    for (const auto& [indexPath, cell] : m_visibleCells)
        placeCell(*cell, indexPath);
}

// --- data -------------------------------------------------------------------------------

void TableView::reloadData()
{
    if (m_tiling) { // asked from inside a data source call: after this pass
        m_needsReload = true;
        setNeedsLayout();
        return;
    }
    // The strong reference keeps the table alive if a data source or delegate call drops its last
    // owner mid-reload.
    const auto keep = weak_from_this().lock();
    // Cleared before the tile() below, which would otherwise call reloadData again.
    m_needsReload = false;
    const auto source = dataSource();
    const auto del = delegate();
    std::vector<TableLayout::Section> sections;
    // Without a data source there are no sections; negative counts count as zero.
    const long count = source ? std::max(0L, source->numberOfSectionsInTableView(*this)) : 0;
    for (long s = 0; s < count; ++s) {
        TableLayout::Section section;
        section.header = orDefault(del ? del->heightForHeaderInSection(*this, s) : -1, m_sectionHeaderHeight);
        section.footer = orDefault(del ? del->heightForFooterInSection(*this, s) : -1, m_sectionFooterHeight);
        const long rows = std::max(0L, source->numberOfRowsInSection(*this, s));
        section.rows.reserve(size_t(rows));
        for (long r = 0; r < rows; ++r)
            section.rows.push_back(orDefault(del ? del->heightForRowAtIndexPath(*this, {s, r}) : -1, m_rowHeight));
        sections.push_back(std::move(section));
    }
    // The cells in sight go to the reuse pool but stay in the table: the data source most often
    // takes them back for the same rows, and then they are neither taken off nor put back.
    std::vector<std::shared_ptr<TableViewCell>> parked = clearVisible(true);
    m_layout.setSections(std::move(sections));
    // Index paths may now name other rows, so the selection and the pressed row are dropped.
    m_selected.reset();
    m_pressed.reset();
    updateContentSize();
    tile();
    // After tile(), a parked cell the data source did not take back has no index path in
    // m_visibleCells and is taken off the table here.
    for (const auto& cell : parked) {
        if (cell->superview() == this && !indexPathForCell(*cell))
            cell->removeFromSuperview();
    }
}

void TableView::reloadIfNeeded()
{
    // During tiling the reload stays pending; tile() asks for another layout pass when it ends.
    if (m_needsReload && !m_tiling)
        reloadData();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    auto it = m_reusableCells.find(identifier);
    // Cells with an empty identifier are never pooled by putAway, so that identifier always gets
    // null.
    if (it == m_reusableCells.end() || it->second.empty())
        return nullptr;
    // The most recently put-away cell is handed out first, and prepareForReuse runs on each.
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

long TableView::numberOfSections()
{
    reloadIfNeeded();
    return m_layout.numberOfSections();
}

long TableView::numberOfRowsInSection(long section)
{
    reloadIfNeeded();
    return m_layout.numberOfRows(section);
}

// --- geometry ---------------------------------------------------------------------------

void TableView::updateContentSize()
{
    const double width = bounds().width();
    // The header keeps its own height but is stretched to the table width; the footer is moved to
    // sit below the last section.
    if (m_tableHeaderView && m_tableHeaderView->frame().width() != width)
        m_tableHeaderView->setFrame(Rect(0, 0, width, m_tableHeaderView->frame().height()));
    if (m_tableFooterView)
        m_tableFooterView->setFrame(Rect(0, m_layout.tableFooterTop(), width, m_tableFooterView->frame().height()));
    setContentSize({width, m_layout.contentHeight()});
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath)
{
    reloadIfNeeded();
    return m_layout.rowRect(indexPath, bounds().width());
}

Rect TableView::rectForSection(long section)
{
    reloadIfNeeded();
    return m_layout.sectionRect(section, bounds().width());
}

Rect TableView::rectForHeaderInSection(long section)
{
    reloadIfNeeded();
    return m_layout.headerRect(section, bounds().width());
}

Rect TableView::rectForFooterInSection(long section)
{
    reloadIfNeeded();
    return m_layout.footerRect(section, bounds().width());
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const Point& point)
{
    reloadIfNeeded();
    // Points left or right of the table hit no row even when y falls within one.
    if (point.x < 0 || point.x >= bounds().width())
        return std::nullopt;
    return m_layout.rowAt(point.y);
}

Rect TableView::headerFrame(long section) const
{
    Rect r = m_layout.headerRect(section, bounds().width());
    if (m_style != TableViewStyle::Plain)
        return r;
    // Plain headers stay at the top while their section passes under them.
    const double pin = contentOffset().y + contentInset().top;
    // A header cannot leave its section: it stops where its bottom meets the footer band. Example:
    // section 50 to 300, footer 10, header 20 gives limit 270; with no inset, offset 100 puts it
    // at 100, offset 280 at 270, offset 0 at its own place 50. Width 1 is enough as only y values
    // are used.
    const double limit = m_layout.sectionRect(section, 1).maxY() - m_layout.footerRect(section, 1).height() - r.height();
    r.origin.y = std::max(r.y(), std::min(pin, limit));
    return r;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated)
{
    const Rect row = rectForRowAtIndexPath(indexPath);
    // rowRect returns the empty Rect for an index path outside the layout, so nothing scrolls.
    if (row.isEmpty())
        return;
    const Rect b = bounds();
    const EdgeInsets in = contentInset();
    double y = b.y();
    switch (position) {
    case TableViewScrollPosition::Top:
        y = row.minY() - in.top;
        break;
    case TableViewScrollPosition::Middle:
        // Centres the row in the part of the bounds between the insets: row middle 500, height 600
        // and no insets gives offset 200.
        y = row.midY() - (b.height() - in.top - in.bottom) / 2 - in.top;
        break;
    case TableViewScrollPosition::Bottom:
        y = row.maxY() - b.height() + in.bottom;
        break;
    case TableViewScrollPosition::None:
        // None scrolls only as far as needed; the top check runs last, so a row taller than the
        // view lines up with the top.
        if (row.maxY() > b.maxY() - in.bottom)
            y = row.maxY() - b.height() + in.bottom;
        if (row.minY() < y + in.top)
            y = row.minY() - in.top;
        break;
    }
    // The offset is kept within the scrollable range, so rows near either end may not reach the
    // asked position.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({b.x(), y}, animated);
}

// --- cells in sight -----------------------------------------------------------------------

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath)
{
    // Inside a tiling pass this neither reloads nor lays out, which would re-enter; it answers
    // from the cells placed so far.
    if (!m_tiling) {
        reloadIfNeeded();
        if (needsLayout())
            layoutIfNeeded();
    }
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    if (!m_tiling) {
        reloadIfNeeded();
        if (needsLayout())
            layoutIfNeeded();
    }
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& entry : m_visibleCells)
        cells.push_back(entry.second);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    std::vector<IndexPath> rows;
    for (const auto& cell : visibleCells())
        rows.push_back(*indexPathForCell(*cell));
    return rows;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    for (const auto& [indexPath, shown] : m_visibleCells) {
        if (shown.get() == &cell)
            return indexPath;
    }
    return std::nullopt;
}

std::shared_ptr<View> TableView::headerViewForSection(long section) const
{
    auto it = m_headerViews.find(section);
    return it == m_headerViews.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) const
{
    auto it = m_footerViews.find(section);
    return it == m_footerViews.end() ? nullptr : it->second;
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    tile();
}

void TableView::contentOffsetDidChange() { tile(); }

void TableView::tile()
{
    // Re-entered from a data source or delegate call, the pass is skipped.
    if (m_tiling)
        return;
    // A pending reload replaces the pass, since reloadData tiles afterwards.
    if (m_needsReload)
        return reloadData();
    const auto keep = weak_from_this().lock();
    m_tiling = true;
    const Rect b = bounds();
    // On a width change the table header, footer and content size are resized; the initial -1
    // makes the first pass do this.
    if (b.width() != m_laidOutWidth) {
        m_laidOutWidth = b.width();
        updateContentSize();
    }
    const double top = b.y(), bottom = b.maxY();
    const auto needed = b.height() > 0 ? m_layout.rowsBetween(top, bottom) : std::vector<IndexPath>{};
    const std::set<IndexPath> wanted(needed.begin(), needed.end());
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        const auto [indexPath, cell] = *it;
        // Erased before putAway, so the delegate's didEndDisplayingCell already sees the row out
        // of the map.
        it = m_visibleCells.erase(it);
        putAway(indexPath, cell);
    }
    const auto source = dataSource();
    for (const IndexPath& indexPath : needed) {
        if (auto it = m_visibleCells.find(indexPath); it != m_visibleCells.end()) {
            // Cells already shown are only re-placed, since their frame follows the table width.
            placeCell(*it->second, indexPath);
            continue;
        }
        std::shared_ptr<TableViewCell> cell = source ? source->cellForRowAtIndexPath(*this, indexPath) : nullptr;
        if (!cell)
            cell = TableViewCell::create();
        // The data source may hand back a cell still shown under another index path; dropping that
        // entry keeps each cell under one index path.
        std::erase_if(m_visibleCells, [&](const auto& entry) { return entry.second == cell; });
        m_visibleCells[indexPath] = cell;
        placeCell(*cell, indexPath);
        // A reused cell may carry a highlight or selection from the row it showed before.
        cell->setHighlighted(false);
        cell->setSelected(m_selected == indexPath);
        // Index 0 puts the cell behind the table's other subviews, such as band views; cells kept
        // in the table by reloadData are not inserted again.
        if (cell->superview() != this)
            insertSubview(cell, 0);
        if (auto del = delegate())
            del->willDisplayCell(*this, *cell, indexPath);
    }

    std::vector<long> sections;
    if (b.height() > 0)
        sections = m_layout.sectionsBetween(top, bottom);
    tileBands(m_headerViews, true, sections);
    tileBands(m_footerViews, false, sections);
    m_tiling = false;
    // A reloadData asked during the pass only set m_needsReload, so another layout pass runs it.
    if (m_needsReload)
        setNeedsLayout();
}

void TableView::tileBands(std::map<long, std::shared_ptr<View>>& shown, bool headers, const std::vector<long>& sections)
{
    const Rect b = bounds();
    const double width = b.width();
    std::set<long> inSight;
    for (long s : sections) {
        const Rect r = headers ? headerFrame(s) : m_layout.footerRect(s, width);
        // Zero-height bands and bands outside the bounds get no view.
        if (r.height() > 0 && r.minY() < b.maxY() && r.maxY() > b.minY())
            inSight.insert(s);
    }
    for (auto it = shown.begin(); it != shown.end();) {
        if (inSight.count(it->first)) {
            ++it;
            continue;
        }
        // Views of bands that left the bounds are taken off and forgotten, so the delegate is
        // asked again when they return.
        if (it->second)
            it->second->removeFromSuperview();
        it = shown.erase(it);
    }
    const auto del = delegate();
    for (long s : inSight) {
        const Rect r = headers ? headerFrame(s) : m_layout.footerRect(s, width);
        auto it = shown.find(s);
        if (it == shown.end()) {
            // Asked once while the band is in sight; a null answer is remembered as well.
            auto view = del ? (headers ? del->viewForHeaderInSection(*this, s) : del->viewForFooterInSection(*this, s))
                            : nullptr;
            it = shown.emplace(s, view).first;
            if (view)
                addSubview(view);
        }
        // The frame is set on each pass so a pinned plain header follows the scroll offset.
        if (it->second)
            it->second->setFrame(r);
    }
}

void TableView::placeCell(TableViewCell& cell, const IndexPath& indexPath)
{
    cell.setFrame(m_layout.rowRect(indexPath, bounds().width()));
    // Only the last row of a section in a grouped table is told it ends the group.
    const bool lastInGroup = m_style == TableViewStyle::Grouped
        && indexPath.row + 1 == m_layout.numberOfRows(indexPath.section);
    cell.setSeparator(m_separatorStyle, m_separatorColor, lastInGroup);
}

void TableView::putAway(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell, bool keepInTable)
{
    // A pressed row scrolled away stops being pressed, so the later release selects nothing.
    if (m_pressed == indexPath)
        m_pressed.reset();
    cell->setHighlighted(false);
    if (!keepInTable)
        cell->removeFromSuperview();
    if (!cell->reuseIdentifier().isEmpty())
        m_reusableCells[cell->reuseIdentifier()].push_back(cell);
    if (auto del = delegate())
        del->didEndDisplayingCell(*this, *cell, indexPath);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::clearVisible(bool keepCellsInTable)
{
    // The map is emptied first, so delegate calls in putAway see no cells in sight.
    const auto cells = std::exchange(m_visibleCells, {});
    std::vector<std::shared_ptr<TableViewCell>> kept;
    for (const auto& [indexPath, cell] : cells) {
        putAway(indexPath, cell, keepCellsInTable);
        if (keepCellsInTable)
            kept.push_back(cell);
    }
    // Band views are forgotten as well, so the delegate is asked for them again after the reload.
    for (auto* bands : {&m_headerViews, &m_footerViews}) {
        for (const auto& [section, view] : *bands) {
            if (view)
                view->removeFromSuperview();
        }
        bands->clear();
    }
    return kept;
}

// --- selection ----------------------------------------------------------------------------

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                     TableViewScrollPosition position)
{
    // A null or out-of-range index path still deselects the current row, leaving nothing selected.
    if (m_selected && m_selected != indexPath)
        deselectRowAtIndexPath(*m_selected, animated);
    if (!indexPath || !m_layout.contains(*indexPath))
        return;
    m_selected = indexPath;
    // Asking for the cell may first run a pending reload and layout pass.
    if (auto cell = cellForRowAtIndexPath(*indexPath))
        cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    if (m_selected == indexPath)
        m_selected.reset();
    auto it = m_visibleCells.find(indexPath);
    if (it != m_visibleCells.end())
        it->second->setSelected(false, animated);
}

void TableView::setHighlightedRow(const std::optional<IndexPath>& indexPath)
{
    // At most one row is highlighted: the old pressed cell, if in sight, is unhighlighted before
    // the new one is set.
    if (m_pressed) {
        if (auto it = m_visibleCells.find(*m_pressed); it != m_visibleCells.end())
            it->second->setHighlighted(false);
    }
    m_pressed = indexPath;
    if (m_pressed) {
        if (auto it = m_visibleCells.find(*m_pressed); it != m_visibleCells.end())
            it->second->setHighlighted(true);
    }
}

void TableView::selectFromTouch(const IndexPath& indexPath)
{
    // The delegate calls below may drop the table's last owner; the strong reference keeps it
    // alive until the method returns.
    const auto keep = weak_from_this().lock();
    const auto del = delegate();
    // The old row is deselected and reported before the new one is selected and reported; tapping
    // the selected row again only reports selection.
    if (m_selected && *m_selected != indexPath) {
        const IndexPath old = *m_selected;
        deselectRowAtIndexPath(old, false);
        if (del)
            del->didDeselectRowAtIndexPath(*this, old);
    }
    m_selected = indexPath;
    if (auto it = m_visibleCells.find(indexPath); it != m_visibleCells.end())
        it->second->setSelected(true);
    if (del)
        del->didSelectRowAtIndexPath(*this, indexPath);
}

void TableView::touchesBegan(const std::vector<Touch>& touches)
{
    // A touch that stopped the scrolling content selects nothing.
    if (!m_allowsSelection || touchStoppedScrolling() || touches.empty())
        return;
    const auto indexPath = indexPathForRowAtPoint(touches.front().locationInView(this));
    // Only rows that have a cell in sight can be pressed.
    if (!indexPath || !m_visibleCells.count(*indexPath))
        return;
    const auto del = delegate();
    if (!del || del->shouldHighlightRowAtIndexPath(*this, *indexPath))
        setHighlightedRow(indexPath);
}

void TableView::touchesMoved(const std::vector<Touch>& touches)
{
    if (!m_pressed || touches.empty())
        return;
    // Dragging off the row ends the press for good: moving back does not highlight it again, and
    // the release selects nothing.
    if (!rectForRowAtIndexPath(*m_pressed).contains(touches.front().locationInView(this)))
        setHighlightedRow(std::nullopt);
}

void TableView::touchesEnded(const std::vector<Touch>&)
{
    // A release with no pressed row, such as after dragging off it, selects nothing.
    if (!m_pressed)
        return;
    const IndexPath indexPath = *m_pressed;
    // The highlight is removed before selecting, so the cell ends selected rather than
    // highlighted.
    setHighlightedRow(std::nullopt);
    selectFromTouch(indexPath);
}

void TableView::touchesCancelled(const std::vector<Touch>&) { setHighlightedRow(std::nullopt); }

} // namespace ui
