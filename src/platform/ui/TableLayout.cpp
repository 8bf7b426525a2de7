/*
 * Each of the three setters recomputes every position at once through place(), so the queries read
 * stored tops and bottoms instead of summing heights. rowsBetween narrows to the sections in the
 * band with sectionsBetween, then binary-searches each section's row tops, and rowAt is built on
 * rowsBetween.
 */
#include "platform/ui/TableLayout.h"

#include <algorithm>

namespace ui {

void TableLayout::setSections(std::vector<Section> sections)
{
    m_sections.clear();
    m_sections.reserve(sections.size());
    for (auto& s : sections)
        m_sections.push_back({std::move(s), 0, {}, 0});
    place();
}

void TableLayout::setTableHeaderHeight(double height)
{
    // Negative table header and footer heights are clamped to zero; the band and row heights from
    // setSections are kept as given.
    m_tableHeader = std::max(0.0, height);
    place();
}

void TableLayout::setTableFooterHeight(double height)
{
    m_tableFooter = std::max(0.0, height);
    place();
}

void TableLayout::place()
{
    // Example: table header 10, section header 20, rows 44 and 44, footer 5 gives top 10, row tops
    // 30 and 74, bottom 123, and a content height of 123 plus the table footer.
    double y = m_tableHeader;
    for (Placed& s : m_sections) {
        s.top = y;
        y += s.heights.header;
        s.rowTops.resize(s.heights.rows.size());
        for (size_t i = 0; i < s.heights.rows.size(); ++i) {
            s.rowTops[i] = y;
            y += s.heights.rows[i];
        }
        y += s.heights.footer;
        s.bottom = y;
    }
    m_contentHeight = y + m_tableFooter;
}

long TableLayout::numberOfRows(long section) const
{
    return section >= 0 && section < numberOfSections() ? long(m_sections[size_t(section)].heights.rows.size()) : 0;
}

bool TableLayout::contains(const IndexPath& indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < numberOfRows(indexPath.section);
}

long TableLayout::totalRows() const
{
    long total = 0;
    for (const Placed& s : m_sections)
        total += long(s.heights.rows.size());
    return total;
}

Rect TableLayout::rowRect(const IndexPath& indexPath, double width) const
{
    if (!contains(indexPath))
        return {};
    const Placed& s = m_sections[size_t(indexPath.section)];
    return {0, s.rowTops[size_t(indexPath.row)], width, s.heights.rows[size_t(indexPath.row)]};
}

Rect TableLayout::headerRect(long section, double width) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Placed& s = m_sections[size_t(section)];
    return {0, s.top, width, s.heights.header};
}

Rect TableLayout::footerRect(long section, double width) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Placed& s = m_sections[size_t(section)];
    // The footer band is the last footer-height points above the section bottom.
    return {0, s.bottom - s.heights.footer, width, s.heights.footer};
}

Rect TableLayout::sectionRect(long section, double width) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Placed& s = m_sections[size_t(section)];
    return {0, s.top, width, s.bottom - s.top};
}

std::vector<IndexPath> TableLayout::rowsBetween(double top, double bottom) const
{
    std::vector<IndexPath> rows;
    for (long section : sectionsBetween(top, bottom)) {
        const Placed& s = m_sections[size_t(section)];
        // The first row that ends below `top`.
        auto it = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), top);
        // Stepping back one from the first top greater than `top` gives the last row starting at
        // or above it, which can still reach into the band; with tops 30 and 74 and top 50, the
        // scan starts at row 0.
        size_t i = it == s.rowTops.begin() ? 0 : size_t(it - s.rowTops.begin()) - 1;
        for (; i < s.rowTops.size() && s.rowTops[i] < bottom; ++i) {
            // Rows ending at or above `top` and rows of zero height are skipped.
            if (s.rowTops[i] + s.heights.rows[i] > top && s.heights.rows[i] > 0)
                rows.push_back({section, long(i)});
        }
    }
    return rows;
}

std::vector<long> TableLayout::sectionsBetween(double top, double bottom) const
{
    std::vector<long> sections;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].top < bottom && m_sections[i].bottom > top)
            sections.push_back(long(i));
    }
    return sections;
}

std::optional<IndexPath> TableLayout::rowAt(double y) const
{
    // A band one billionth tall narrows the search to the rows around y; the check below keeps
    // only the row whose half-open span holds y.
    for (const IndexPath& ip : rowsBetween(y, y + 1e-9)) {
        const Rect r = rowRect(ip, 1);
        if (y >= r.minY() && y < r.maxY())
            return ip;
    }
    return std::nullopt;
}

} // namespace ui
